#include "trace_file.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "oxa/posix/durable_file.h"
#include "oxa/rtl/datetime.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/posix_result.h"

namespace oxa::tracer {

namespace {

// The local broken-down time of now; throws TimeSystemError when the clock cannot be read
// or converted.
std::tm LocalNow() { return datetime::PosixTimeToLocalTime(datetime::GetSystemTime()); }

}  // namespace

std::string FormatTraceFileHeader(const std::tm& local, std::int64_t pid, std::string_view headerText) {
  char line[160];
  std::snprintf(line, sizeof(line), "%s%02d.%02d.%04d %02d:%02d  PID: %lld(0x%llx)\n", kTraceFileHeaderStart,
                local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min,
                static_cast<long long>(pid), static_cast<unsigned long long>(pid));
  std::string header(line);
  if (!headerText.empty()) {
    header.append(headerText);
    header.push_back('\n');
  }
  header.push_back('\n');
  return header;
}

std::string FormatTraceFileFooter(const std::tm& local) {
  char line[96];
  std::snprintf(line, sizeof(line), "%s%02d.%02d.%04d %02d:%02d:%02d\n", kTraceFileFooterStart, local.tm_mday,
                local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  return line;
}

void WipeScrambleKey(ScrambleKey& key) noexcept {
  volatile std::uint8_t* p = key.data();
  for (std::size_t i = 0; i < key.size(); ++i) p[i] = 0;
  key.clear();
}

void AssignScrambleKey(ScrambleKey& key, types::range_t<const std::uint8_t*> bytes) {
  WipeScrambleKey(key);
  key.assign(bytes.begin(), bytes.end());
}

TraceFile::TraceFile(IAllocator* allocator) noexcept : m_allocator(allocator), m_key(allocator) {}

TraceFile::~TraceFile() { WipeKey(); }

void TraceFile::WipeKey() noexcept {
  WipeScrambleKey(m_key);
  m_keyPosition = 0;
}

void TraceFile::SetKey(const ScrambleKey& key) {
  AssignScrambleKey(m_key, types::range_t<const std::uint8_t*>(key.data(), key.data() + key.size()));
  m_keyPosition = 0;
}

result_t TraceFile::Open(const char16_t* path, std::uint32_t disposition, const ScrambleKey& key) noexcept {
  Close();
  try {
    SetKey(key);
  } catch (...) {
    return eOutOfMemory;
  }
  const result_t r = m_file.Open(path, posix::File::kWrite, disposition);
  // A trace file that an earlier run left readable by others is made private before
  // anything more is written into it (a file of another owner stays as it is).
  if (Succeeded(r)) ::fchmod(m_file.Descriptor(), S_IRUSR | S_IWUSR);
  return r;
}

result_t TraceFile::SeekToEnd() noexcept {
  if (!m_file.IsOpen()) return eInvalidHandle;
  const off_t end = ::lseek(m_file.Descriptor(), 0, SEEK_END);
  if (end < 0) return posix::ResultFromErrno(errno);
  if (!m_key.empty()) m_keyPosition = static_cast<std::size_t>(end) % m_key.size();
  return sOk;
}

result_t TraceFile::WriteText(std::string text) noexcept { return Write(text.data(), text.size()); }

result_t TraceFile::WriteHeader(const string8_t& headerText) noexcept {
  try {
    const std::tm local = LocalNow();
    return WriteText(FormatTraceFileHeader(local, ::getpid(), std::string_view(headerText.data(), headerText.size())));
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t TraceFile::WriteFooter() noexcept {
  try {
    return WriteText(FormatTraceFileFooter(LocalNow()));
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t TraceFile::WriteRecord(const TraceRecord& record) noexcept {
  const std::size_t prefix = record.prefix.first ? record.prefix.size() : 0;
  const std::size_t text = record.text.first ? record.text.size() : 0;
  const std::size_t size = prefix + text + 1;
  if (size > 0xFFFFFFFEu) return eInvalidSize;
  try {
    string8_t line(m_allocator);
    line.resize(static_cast<string8_t::size_type>(size));
    char* out = line.data();
    if (prefix) std::memcpy(out, record.prefix.first, prefix);
    if (text) std::memcpy(out + prefix, record.text.first, text);
    out[size - 1] = '\n';
    return Write(out, size);
  } catch (...) {
    return eOutOfMemory;
  }
}

result_t TraceFile::Write(char* data, std::size_t size) noexcept {
  if (!m_key.empty()) {
    std::size_t position = m_keyPosition;
    for (std::size_t i = 0; i < size; ++i) {
      data[i] = static_cast<char>(static_cast<std::uint8_t>(data[i]) ^ m_key[static_cast<std::uint32_t>(position)]);
      if (++position == m_key.size()) position = 0;
    }
  }
  ssize_t written;
  do {
    written = ::write(m_file.Descriptor(), data, size);
  } while (written < 0 && errno == EINTR);
  if (written < 0) return posix::ResultFromErrno(errno);
  if (!m_key.empty()) m_keyPosition = (m_keyPosition + static_cast<std::size_t>(written)) % m_key.size();
  return static_cast<std::size_t>(written) == size ? sOk : eInvalidSize;
}

result_t TraceFile::Flush() noexcept {
  if (!m_file.IsOpen()) return eInvalidState;
  return posix::SyncFileToDevice(m_file.Descriptor());
}

result_t TraceFile::Size(std::uint64_t* size) noexcept {
  *size = 0;
  struct stat st;
  if (::fstat(m_file.Descriptor(), &st) != 0) return posix::ResultFromErrno(errno);
  *size = static_cast<std::uint64_t>(st.st_size);
  return sOk;
}

void TraceFile::Close() noexcept { m_file.Close(); }

result_t TraceFile::OpenForAppending(const char16_t* path, const ScrambleKey& key,
                                     const string8_t& headerText) noexcept {
  result_t r = Open(path, posix::File::kOpenAlways, key);
  if (Succeeded(r)) r = SeekToEnd();
  if (Succeeded(r)) r = WriteHeader(headerText);
  return r;
}

void TraceFile::CloseWithFooter() noexcept {
  if (!IsOpen()) return;
  WriteFooter();
  Close();
}

}  // namespace oxa::tracer
