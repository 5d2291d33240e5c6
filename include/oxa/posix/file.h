// A file descriptor owned by an object: opened from a UTF-16 path, closed when the object goes.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <utility>

#include "oxa/rtl/posix_result.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/text_conversion.h"

namespace oxa::posix {

class File {
 public:
  // Access bits of Open (other bits are ignored).
  static constexpr std::uint32_t kRead = 0x1u;
  static constexpr std::uint32_t kWrite = 0x2u;

  // Dispositions of Open.
  static constexpr std::uint32_t kCreateAlways = 1;     // create, or truncate an existing file
  static constexpr std::uint32_t kCreateNew = 2;        // create; fails when the file exists
  static constexpr std::uint32_t kOpenAlways = 3;       // open, creating the file when missing
  static constexpr std::uint32_t kOpenExisting = 4;     // open; fails when the file is missing
  static constexpr std::uint32_t kTruncateExisting = 5; // open and truncate an existing file

  // Files this class creates are private to the user: the files opened through it (lock
  // files, storage files) hold nothing other users need.
  static constexpr mode_t kCreateMode = 0600;

  File() noexcept = default;
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      Close();
      m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
  }

  // Opens the zero-terminated path. Returns 0 and keeps the descriptor; 0x80000046 for a
  // null path, no access bit or an unknown disposition; otherwise the mapped errno of
  // open (a missing file gives 0x80010102). A descriptor held before is closed first.
  // Descriptors are not inherited by programs the process executes.
  result_t Open(const char16_t* path, std::uint32_t access, std::uint32_t disposition) noexcept {
    if (!path) return eInvalidArgument;
    int flags = 0;
    switch (access & (kRead | kWrite)) {
      case kRead: flags = O_RDONLY; break;
      case kWrite: flags = O_WRONLY; break;
      case kRead | kWrite: flags = O_RDWR; break;
      default: return eInvalidArgument;
    }
    switch (disposition) {
      case kCreateAlways: flags |= O_CREAT | O_TRUNC; break;
      case kCreateNew: flags |= O_CREAT | O_EXCL; break;
      case kOpenAlways: flags |= O_CREAT; break;
      case kOpenExisting: break;
      case kTruncateExisting: flags |= O_TRUNC; break;
      default: return eInvalidArgument;
    }
    std::string utf8;
    const char16_t* end = path;
    while (*end) ++end;
    const result_t converted = detail::ConvertToContainer<text::Utf16CharConverter, text::Utf8CharConverter>::Do(
        types::range_t<const char16_t*>(path, end), utf8, 0);
    if (Failed(converted)) return converted;

    int fd;
    do {
      fd = ::open(utf8.c_str(), flags | O_CLOEXEC, kCreateMode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return ResultFromErrno(errno);
    Close();
    m_fd = fd;
    return sOk;
  }

  result_t Open(const string16_t& path, std::uint32_t access, std::uint32_t disposition) noexcept {
    return Open(path.c_str(), access, disposition);
  }

  // Closes the descriptor when one is open; a failing close is ignored.
  void Close() noexcept {
    if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
  }

  bool IsOpen() const noexcept { return m_fd >= 0; }
  int Descriptor() const noexcept { return m_fd; }

 private:
  int m_fd = -1;
};

}  // namespace oxa::posix
