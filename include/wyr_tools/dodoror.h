// Checked narrowing of sizes: a value that does not fit the target type throws instead of
// being cut.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>

#include "oxa/rtl/exception.h"
#include "oxa/rtl/result_codes.h"

namespace wyr_tools {

inline constexpr const char* kNarrowSourceFile = "include/wyr_tools/dodoror";

// value as To; a value above To's maximum throws oxa::SystemException 0x80000065
// "Narrowing value error".
template <std::unsigned_integral To, std::unsigned_integral From>
To NarrowValue(From value) {
  if (value > std::numeric_limits<To>::max())
    throw oxa::SystemException(kNarrowSourceFile, __LINE__, oxa::eMoreThan, u"Narrowing value error");
  return static_cast<To>(value);
}

}  // namespace wyr_tools
