#include "rotate_file_channel.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "oxa/filesystem/filesystem.h"
#include "oxa/posix/directory_iterator.h"
#include "oxa/posix/filesystem.h"
#include "oxa/rtl/datetime.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/system/sync/lock_traits.h"

namespace oxa::tracer {

namespace {

constexpr std::int64_t kTicksPerDay = 864000000000;
constexpr char16_t kLogExtension[] = u".log";
constexpr char16_t kScrambledExtension[] = u".enc1";

std::u16string_view View(const string16_t& s) noexcept { return {s.data(), s.size()}; }

// Copies a text into a string, keeping the target's allocator.
void CopyText(string16_t& target, const string16_t& source) { target.assign(source.data(), source.size()); }

void CopySettings(RotateFileChannelSettings& target, const RotateFileChannelSettings& source) {
  CopyText(target.namePrefix, source.namePrefix);
  CopyText(target.folder, source.folder);
  target.period = source.period;
  target.maxFileSize = source.maxFileSize;
  target.maxFileCount = source.maxFileCount;
  target.maxTotalSize = source.maxTotalSize;
  target.continueLastFile = source.continueLastFile;
}

void AppendAscii(string16_t& target, const char* text) {
  for (; *text; ++text) target.push_back(static_cast<char16_t>(*text));
}

bool IsDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

// Consumes count digits from the front of rest.
bool TakeDigits(std::u16string_view& rest, std::size_t count) noexcept {
  if (rest.size() < count) return false;
  for (std::size_t i = 0; i < count; ++i)
    if (!IsDigit(rest[i])) return false;
  rest.remove_prefix(count);
  return true;
}

bool TakeText(std::u16string_view& rest, std::u16string_view text) noexcept {
  if (rest.substr(0, text.size()) != text) return false;
  rest.remove_prefix(text.size());
  return true;
}

}  // namespace

bool AreValidRotateSettings(const RotateFileChannelSettings& settings) noexcept {
  if (settings.namePrefix.empty()) return false;
  if (settings.maxFileSize == 0) return settings.maxTotalSize == 0;
  return settings.maxTotalSize == 0 || settings.maxTotalSize >= settings.maxFileSize;
}

string16_t RotateFileName(const string16_t& prefix, const std::tm& local, std::uint32_t sequence, bool scrambled) {
  string16_t name(prefix);
  char time[64];
  std::snprintf(time, sizeof(time), "%04d-%02d-%02dT%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  AppendAscii(name, time);
  if (sequence != 0) {
    std::snprintf(time, sizeof(time), "_%04u", sequence);
    AppendAscii(name, time);
  }
  name.append(kLogExtension);
  if (scrambled) name.append(kScrambledExtension);
  return name;
}

bool IsRotateFileName(const string16_t& prefix, std::u16string_view name, bool* scrambled) noexcept {
  std::u16string_view rest = name;
  if (!TakeText(rest, View(prefix))) return false;
  // YYYY-MM-DDTHHMMSS
  if (!TakeDigits(rest, 4) || !TakeText(rest, u"-") || !TakeDigits(rest, 2) || !TakeText(rest, u"-") ||
      !TakeDigits(rest, 2) || !TakeText(rest, u"T") || !TakeDigits(rest, 6))
    return false;
  if (TakeText(rest, u"_")) {
    if (!TakeDigits(rest, 4)) return false;
    while (!rest.empty() && IsDigit(rest.front())) rest.remove_prefix(1);
  }
  if (!TakeText(rest, kLogExtension)) return false;
  bool enc = false;
  if (!rest.empty()) {
    if (rest != kScrambledExtension) return false;
    enc = true;
  }
  if (scrambled) *scrambled = enc;
  return true;
}

RotateFileChannel::RotateFileChannel(IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_headerText(GetAllocator()),
      m_configuredKey(GetAllocator()),
      m_traceFile(GetAllocator()),
      m_currentPath(GetAllocator()) {
  m_settings.namePrefix = string16_t(GetAllocator());
  m_settings.folder = string16_t(GetAllocator());
}

RotateFileChannel::~RotateFileChannel() {
  m_traceFile.CloseWithFooter();
  WipeScrambleKey(m_configuredKey);
}


string16_t RotateFileChannel::FullPath(std::u16string_view name) const {
  string16_t path(GetAllocator());
  CopyText(path, m_settings.folder);
  if (!path.empty() && path[path.size() - 1] != u'/') path.push_back(u'/');
  path.append(name);
  return path;
}

result_t RotateFileChannel::Initialize(const RotateFileChannelSettings* settings, const char* headerText,
                                       types::range_t<const std::uint8_t*> key) {
  if (!settings || !AreValidRotateSettings(*settings)) return eInvalidArgument;
  sync::ScopedLock guard(m_lock.native());
  try {
    CopySettings(m_settings, *settings);
    if (headerText) m_headerText = headerText;
    AssignScrambleKey(m_configuredKey, key);
    if (m_settings.continueLastFile && ContinueLastFile() == sOk) return sOk;
    return Succeeded(StartNewFile()) ? sOk : sFalse;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

bool RotateFileChannel::RotationDue(std::int64_t now) const {
  if (m_settings.maxFileSize != 0 && m_fileSize > m_settings.maxFileSize) return true;
  const std::uint32_t period = m_settings.period;
  if (period == kRotationNone || period > kRotationHourly) return false;
  const std::tm current = datetime::PosixTimeToLocalTime(now);
  const std::tm started = datetime::PosixTimeToLocalTime(m_fileTime);
  switch (period) {
    case kRotationWeekly: {
      const std::int64_t days = (now - m_fileTime) / kTicksPerDay;
      if (days > 7) return true;
      return current.tm_wday == 1 && started.tm_wday != 1;
    }
    case kRotationDaily:
      if (current.tm_mday != started.tm_mday) return true;
      break;
    case kRotationHourly:
      if (current.tm_mday != started.tm_mday || current.tm_hour != started.tm_hour) return true;
      break;
    default:
      break;
  }
  return current.tm_mon != started.tm_mon || current.tm_year != started.tm_year;
}

result_t RotateFileChannel::StartNewFile() {
  m_traceFile.CloseWithFooter();
  m_currentPath.clear();
  // An empty folder is the current directory, which exists.
  result_t r = m_settings.folder.empty() ? sOk : filesystem::CreateDirectoryPath(m_settings.folder);
  if (Failed(r)) {
    m_lastFailureTime = datetime::GetSystemTime();
    m_lastFailureSet = true;
    return r;
  }
  const std::int64_t now = datetime::GetSystemTime();
  if (!m_fileTimeSet || m_fileTime / datetime::kTicksPerSecond != now / datetime::kTicksPerSecond) m_sequence = 0;
  const std::tm local = datetime::PosixTimeToLocalTime(now);
  string16_t path(GetAllocator());
  r = eAlreadyExists;
  for (std::uint32_t attempt = 0; attempt < kMaxNameAttempts && r == eAlreadyExists; ++attempt) {
    const std::uint32_t n = m_sequence++;
    const string16_t name = RotateFileName(m_settings.namePrefix, local, n, Scrambled());
    path = FullPath(View(name));
    r = m_traceFile.Open(path.c_str(), posix::File::kCreateNew, m_configuredKey);
  }
  if (Succeeded(r)) {
    m_currentPath.swap(path);
    r = m_traceFile.SeekToEnd();
    if (Succeeded(r)) r = m_traceFile.WriteHeader(m_headerText);
    if (Succeeded(r)) r = m_traceFile.Size(&m_fileSize);
    if (Succeeded(r)) {
      m_fileTime = now;
      m_fileTimeSet = true;
      return sOk;
    }
  }
  m_lastFailureTime = now;
  m_lastFailureSet = true;
  return r;
}

result_t RotateFileChannel::Scan(SeriesList* files, std::uint64_t* total) {
  files->clear();
  *total = 0;
  posix::DirectoryIterator it;
  result_t r = it.Open(m_settings.folder);
  if (Failed(r)) return r;
  string16_t name(GetAllocator());
  bool scrambled = false;
  do {
    if (Failed(posix::filesystem::FromUtf8Name(it.Name(), name))) continue;
    if (!IsRotateFileName(m_settings.namePrefix, View(name), &scrambled)) continue;
    SeriesFile file{FullPath(View(name)), 0};
    filesystem::FileInfo info;
    r = filesystem::GetFileInfo(file.path, info);
    if (Failed(r)) break;
    file.size = info.size;
    *total += info.size;
    files->push_back(std::move(file));
  } while ((r = it.ReadNext()) == sOk);
  std::sort(files->begin(), files->end(), [](const SeriesFile& a, const SeriesFile& b) {
    return View(a.path) < View(b.path);
  });
  return Failed(r) ? r : sOk;
}

void RotateFileChannel::Prune(SeriesList& files, std::uint64_t total) {
  std::uint32_t count = files.size();
  for (std::uint32_t i = 0; i < files.size() && count > 1; ++i) {
    const bool countHolds = m_settings.maxFileCount == 0 || count <= m_settings.maxFileCount;
    const bool totalHolds = m_settings.maxTotalSize == 0 || total <= m_settings.maxTotalSize;
    if (countHolds && totalHolds) break;
    // The file just started stays even when the clock was set back and its name is not
    // the greatest.
    if (files[i].path == m_currentPath) continue;
    filesystem::RemoveFile(files[i].path);
    total -= std::min(total, files[i].size);
    --count;
  }
}

result_t RotateFileChannel::BeforeWrite() {
  const std::int64_t now = datetime::GetSystemTime();
  bool start = false;
  if (!m_traceFile.IsOpen()) {
    start = !m_lastFailureSet || datetime::PosixTimeToLocalTime(m_lastFailureTime).tm_sec !=
                                     datetime::PosixTimeToLocalTime(now).tm_sec;
  } else {
    start = RotationDue(now);
  }
  if (!start) return sOk;
  result_t r = StartNewFile();
  if (Failed(r)) return r;
  SeriesList files(GetAllocator());
  std::uint64_t total = 0;
  r = Scan(&files, &total);
  if (Failed(r)) return r;
  Prune(files, total);
  return sOk;
}

result_t RotateFileChannel::ContinueLastFile() {
  SeriesList files(GetAllocator());
  std::uint64_t total = 0;
  Scan(&files, &total);  // the entries found before a failure still count
  if (files.empty()) return sFalse;
  const SeriesFile& newest = files[files.size() - 1];
  // A file scrambled otherwise than the channel's key asks would mix plain and scrambled
  // bytes: such a file is left alone and a new one started.
  const std::u16string_view path = View(newest.path);
  const bool scrambledFile = path.size() >= 5 && path.substr(path.size() - 5) == kScrambledExtension;
  if (scrambledFile != Scrambled()) return sFalse;
  struct stat st;
  result_t r = posix::filesystem::LStat(newest.path, &st);
  if (Failed(r)) return r;
  m_fileSize = newest.size;
  m_fileTime = static_cast<std::int64_t>(st.st_mtime) * datetime::kTicksPerSecond;
  m_fileTimeSet = true;
  if (RotationDue(datetime::GetSystemTime())) return sFalse;
  r = m_traceFile.Open(newest.path.c_str(), posix::File::kOpenExisting, m_configuredKey);
  if (Succeeded(r)) r = m_traceFile.SeekToEnd();
  if (Succeeded(r)) r = m_traceFile.WriteHeader(m_headerText);
  if (Failed(r)) {
    m_traceFile.Close();
    return r;
  }
  CopyText(m_currentPath, newest.path);
  return sOk;
}

result_t RotateFileChannel::Write(const TraceRecord* record) {
  if (!record) return eInvalidArgument;
  sync::ScopedLock guard(m_lock.native());
  try {
    const result_t r = BeforeWrite();
    if (Failed(r)) return r;
    if (!m_traceFile.IsOpen()) return sFalse;
    const result_t w = m_traceFile.WriteRecord(*record);
    if (Succeeded(w)) {
      const std::size_t prefix = record->prefix.first ? record->prefix.size() : 0;
      const std::size_t text = record->text.first ? record->text.size() : 0;
      m_fileSize += prefix + text + 1;
    }
    return w;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t RotateFileChannel::SetSettings(const RotateFileChannelSettings* settings) {
  if (!settings || !AreValidRotateSettings(*settings)) return eInvalidArgument;
  sync::ScopedLock guard(m_lock.native());
  try {
    const bool renamed =
        !(m_settings.namePrefix == settings->namePrefix) || !(m_settings.folder == settings->folder);
    CopySettings(m_settings, *settings);
    if (!renamed) return sOk;
    return Succeeded(StartNewFile()) ? sOk : sFalse;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t RotateFileChannel::GetSettings(RotateFileChannelSettings* settings) {
  if (!settings) return eInvalidArgument;
  sync::ScopedLock guard(m_lock.native());
  try {
    CopySettings(*settings, m_settings);
  } catch (...) {
    return eOutOfMemory;
  }
  return sOk;
}

result_t RotateFileChannel::SetHeaderText(const char* text) {
  sync::ScopedLock guard(m_lock.native());
  try {
    if (text)
      m_headerText = text;
    else
      m_headerText.clear();
  } catch (...) {
    return eOutOfMemory;
  }
  return sOk;
}

result_t RotateFileChannel::GetHeaderText(string8_t* text) {
  if (!text) return eInvalidArgument;
  sync::ScopedLock guard(m_lock.native());
  try {
    text->assign(m_headerText.data(), m_headerText.size());
  } catch (...) {
    return eOutOfMemory;
  }
  return sOk;
}

result_t RotateFileChannel::SetScrambleKey(types::range_t<const std::uint8_t*> key) {
  sync::ScopedLock guard(m_lock.native());
  try {
    AssignScrambleKey(m_configuredKey, key);
    return Succeeded(StartNewFile()) ? sOk : sFalse;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t RotateFileChannel::GetScrambleKey(types::vector_t<std::uint8_t>* key) {
  if (!key) return eInvalidArgument;
  sync::ScopedLock guard(m_lock.native());
  try {
    AssignScrambleKey(*key, types::range_t<const std::uint8_t*>(m_configuredKey.data(),
                                                                m_configuredKey.data() + m_configuredKey.size()));
  } catch (...) {
    return eOutOfMemory;
  }
  return sOk;
}

result_t RotateFileChannel::Flush() {
  sync::ScopedLock guard(m_lock.native());
  return m_traceFile.Flush();
}

}  // namespace oxa::tracer
