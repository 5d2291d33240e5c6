// A 16-byte identifier, copied and compared byte by byte (byte 0 first).
#pragma once

#include <cstdint>
#include <cstring>

namespace oxa {

struct guid_t {
  std::uint8_t data[16] = {};

  friend bool operator==(const guid_t& a, const guid_t& b) noexcept {
    return std::memcmp(a.data, b.data, sizeof(a.data)) == 0;
  }
  friend bool operator<(const guid_t& a, const guid_t& b) noexcept {
    return std::memcmp(a.data, b.data, sizeof(a.data)) < 0;
  }
};

}  // namespace oxa
