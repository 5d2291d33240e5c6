// Padded text output used to build messages: a prefix and a value padded to a width with
// a fill character.
//
// With total = prefix length + value length and padding = width - total when that is
// positive (else 0), the adjustment places the padding: positive (right) before the
// prefix, zero (internal) between prefix and value, negative (left) after the value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "oxa/rtl/string.h"

namespace oxa {
namespace stream {

template <class C>
struct formatting_tokens;
template <>
struct formatting_tokens<char> {
  static constexpr const char* digits_lower = "0123456789abcdef";
};
template <>
struct formatting_tokens<char16_t> {
  static constexpr const char16_t* digits_lower = u"0123456789abcdef";
};

// Format specification of padded output.
struct format_spec {
  std::uint32_t width = 0;      // characters
  std::uint32_t base = 10;
  std::uint32_t precision = 6;
  std::int32_t adjustment = 1;  // > 0 right, 0 internal, < 0 left
  std::uint32_t fill = U' ';    // a 32-bit character; above 0xFFFF nothing is written for UTF-16
};

// Where the padding of one piece goes.
struct padding_layout {
  std::size_t before_prefix = 0;
  std::size_t between = 0;
  std::size_t after_value = 0;
};
padding_layout ComputePadding(const format_spec& spec, std::size_t prefix_count, std::size_t value_count) noexcept;

// Appends prefix and value padded per spec; returns the number of characters written.
// A fill above 0xFFFF pads nothing.
std::uint32_t stream_put_string_impl(string16_t& target, const format_spec& spec, const char16_t* value,
                                     std::uint32_t value_count, const char16_t* prefix, std::uint32_t prefix_count);
// The narrow value is widened byte by byte with the multibyte decoder; widening stops at
// the first byte that does not decode to a single UTF-16 unit.
std::uint32_t stream_put_string_impl(string16_t& target, const format_spec& spec, const char* value,
                                     std::uint32_t value_count, const char16_t* prefix, std::uint32_t prefix_count);
// Narrow target: the fill character is converted with the multibyte encoder (no padding
// when it has no multibyte form); the count is in bytes.
std::uint32_t stream_put_string_impl(string8_t& target, const format_spec& spec, const char* value,
                                     std::uint32_t value_count, const char* prefix, std::uint32_t prefix_count);

// Writes an unsigned value in spec.base (2 to 16) with lower-case digits and pads it as
// stream_put_string_impl does (no prefix).
std::uint32_t stream_put_unsigned(string16_t& target, const format_spec& spec, std::uint64_t value);
std::uint32_t stream_put_unsigned(string8_t& target, const format_spec& spec, std::uint64_t value);

}  // namespace stream
}  // namespace oxa
