// Padded text output.
#include "oxa/rtl/padded_output.h"

#include <climits>
#include <cwchar>

namespace oxa {
namespace stream {

padding_layout ComputePadding(const format_spec& spec, std::size_t prefix_count, std::size_t value_count) noexcept {
  padding_layout layout;
  const std::size_t total = prefix_count + value_count;
  const std::size_t padding = spec.width > total ? spec.width - total : 0;
  if (spec.adjustment > 0)
    layout.before_prefix = padding;
  else if (spec.adjustment == 0)
    layout.between = padding;
  else
    layout.after_value = padding;
  return layout;
}

namespace {

// Appends prefix, value and padding of a UTF-16 piece; pad_unit null pads nothing.
std::uint32_t PutUtf16(string16_t& target, const format_spec& spec, const char16_t* value, std::uint32_t value_count,
                       const char16_t* prefix, std::uint32_t prefix_count) {
  const bool can_pad = spec.fill <= 0xFFFF;
  const auto fill = static_cast<char16_t>(spec.fill);
  const padding_layout pad = ComputePadding(spec, prefix_count, value_count);
  const std::uint32_t start = target.size();
  if (can_pad) target.append(static_cast<std::uint32_t>(pad.before_prefix), fill);
  target.append(prefix, prefix_count);
  if (can_pad) target.append(static_cast<std::uint32_t>(pad.between), fill);
  target.append(value, value_count);
  if (can_pad) target.append(static_cast<std::uint32_t>(pad.after_value), fill);
  return target.size() - start;
}

}  // namespace

std::uint32_t stream_put_string_impl(string16_t& target, const format_spec& spec, const char16_t* value,
                                     std::uint32_t value_count, const char16_t* prefix, std::uint32_t prefix_count) {
  return PutUtf16(target, spec, value, value_count, prefix, prefix_count);
}

std::uint32_t stream_put_string_impl(string16_t& target, const format_spec& spec, const char* value,
                                     std::uint32_t value_count, const char16_t* prefix, std::uint32_t prefix_count) {
  string16_t wide;
  wide.reserve(value_count);
  for (std::uint32_t i = 0; i < value_count; ++i) {
    std::mbstate_t state{};
    wchar_t wc = 0;
    const std::size_t n = std::mbrtowc(&wc, value + i, 1, &state);
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) break;
    if (static_cast<std::uint32_t>(wc) > 0xFFFF) break;
    wide.push_back(static_cast<char16_t>(wc));
  }
  return PutUtf16(target, spec, wide.data(), wide.size(), prefix, prefix_count);
}

std::uint32_t stream_put_string_impl(string8_t& target, const format_spec& spec, const char* value,
                                     std::uint32_t value_count, const char* prefix, std::uint32_t prefix_count) {
  char fill[MB_LEN_MAX];
  std::size_t fill_len = 0;
  {
    std::mbstate_t state{};
    fill_len = std::wcrtomb(fill, static_cast<wchar_t>(spec.fill), &state);
    if (fill_len == static_cast<std::size_t>(-1)) fill_len = 0;
  }
  const padding_layout pad = ComputePadding(spec, prefix_count, value_count);
  const std::uint32_t start = target.size();
  auto put_fill = [&](std::size_t count) {
    for (std::size_t i = 0; i < count && fill_len; ++i) target.append(fill, static_cast<std::uint32_t>(fill_len));
  };
  put_fill(pad.before_prefix);
  target.append(prefix, prefix_count);
  put_fill(pad.between);
  target.append(value, value_count);
  put_fill(pad.after_value);
  return target.size() - start;
}

namespace {

template <class C>
std::uint32_t DigitsOf(std::uint64_t value, std::uint32_t base, C* out) {
  if (base < 2 || base > 16) base = 10;
  C tmp[64];
  std::uint32_t n = 0;
  do {
    tmp[n++] = formatting_tokens<C>::digits_lower[value % base];
    value /= base;
  } while (value);
  for (std::uint32_t i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
  return n;
}

}  // namespace

std::uint32_t stream_put_unsigned(string16_t& target, const format_spec& spec, std::uint64_t value) {
  char16_t digits[64];
  const std::uint32_t n = DigitsOf(value, spec.base, digits);
  return stream_put_string_impl(target, spec, digits, n, nullptr, 0);
}

std::uint32_t stream_put_unsigned(string8_t& target, const format_spec& spec, std::uint64_t value) {
  char digits[64];
  const std::uint32_t n = DigitsOf(value, spec.base, digits);
  return stream_put_string_impl(target, spec, digits, n, nullptr, 0);
}

}  // namespace stream
}  // namespace oxa
