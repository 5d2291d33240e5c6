// The hash stored with every record of a key-value store. It is part of the file format,
// so every build computes it the same way, in 32-bit unsigned arithmetic whatever the word
// size: h = 0; for each byte b: h ^= b + 0x9E3779B9 + (h << 6) + (h >> 2).
#pragma once

#include <cstddef>
#include <cstdint>

namespace data_storage {

constexpr std::uint32_t KeyHash(const unsigned char* bytes, std::size_t size) noexcept {
  std::uint32_t h = 0;
  for (std::size_t i = 0; i < size; ++i)
    h ^= static_cast<std::uint32_t>(bytes[i]) + 0x9E3779B9u + (h << 6) + (h >> 2);
  return h;
}

}  // namespace data_storage
