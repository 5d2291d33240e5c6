// Translation of the exceptions of the ISO image code into result codes, for the storage
// operations and IO objects that hand no exception to their callers.
#pragma once

#include "oxa/rtl/result_codes.h"

namespace storage {

// The image breaks the ISO 9660 rules (the module's own code).
inline constexpr oxa::result_t kInvalidImageFormat = oxa::MakeResult(0xa0420101u);

// Must be called inside a catch handler. oxa::ResultCodeException gives its code,
// BadArgumentException 0x80000046, IOException 0x80000059, InvalidFileFormatException
// 0xa0420101, NotFoundException 0x8000004c, AlreadyExistException 0x80010105, an
// allocation failure or a container's length error 0x80000041, anything else 0x8000004b.
oxa::result_t ResultFromCurrentException() noexcept;

}  // namespace storage
