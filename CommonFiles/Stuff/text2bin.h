// Radix-64 text form of byte data, used to turn signatures stored as text back into
// bytes. Alphabet "0".."9", "A".."Z", "a".."z", "+", "/"; bytes are taken least
// significant bit first and the last symbol is filled with zero bits; no padding,
// line breaks or terminator. n bytes give 4 * (n / 3) symbols, plus 2 when n % 3 == 1,
// plus 3 when n % 3 == 2.
#pragma once

#include <cstdint>

// Writes the symbols of `n` bytes of `data` into `text`; answers the symbol count, or 0
// when `data` or `text` is null, they share an address, `n` is 0 or `capacity` is short.
std::uint32_t BinToText(const void* data, std::uint32_t n, char* text, std::uint32_t capacity);

// As BinToText, and also correct when `text` overlaps `data` (in place included).
std::uint32_t BinToTextEx(const void* data, std::uint32_t n, char* text, std::uint32_t capacity);

// Decodes `length` symbols into `data`; a character outside the alphabet ends the
// decoding. Answers the bytes written, or 0 when `text` or `data` is null or `capacity`
// is below 3 * (length / 4) + length % 4.
std::uint32_t TextToBin(const char* text, std::uint32_t length, void* data, std::uint32_t capacity);
