// The XML storage's name rules and the text forms of stored values.
//
// Names: every character is an ASCII letter or digit, '-', '.', ':', '_' or a byte of
// 0x80 or more; a name whose first character is not a letter is stored with the prefix
// "item_" (0000 -> item_0000, _x -> item__x).
//
// Values (variant kinds of oxa::types::variant_t):
//   2, 7, 8, 9          decimal
//   3, 4, 5             sign-extended to 32 bits, written unsigned (-1 -> 4294967295)
//   6, 10, 12           the 64 bits written unsigned (-1 -> 18446744073709551615)
//   11                  "C" locale, scientific, 16 digits after the point
//   14                  multibyte text re-encoded as UTF-8
//   15                  UTF-8
//   16, 0x1007          two upper-case hexadecimal digits per byte
//   13, 17              no text form
// Integers read back after leading blanks and tabs, in hexadecimal after "0x" or "0X",
// otherwise in decimal, and are cut to the kind's width.
#pragma once

#include <cstdint>
#include <string>

#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/variant.h"

namespace oxa::services::xml {

// The text of the exception raised for a character that names may not contain.
inline constexpr const char16_t* kInvalidNameCharacterText = u"Invalid character in xml tag name";
inline constexpr const char* kItemPrefix = "item_";

// The stored form of a node or value name. A forbidden character throws
// oxa::InvalidArgumentException (0x80000046) with the text above.
std::string MapName(const char* name);

// The text of value into text. Returns 0; 0x8000004b for kinds without a text form
// (object, described pointer, null and unknown kinds); 0x80000046 for narrow text that
// the multibyte encoding rejects.
result_t FormatValue(const types::variant_t& value, std::string& text);

// Reads text into value, whose kind on entry is the kind wanted (a variant of kind 0
// becomes a UTF-16 string first). A reference variant is written through. Returns 0, or
// 0x8000005d when the text does not convert (value untouched).
result_t ParseValue(const char* text, types::variant_t* value);

}  // namespace oxa::services::xml
