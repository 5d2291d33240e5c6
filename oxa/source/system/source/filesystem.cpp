// The framework's file-system primitives over POSIX calls.
#include "oxa/filesystem/filesystem.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <limits>
#include <string>

#include "oxa/posix/directory_iterator.h"
#include "oxa/posix/filesystem.h"
#include "oxa/rtl/datetime.h"
#include "oxa/rtl/posix_result.h"
#include "oxa/rtl/text_conversion.h"

namespace oxa {

namespace posix::filesystem {

result_t ToUtf8Path(const char16_t* path, std::string& out) noexcept {
  if (!path) return eInvalidArgument;
  const char16_t* end = path;
  while (*end) ++end;
  out.clear();
  return detail::ConvertToContainer<text::Utf16CharConverter, text::Utf8CharConverter>::Do(
      types::range_t<const char16_t*>(path, end), out, 0);
}

result_t FromUtf8Name(const char* name, string16_t& out) noexcept {
  if (!name) return eInvalidArgument;
  out.clear();
  return detail::ConvertToContainer<text::Utf8CharConverter, text::Utf16CharConverter>::Do(
      types::range_t<const char*>(name, name + std::strlen(name)), out, 0);
}

namespace {

// The result of a system call that returned failed: the mapped errno (0 counts as success).
result_t CallResult(bool failed) noexcept { return failed ? ResultFromErrno(errno) : sOk; }

}  // namespace

result_t LStat(const char16_t* path, struct stat* out) noexcept {
  if (!out) return eInvalidArgument;
  std::string utf8;
  const result_t r = ToUtf8Path(path, utf8);
  if (Failed(r)) return r;
  return CallResult(::lstat(utf8.c_str(), out) != 0);
}

result_t GetStat(const char16_t* path, struct stat* out) noexcept {
  if (!out) return eInvalidArgument;
  std::string utf8;
  const result_t r = ToUtf8Path(path, utf8);
  if (Failed(r)) return r;
  return CallResult(::stat(utf8.c_str(), out) != 0);
}

result_t CreateDirectory(const char16_t* path) noexcept {
  std::string utf8;
  const result_t r = ToUtf8Path(path, utf8);
  if (Failed(r)) return r;
  return CallResult(::mkdir(utf8.c_str(), 0777) != 0);
}

}  // namespace posix::filesystem

namespace posix {

result_t DirectoryIterator::Open(const char16_t* path) noexcept {
  Close();
  std::string utf8;
  result_t r = filesystem::ToUtf8Path(path, utf8);
  if (Failed(r)) return r;
  try {
    m_path = utf8.empty() ? std::string(".") : std::move(utf8);
  } catch (...) {
    return eOutOfMemory;
  }
  m_dir = ::opendir(m_path.c_str());
  if (!m_dir) {
    r = ResultFromErrno(errno);
    m_path.clear();
    return Failed(r) ? r : eFail;
  }
  r = ReadNext();
  if (r != sOk) {
    Close();
    return r == sFalse ? eNotFound : r;
  }
  if (m_path.back() != '/') {
    try {
      m_path.push_back('/');
    } catch (...) {
      Close();
      return eOutOfMemory;
    }
  }
  return sOk;
}

result_t DirectoryIterator::ReadNext() noexcept {
  if (!m_dir) return eInvalidHandle;
  errno = 0;
  m_entry = ::readdir(m_dir);
  if (m_entry) return sOk;
  // readdir leaves errno alone at the end of the directory.
  return errno == 0 ? sFalse : ResultFromErrno(errno);
}

void DirectoryIterator::Close() noexcept {
  if (m_dir) ::closedir(m_dir);
  m_dir = nullptr;
  m_entry = nullptr;
  m_path.clear();
}

}  // namespace posix

namespace filesystem {

namespace {

// A UTC timestamp of a seconds count since 1970; times before 1601 are refused.
std::int64_t TimestampOfSeconds(std::int64_t seconds) {
  constexpr std::int64_t kLowest = -datetime::kEpochDifference / datetime::kTicksPerSecond;
  constexpr std::int64_t kHighest =
      (std::numeric_limits<std::int64_t>::max() - datetime::kEpochDifference) / datetime::kTicksPerSecond;
  if (seconds < kLowest || seconds > kHighest)
    datetime::detail::ThrowTimeSystemError(__FILE__, __LINE__, datetime::detail::TextInvalidUtcTimestamp());
  return seconds * datetime::kTicksPerSecond + datetime::kEpochDifference;
}

bool IsDirectory(const struct stat& st) noexcept { return S_ISDIR(st.st_mode); }

// The directory path creation on a UTF-8 path.
result_t CreateDirectoryPathUtf8(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    if (IsDirectory(st)) return sOk;
    struct stat target;
    if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &target) == 0 && IsDirectory(target)) return sOk;
    return eInvalidPathName;
  }
  const result_t missing = posix::ResultFromErrno(errno);
  if (missing != eFileNotFound && missing != ePathNotFound) return missing;

  // The parent: the text up to and including the last "/", without that "/" unless it is
  // all there is ("/a" has the parent "/", "a/b" the parent "a").
  const std::size_t slash = path.find_last_of('/');
  if (slash != std::string::npos) {
    const std::string parent = path.substr(0, slash == 0 ? 1 : slash);
    if (parent != path) {
      const result_t r = CreateDirectoryPathUtf8(parent);
      if (Failed(r)) return r;
    }
  }
  // Another process may have made the directory meanwhile.
  if (::lstat(path.c_str(), &st) == 0 && IsDirectory(st)) return sOk;
  return ::mkdir(path.c_str(), 0777) == 0 ? sOk : posix::ResultFromErrno(errno);
}

}  // namespace

result_t GetFileInfo(const char16_t* path, FileInfo& info) {
  struct stat st;
  const result_t r = posix::filesystem::LStat(path, &st);
  if (Failed(r)) return r;
  FileInfo filled;
  filled.size = static_cast<std::uint64_t>(st.st_size);
  filled.changeTime = TimestampOfSeconds(st.st_ctime);
  filled.lastWriteTime = TimestampOfSeconds(st.st_mtime);
  filled.lastAccessTime = TimestampOfSeconds(st.st_atime);
  filled.mode = static_cast<std::uint32_t>(st.st_mode & 0xFFFFu);
  info = filled;
  return r;
}

result_t RemoveFile(const char16_t* path) noexcept {
  std::string utf8;
  const result_t r = posix::filesystem::ToUtf8Path(path, utf8);
  if (Failed(r)) return r;
  return ::unlink(utf8.c_str()) == 0 ? sOk : posix::ResultFromErrno(errno);
}

result_t CreateDirectoryPath(const char16_t* path) noexcept {
  std::string utf8;
  const result_t r = posix::filesystem::ToUtf8Path(path, utf8);
  if (Failed(r)) return r;
  try {
    return CreateDirectoryPathUtf8(utf8);
  } catch (...) {
    return eOutOfMemory;
  }
}

}  // namespace filesystem
}  // namespace oxa
