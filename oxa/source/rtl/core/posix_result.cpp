#include "oxa/rtl/posix_result.h"

#include <cerrno>

namespace oxa {
namespace posix {

// Mapped by errno name: the numbers differ between platforms.
result_t ResultFromErrno(int error) noexcept {
  switch (error) {
    case 0:
      return sOk;
    case EPERM:
    case EACCES:
      return eAccessDenied;
    case ENOENT:
      return eFileNotFound;
    case EIO:
      return eMediaError;
    case EBADF:
      return eInvalidHandle;
    case ENOMEM:
      return eOutOfMemory;
    case EEXIST:
      return eAlreadyExists;
    case ENOTDIR:
      return ePathNotFound;
    case EINVAL:
      return eInvalidArgument;
    case ENOSPC:
      return eOutOfSpace;
    case EAGAIN:
      return eInsufficientResources;
    case ELOOP:
      return eInvalidState;
    case ENAMETOOLONG:
      return eInvalidSize;
    case EOVERFLOW:
      return eBufferTooSmall;
    default:
      return ePlatformUnspecified;
  }
}

result_t LockResultFromErrno(int error) noexcept {
  if (error == EBUSY || error == ETIMEDOUT) return sFalse;
  return ResultFromErrno(error);
}

}  // namespace posix
}  // namespace oxa
