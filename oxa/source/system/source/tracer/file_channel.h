// The file channel: writes every trace line into one named trace file, on the caller's
// thread, with one write call per line (nothing is buffered in the channel).
#pragma once

#include <cstdint>

#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/range.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/rtl/string.h"
#include "oxa/system/sync/recursive_mutex.h"
#include "oxa/tracer/ichannel.h"
#include "oxa/tracer/ichannel_flusher.h"
#include "oxa/tracer/ifile_channel_configurator.h"
#include "trace_file.h"

namespace oxa::tracer {

class FileChannel : public IChannel,
                    public IFileChannelConfigurator,
                    public IChannelFlusher,
                    public ObjectRootEx<ServiceStrategyAdapter<AllocatorProvider>> {
 public:
  using interfaces = interface_list<IChannel, IChannelFlusher, IFileChannelConfigurator>;

  explicit FileChannel(IServiceLocator* locator);
  // Writes the footer into the open file and closes it.
  ~FileChannel();
  FileChannel(const FileChannel&) = delete;
  FileChannel& operator=(const FileChannel&) = delete;

  // Stores the name, the header text (when not null) and the key, and opens the file for
  // appending. 0x80000046 for a null name; otherwise the result of the open.
  result_t Initialize(const char16_t* fileName, const char* headerText, types::range_t<const std::uint8_t*> key);

  // IChannel: one line; 1 without an open file.
  result_t Write(const TraceRecord* record) override;
  // IFileChannelConfigurator. The current name again answers 1 and changes nothing. A
  // failed open leaves the channel without a file; it stays usable.
  result_t SetFileName(const char16_t* name) override;
  result_t GetFileName(string16_t* name) override;
  // IChannelFlusher: 0x8000006a without an open file.
  result_t Flush() override;

 private:
  string16_t m_fileName;
  string8_t m_headerText;
  ScrambleKey m_configuredKey;
  TraceFile m_traceFile;
  sync::RecursiveMutex m_lock;
};

}  // namespace oxa::tracer
