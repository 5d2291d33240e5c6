// Conversion of whole host names between their Unicode spelling and their ASCII spelling
// ("xn--" and the punycode of each non-ASCII label), over 32-bit code points.
//
// A host is an array of code points with a count; a zero code point also ends it. Labels
// hold at most 256 code points. Both conversions write a terminating zero and replace
// *capacity (the room in output) by the count written including it; on failure they
// return false with output partly written, and the caller keeps the host it had.
#pragma once

#include <cstddef>
#include <cstdint>

namespace network_services::url_normalizer {

inline constexpr std::size_t kMaxLabelLength = 256;
inline constexpr std::size_t kMaxDecodedLabelLength = 1024;

// Any code point above 127.
bool HasNonAscii(const char32_t* host, std::size_t count) noexcept;

// "xn--" (any ASCII case) anywhere in the host.
bool HasAcePrefix(const char32_t* host, std::size_t count) noexcept;

// Room for HostToAsciiForm: 1 + 1 per label separator + ((n * 20 + 7) >> 3) + 4 per label
// of n code points.
std::size_t EstimateAsciiHostSize(const char32_t* host, std::size_t count) noexcept;

// Unicode to ASCII. Labels are separated by ".", U+3002, U+FF0E and U+FF61, each written
// as "."; a label with non-ASCII code points becomes "xn--" and its punycode. Fails when
// capacity is smaller than count.
bool HostToAsciiForm(const char32_t* host, std::size_t count, std::size_t* capacity, char32_t* output) noexcept;

// ASCII to Unicode. Labels are separated by "." only; a label of 5 or more code points
// that begins with "xn--" (any case) is decoded from punycode. A label whose characters
// after the prefix are not all ASCII fails the host.
bool HostToUnicodeForm(const char32_t* host, std::size_t count, std::size_t* capacity, char32_t* output) noexcept;

}  // namespace network_services::url_normalizer
