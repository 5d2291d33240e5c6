// Text forms of variant values in JSON scalars, independent of the process locale.
//
//   bool              true / false (bare)
//   integers          decimal (bare); reading refuses text that overflows the kind
//   double            %.16e as in the "C" locale, e.g. 1.0000000000000000e+00 (bare)
//   date-time         "YYYY-MM-DD hh:mm:ss.uuuuuu" in UTC, "" for -1 (string)
//   narrow, UTF-16    UTF-8 text (string)
//   bytes             "00 1f a0" (string)
#pragma once

#include <cstdint>

#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/variant.h"

namespace oxa::services {

// The text of value (a reference variant is converted from what it points to). *isString
// tells whether the scalar is quoted. Kinds without a JSON form give 0x8000006b.
result_t JsonTextFromVariant(const types::variant_t& value, string8_t* text, bool* isString);

// Converts text into value. An empty variant first takes the kind the text suggests
// (isString: UTF-16 string). A reference variant is written through and keeps its kind.
// Unconvertible text, integers that overflow their kind included: 0x80000040.
result_t JsonTextToVariant(const char* text, std::uint32_t length, bool isString, types::variant_t* value);

}  // namespace oxa::services
