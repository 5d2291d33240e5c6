// Conversions between the current multibyte encoding and UTF-16 used by the exception
// texts and the trace stream. Internal to the runtime core.
#pragma once

#include <string>

#include "oxa/rtl/string.h"

namespace oxa {
namespace detail {

// Appends the UTF-16 form of the zero-terminated multibyte text (null counts as empty);
// false when a character does not decode.
bool AppendMultibyteAsUtf16(string16_t& target, const char* text);

// The multibyte form of UTF-16 text (surrogate pairs joined); false when a code point
// cannot be encoded.
bool Utf16ToMultibyte(const char16_t* text, std::size_t length, std::string& out);

}  // namespace detail
}  // namespace oxa
