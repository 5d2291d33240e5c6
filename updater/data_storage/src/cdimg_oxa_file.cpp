#include "cdimg_oxa_file.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "oxa/rtl/exception.h"
#include "oxa/rtl/posix_result.h"

namespace storage {

namespace {

constexpr const char* kSourceFile = "updater/data_storage/src/cdimg_oxa_file";

// A failed system call with errno 0 is no failure: the caller goes on as if it had not
// failed. Otherwise raises the errno-mapped code with the message.
void ThrowIfErrno(int error, const char16_t* message, int line) {
  if (error != 0) throw oxa::ResultCodeException(kSourceFile, line, oxa::posix::ResultFromErrno(error), message);
}

}  // namespace

void CdimgOxaFile::Open(const oxa::string16_t& path, std::uint16_t access, bool create, bool flag) {
  std::uint32_t bits;
  switch (access) {
    case kAccessRead: bits = oxa::posix::File::kRead; break;
    case kAccessReadWrite: bits = oxa::posix::File::kRead | oxa::posix::File::kWrite; break;
    default: throw oxa::SystemException(kSourceFile, __LINE__, oxa::eInvalidArgument, u"Invalid AccessMode argument");
  }
  const std::uint32_t disposition = create ? oxa::posix::File::kCreateAlways : oxa::posix::File::kOpenAlways;
  const oxa::result_t r = file_.Open(path, bits, disposition);
  if (oxa::Failed(r)) throw oxa::SystemException(kSourceFile, __LINE__, r, u"Failed to open file");
  flag_ = flag;
}

std::uint32_t CdimgOxaFile::ReadAt(std::uint32_t offset, void* buffer, std::uint32_t size) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (::lseek(file_.Descriptor(), static_cast<off_t>(offset), SEEK_SET) < 0)
    ThrowIfErrno(errno, u"Failed to seek before read data from file", __LINE__);
  ssize_t n;
  do {
    n = ::read(file_.Descriptor(), buffer, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    ThrowIfErrno(errno, u"Failed to read data from file", __LINE__);
    return 0;
  }
  return static_cast<std::uint32_t>(n);
}

std::uint32_t CdimgOxaFile::WriteAt(std::uint32_t offset, const void* data, std::uint32_t size) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (::lseek(file_.Descriptor(), static_cast<off_t>(offset), SEEK_SET) < 0)
    ThrowIfErrno(errno, u"Failed to seek before write data to file", __LINE__);
  ssize_t n;
  do {
    n = ::write(file_.Descriptor(), data, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    ThrowIfErrno(errno, u"Failed to write data to file", __LINE__);
    return 0;
  }
  return static_cast<std::uint32_t>(n);
}

void CdimgOxaFile::SetFileSize(std::uint32_t size) {
  if (::ftruncate(file_.Descriptor(), static_cast<off_t>(size)) != 0)
    ThrowIfErrno(errno, u"Failed to set size for data source", __LINE__);
}

std::uint32_t CdimgOxaFile::GetFileSize() {
  struct stat st {};
  if (::fstat(file_.Descriptor(), &st) != 0) {
    ThrowIfErrno(errno, u"Failed to obtain size from data source", __LINE__);
    return 0;
  }
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(st.st_size));
}

void CdimgOxaFile::SyncFile() {
  // The full device flush of the platform: fsync on Linux.
  int r;
  do {
    r = ::fsync(file_.Descriptor());
  } while (r != 0 && errno == EINTR);
  if (r != 0) ThrowIfErrno(errno, u"Failed to flush data source", __LINE__);
}

}  // namespace storage
