// Reading a host as an IPv4 address in its numeric forms: "a.b.c.d", "a.b.c", "a.b" and
// "a", where up to three leading parts are bytes and the last part fills the bytes left
// over; each part is decimal, octal (leading "0") or hexadecimal ("0x", any count of
// digits, none reads as 0), within 32 bits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace network_services::url_normalizer {

namespace ipv4_detail {

template <class Char>
std::uint32_t Code(Char c) noexcept {
  if constexpr (sizeof(Char) == 1)
    return static_cast<unsigned char>(c);
  else
    return static_cast<std::uint32_t>(c);
}

template <class Char>
bool ReadNumber(const Char* p, std::size_t n, std::uint32_t* value) noexcept {
  if (n == 0) return false;
  std::uint32_t base = 10;
  std::size_t i = 0;
  if (Code(p[0]) == '0') {
    if (n == 1) {
      *value = 0;
      return true;
    }
    if (Code(p[1]) == 'x' || Code(p[1]) == 'X') {
      base = 16;
      i = 2;
    } else {
      base = 8;
      i = 1;
    }
  }
  std::uint64_t v = 0;
  for (; i < n; ++i) {
    const std::uint32_t c = Code(p[i]);
    std::uint32_t digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
      digit = (c | 0x20) - 'a' + 10;
    else
      return false;
    if (digit >= base) return false;
    v = v * base + digit;
    if (v > 0xFFFFFFFFu) return false;
  }
  *value = static_cast<std::uint32_t>(v);
  return true;
}

}  // namespace ipv4_detail

// The four bytes of the address, most significant first, or false.
template <class Char>
bool ReadIpv4Host(const Char* host, std::size_t n, std::uint8_t bytes[4]) noexcept {
  std::size_t dots[3];
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (ipv4_detail::Code(host[i]) != '.') continue;
    if (k == 3) return false;
    dots[k++] = i;
  }
  std::size_t begin = 0;
  for (std::size_t part = 0; part < k; ++part) {
    std::uint32_t value;
    if (!ipv4_detail::ReadNumber(host + begin, dots[part] - begin, &value) || value > 255) return false;
    bytes[part] = static_cast<std::uint8_t>(value);
    begin = dots[part] + 1;
  }
  std::uint32_t last;
  if (!ipv4_detail::ReadNumber(host + begin, n - begin, &last)) return false;
  const std::size_t left = 4 - k;
  if (left < 4 && last >= (std::uint32_t{1} << (8 * left))) return false;
  for (std::size_t b = 0; b < left; ++b) bytes[3 - b] = static_cast<std::uint8_t>(last >> (8 * b));
  return true;
}

// Room for the dotted text of four bytes ("255.255.255.255").
inline constexpr std::size_t kIpv4TextSize = 15;

// Writes the four bytes as decimal numbers without leading zeros joined by "."; returns
// the number of characters written (no terminating zero).
inline std::size_t FormatIpv4Bytes(const std::uint8_t bytes[4], char out[kIpv4TextSize]) noexcept {
  std::size_t length = 0;
  for (int b = 0; b < 4; ++b) {
    if (b > 0) out[length++] = '.';
    const unsigned v = bytes[b];
    if (v >= 100) out[length++] = static_cast<char>('0' + v / 100);
    if (v >= 10) out[length++] = static_cast<char>('0' + v / 10 % 10);
    out[length++] = static_cast<char>('0' + v % 10);
  }
  return length;
}

}  // namespace network_services::url_normalizer
