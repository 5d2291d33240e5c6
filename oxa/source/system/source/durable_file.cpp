#include "oxa/posix/durable_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "oxa/rtl/posix_result.h"
#include "oxa/rtl/text_conversion.h"

namespace oxa::posix {
namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Writes all bytes, repeating after interruptions and partial writes. Returns 0 or errno.
int WriteAll(int fd, const unsigned char* data, std::size_t size) noexcept {
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, data + written, size - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;  // a write that makes no progress will never finish
    written += static_cast<std::size_t>(n);
  }
  return 0;
}

int FsyncRetrying(int fd) noexcept {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

result_t SyncFileToDevice(int fd) noexcept {
  const int error = FsyncRetrying(fd);
  return error ? ResultFromErrno(error) : sOk;
}

result_t SyncFolderOf(const char* path) noexcept {
  if (!path || !*path) return eInvalidArgument;
  try {
    const std::string folder = FolderOf(path);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return ResultFromErrno(errno);
    const int error = FsyncRetrying(fd);
    ::close(fd);
    return error ? ResultFromErrno(error) : sOk;
  } catch (...) {
    return eOutOfMemory;
  }
}

result_t ReplaceFileDurably(const char* path, const void* data, std::size_t size) noexcept {
  if (!path || !*path) return eInvalidArgument;
  std::vector<char> name;
  try {
    const std::string pattern = std::string(path) + "-tmp-XXXXXX";
    name.assign(pattern.begin(), pattern.end());
    name.push_back('\0');
  } catch (...) {
    return eOutOfMemory;
  }
  // mkstemp creates the file with mode 0600 and a name that no other writer uses.
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return ResultFromErrno(errno);
  ::fchmod(fd, S_IRUSR | S_IWUSR);

  int error = WriteAll(fd, static_cast<const unsigned char*>(data), size);
  if (!error) error = FsyncRetrying(fd);
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(name.data(), path) != 0) error = errno;
  if (error) {
    ::unlink(name.data());
    return ResultFromErrno(error);
  }
  return SyncFolderOf(path);
}

result_t ReplaceFileDurably(const char16_t* path, const void* data, std::size_t size) noexcept {
  if (!path || !*path) return eInvalidArgument;
  std::string utf8;
  const char16_t* end = path;
  while (*end) ++end;
  const result_t r = detail::ConvertToContainer<text::Utf16CharConverter, text::Utf8CharConverter>::Do(
      types::range_t<const char16_t*>(path, end), utf8, 0);
  if (Failed(r)) return r;
  return ReplaceFileDurably(utf8.c_str(), data, size);
}

}  // namespace oxa::posix
