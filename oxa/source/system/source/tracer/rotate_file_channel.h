// The rotating file channel: writes trace lines into a series of dated trace files in one
// folder. It starts a new file when the current one has grown past a size, when a
// calendar period is over, or when its name settings or key change; after a switch made
// before a write it deletes the oldest files of the series until a count and a total size
// hold.
//
// A file of the series is named <folder>/<prefix>YYYY-MM-DDTHHMMSS[_NNNN].log[.enc1] after
// the local time it was started (the sequence number tells apart files of one second;
// ".enc1" marks a scrambled file). Only names of exactly this form belong to the series:
// other files in the folder are never continued or deleted, even when their names begin
// with the same prefix. The file just started is never deleted.
#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/range.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/vector.h"
#include "oxa/system/sync/recursive_mutex.h"
#include "oxa/tracer/ichannel.h"
#include "oxa/tracer/ichannel_flusher.h"
#include "oxa/tracer/irotate_file_channel_configurator.h"
#include "oxa/tracer/rotate_file_channel_settings.h"
#include "trace_file.h"

namespace oxa::tracer {

// Whether the settings can be used: a prefix, and a total limit only together with a file
// limit it does not undercut.
bool AreValidRotateSettings(const RotateFileChannelSettings& settings) noexcept;

// The name (without folder) of the file started at the local time `local` with sequence
// number n.
string16_t RotateFileName(const string16_t& prefix, const std::tm& local, std::uint32_t sequence, bool scrambled);

// Whether name is that of a file of the series of prefix: the prefix, a start time, an
// optional sequence number, ".log" and an optional ".enc1". *scrambled tells which.
bool IsRotateFileName(const string16_t& prefix, std::u16string_view name, bool* scrambled = nullptr) noexcept;

class RotateFileChannel : public IChannel,
                          public IRotateFileChannelConfigurator,
                          public IChannelFlusher,
                          public ObjectRootEx<ServiceStrategyAdapter<AllocatorProvider>> {
 public:
  using interfaces = interface_list<IChannel, IChannelFlusher, IRotateFileChannelConfigurator>;

  // The number of names tried within one second before a start gives up.
  static constexpr std::uint32_t kMaxNameAttempts = 1000;

  explicit RotateFileChannel(IServiceLocator* locator);
  // Writes the footer into the open file and closes it.
  ~RotateFileChannel();
  RotateFileChannel(const RotateFileChannel&) = delete;
  RotateFileChannel& operator=(const RotateFileChannel&) = delete;

  // 0x80000046 for invalid settings. Otherwise continues the newest file of the series
  // when asked to and possible (0), or starts a new file: 0, or 1 when that failed (the
  // channel then retries before later writes).
  result_t Initialize(const RotateFileChannelSettings* settings, const char* headerText,
                      types::range_t<const std::uint8_t*> key);

  // IChannel: may switch files and prune the series first (a failure of that is
  // returned), then writes one line; 1 without an open file.
  result_t Write(const TraceRecord* record) override;
  // IRotateFileChannelConfigurator
  result_t SetSettings(const RotateFileChannelSettings* settings) override;
  result_t GetSettings(RotateFileChannelSettings* settings) override;
  result_t SetHeaderText(const char* text) override;
  result_t GetHeaderText(string8_t* text) override;
  result_t SetScrambleKey(types::range_t<const std::uint8_t*> key) override;
  result_t GetScrambleKey(types::vector_t<std::uint8_t>* key) override;
  // IChannelFlusher: 0x8000006a without an open file.
  result_t Flush() override;

 private:
  struct SeriesFile {
    string16_t path;
    std::uint64_t size;
  };
  using SeriesList = types::vector_t<SeriesFile>;

  bool RotationDue(std::int64_t now) const;
  result_t StartNewFile();
  result_t BeforeWrite();
  // Lists the files of the series sorted by path, with their total size. On failure
  // *files holds the entries found before it.
  result_t Scan(SeriesList* files, std::uint64_t* total);
  void Prune(SeriesList& files, std::uint64_t total);
  result_t ContinueLastFile();
  string16_t FullPath(std::u16string_view name) const;
  bool Scrambled() const noexcept { return !m_configuredKey.empty(); }

  RotateFileChannelSettings m_settings;
  string8_t m_headerText;
  ScrambleKey m_configuredKey;
  TraceFile m_traceFile;
  string16_t m_currentPath;  // the open file's path
  bool m_fileTimeSet = false;
  std::int64_t m_fileTime = 0;
  bool m_lastFailureSet = false;
  std::int64_t m_lastFailureTime = 0;
  std::uint64_t m_fileSize = 0;
  std::uint32_t m_sequence = 0;
  sync::RecursiveMutex m_lock;
};

}  // namespace oxa::tracer
