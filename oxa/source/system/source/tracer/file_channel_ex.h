// The extended file channel: writes the same trace files as the file channel, but a
// tracing thread never waits for the disk. Write copies the line into a 128 KiB ring
// buffer; a writer thread of the channel moves the bytes into the file, switches files
// and flushes the device.
//
// Locks: the writers lock keeps each record contiguous; the rename and flush locks let one
// switch and one flush wait at a time; the main lock guards the positions, the flags, the
// name and the header text and is held only while bytes are copied in or accounted out
// and while a file is switched. Order: writers, rename or flush lock, then main. The trace
// file itself belongs to the writer thread.
#pragma once

#include <cstdint>

#include "auto_reset_event.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/range.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/rtl/string.h"
#include "oxa/system/posix_thread.h"
#include "oxa/system/sync/recursive_mutex.h"
#include "oxa/tracer/ichannel.h"
#include "oxa/tracer/ichannel_flusher.h"
#include "oxa/tracer/ifile_channel_configurator.h"
#include "trace_file.h"

namespace oxa::tracer {

class FileChannelEx : public IChannel,
                      public IFileChannelConfigurator,
                      public IChannelFlusher,
                      public ObjectRootEx<ServiceStrategyAdapter<AllocatorProvider>> {
 public:
  using interfaces = interface_list<IChannel, IChannelFlusher, IFileChannelConfigurator>;

  static constexpr std::uint32_t kBufferSize = 0x20000;
  static constexpr std::uint32_t kBufferMask = kBufferSize - 1;

  // Allocates the zero-filled ring buffer; no file, empty name.
  explicit FileChannelEx(IServiceLocator* locator);
  // Stops the writer thread, which first writes every buffered byte and the footer.
  ~FileChannelEx();
  FileChannelEx(const FileChannelEx&) = delete;
  FileChannelEx& operator=(const FileChannelEx&) = delete;

  // Second construction step: starts the writer thread.
  result_t FinishConstruction();

  // Stores the header text (when not null) and the key, then SetFileName(fileName).
  result_t Initialize(const char16_t* fileName, const char* headerText, types::range_t<const std::uint8_t*> key);

  // IChannel: copies prefix, text and a line feed into the buffer (waiting for the writer
  // thread only when the buffer is full) and returns the result of the writer thread's
  // latest file write, not of this line.
  result_t Write(const TraceRecord* record) override;
  // IFileChannelConfigurator: the writer thread switches files (footer and close, open
  // for appending and header) and the result of its open is returned. The current name
  // answers 0 and changes nothing.
  result_t SetFileName(const char16_t* name) override;
  result_t GetFileName(string16_t* name) override;
  // IChannelFlusher: the writer thread writes what was buffered before the call and flushes
  // the device; returns 0 when the thread has done so (a device failure is not reported).
  result_t Flush() override;

 private:
  unsigned int WriterLoop();
  // One cycle of the writer thread; true when a stop was requested.
  bool WriterCycle();
  // Writes the bytes from the read position up to end (or the buffer's end when they
  // wrap) with one write, then accounts for them under the main lock.
  void WritePiece(std::uint32_t end);
  // Writes every byte up to end; the caller holds the main lock or is the only user.
  void WriteUpTo(std::uint32_t end);
  void Append(const char* data, std::size_t size);
  void Wake();

  string16_t m_fileName;
  string8_t m_headerText;
  ScrambleKey m_configuredKey;
  char* m_buffer = nullptr;
  std::uint32_t m_readPosition = 0;
  std::uint32_t m_writePosition = 0;
  sync::RecursiveMutex m_mainLock;
  sync::RecursiveMutex m_writersLock;
  sync::RecursiveMutex m_renameLock;
  sync::RecursiveMutex m_flushLock;
  posix::Thread* m_thread = nullptr;
  AutoResetEvent m_dataEvent;
  AutoResetEvent m_reopenedEvent;
  AutoResetEvent m_progressEvent;
  AutoResetEvent m_flushedEvent;
  bool m_wakePending = false;
  bool m_reopenRequested = false;
  bool m_stopRequested = false;
  bool m_flushRequested = false;
  result_t m_openResult = sOk;
  result_t m_lastWriteResult = sOk;
  // Owned by the writer thread (and by the destructor after the thread has ended).
  TraceFile m_traceFile;
};

}  // namespace oxa::tracer
