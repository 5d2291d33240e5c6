// Character tables of the URL normalizer, built once when the module is loaded (before any
// object exists) and only read afterwards, so any number of threads may use them.
#pragma once

#include <cstdint>

namespace network_services::url_normalizer {

// Entry c is c + 32 for "A".."Z" and c otherwise (c below 128).
extern const unsigned char* const AsciiLowerTable;

// "0".."9" give 0..9, "A".."F" and "a".."f" give 10..15, every other entry is 127.
extern const unsigned char* const HexValueTable;

inline bool IsHexDigit(char32_t c) noexcept { return c < 128 && HexValueTable[c] < 16; }

// The lower-case form of a code point by the wide-character tolower of the global locale
// as it was when the module was loaded (later locale changes do not reach it). Code
// points up to 0xFFFF come from a table over 0x0..0x2CF2, 0xA640..0xA7AA and
// 0xFF21..0xFF3A (others map to themselves); larger ones ask the captured locale.
char32_t FoldCodePoint(char32_t c) noexcept;

}  // namespace network_services::url_normalizer
