// Result codes of the updater data storage (facility 0x2042). Callers tell a damaged
// stream, log or index from other failures by this facility.
#pragma once

#include "oxa/rtl/result_codes.h"

namespace storage {

// A damaged stream, log or index, or a missing index.
constexpr oxa::result_t eDataCorrupted = oxa::MakeResult(0xa0420101u);
// A stream that is not "UPDS".
constexpr oxa::result_t eNotCompressed = oxa::MakeResult(0xa0420102u);

}  // namespace storage
