// Conversion of host names between their Unicode form and their ASCII-compatible form
// ("xn--" labels, punycode), label by label, and between UTF-16 and code points.
#pragma once

#include <string>

#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"

namespace dns_resolver::detail {

// Longest label, in code points, that the conversions take (longer: 0x80000062).
inline constexpr std::size_t kMaxLabelLength = 256;

// Whether text has more than four code points and begins with "xn--" in any letter case.
bool BeginsWithAcePrefix(const std::u32string& text);

// Code points of a UTF-16 text: a high surrogate followed by a low one gives one code
// point; an unpaired surrogate unit stands for itself.
std::u32string DecodeUtf16(const oxa::string16_t& text);

// Appends the UTF-16 form of the code points to out (above 0xFFFF as surrogate pairs);
// 0x8000004b for a code point above 0x10FFFF (out then holds what came before it).
oxa::result_t AppendUtf16(const std::u32string& codePoints, oxa::string16_t& out);

// The ASCII-compatible form: the full stops U+002E, U+3002, U+FF0E and U+FF61 separate
// labels and are written as U+002E; a label with a code point above 127 becomes "xn--"
// and its punycode, other labels are copied unchanged. 0x80000062 for a label longer
// than 256 code points, 0x8000004b when a label cannot be encoded in 256 characters.
oxa::result_t ToAsciiHostName(const std::u32string& name, std::u32string& out);

// The Unicode form: labels (separated by U+002E) of at least five code points that begin
// with "xn--" in any case are decoded, others copied. 0x80000062 for a label longer than
// 256 code points, 0x8000004b for a label that does not decode.
oxa::result_t ToUnicodeHostName(const std::u32string& name, std::u32string& out);

}  // namespace dns_resolver::detail
