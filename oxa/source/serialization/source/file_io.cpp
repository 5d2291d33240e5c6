#include "file_io.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "oxa/rtl/posix_result.h"

namespace oxa::detail {
namespace {

result_t LastError() noexcept { return posix::ResultFromErrno(errno); }

}  // namespace

FileIO::~FileIO() {
  if (m_fd >= 0) ::close(m_fd);
}

result_t FileIO::Create(int fd, IIO** out) noexcept {
  Object<FileIO, SimpleObjectFactory>* object = nullptr;
  const result_t r = Object<FileIO, SimpleObjectFactory>::Create(nullptr, &object, fd);
  if (Failed(r)) {
    ::close(fd);
    return r;
  }
  *out = object;
  return sOk;
}

result_t FileIO::Read(void* buffer, std::uint32_t size, std::uint32_t* read) {
  ssize_t n;
  do {
    n = ::read(m_fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return LastError();
  if (read) *read = static_cast<std::uint32_t>(n);
  return sOk;
}

result_t FileIO::Write(const void* data, std::uint32_t size, std::uint32_t* written) {
  ssize_t n;
  do {
    n = ::write(m_fd, data, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return LastError();
  if (written) *written = static_cast<std::uint32_t>(n);
  return sOk;
}

result_t FileIO::Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) {
  int whence;
  switch (origin) {
    case kSeekBegin: whence = SEEK_SET; break;
    case kSeekCurrent: whence = SEEK_CUR; break;
    case kSeekEnd: whence = SEEK_END; break;
    default: return eInvalidArgument;
  }
  const off_t p = ::lseek(m_fd, static_cast<off_t>(offset), whence);
  if (p < 0) return LastError();
  if (position) *position = static_cast<std::uint64_t>(p);
  return sOk;
}

result_t FileIO::GetPosition(std::uint64_t* position) {
  const off_t p = ::lseek(m_fd, 0, SEEK_CUR);
  if (p < 0) return LastError();
  *position = static_cast<std::uint64_t>(p);
  return sOk;
}

result_t FileIO::GetSize(std::uint64_t* size) {
  struct stat st {};
  if (::fstat(m_fd, &st) != 0) return LastError();
  *size = static_cast<std::uint64_t>(st.st_size);
  return sOk;
}

result_t FileIO::SetSize(std::uint64_t size) {
  int rc;
  do {
    rc = ::ftruncate(m_fd, static_cast<off_t>(size));
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? sOk : LastError();
}

result_t FileIO::Flush() {
  // fsync is the Linux counterpart of a full flush to the medium.
  int rc;
  do {
    rc = ::fsync(m_fd);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? sOk : LastError();
}

}  // namespace oxa::detail
