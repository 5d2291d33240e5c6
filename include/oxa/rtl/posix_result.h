// Result codes of failing POSIX calls.
#pragma once

#include "oxa/rtl/result_codes.h"

namespace oxa {
namespace posix {

// The code for an errno value (0 gives 0; errors without an entry 0x80010100).
result_t ResultFromErrno(int error) noexcept;

// As ResultFromErrno, but EBUSY and ETIMEDOUT give 1 ("False"): the lock was not taken.
result_t LockResultFromErrno(int error) noexcept;

}  // namespace posix
}  // namespace oxa
