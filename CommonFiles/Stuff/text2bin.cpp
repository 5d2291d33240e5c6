#include "CommonFiles/Stuff/text2bin.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr char B2Ttable[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";

constexpr std::array<std::uint8_t, 256> MakeDecodeTable() {
  std::array<std::uint8_t, 256> table{};
  for (auto& entry : table) entry = 0xFF;
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(B2Ttable[i])] = i;
  return table;
}

constexpr std::array<std::uint8_t, 256> T2Btable = MakeDecodeTable();

std::uint64_t SymbolCount(std::uint32_t n) {
  static constexpr std::uint32_t kTail[3] = {0, 2, 3};
  return 4ull * (n / 3) + kTail[n % 3];
}

// Encodes `n` bytes; `text` must not overlap `data`.
std::uint32_t Encode(const std::uint8_t* data, std::uint32_t n, char* text) {
  std::uint32_t acc = 0;
  int bits = 0;
  std::uint32_t in = 0;
  std::uint32_t out = 0;
  while (in < n || bits > 0) {
    if (bits < 6 && in < n) {
      acc |= static_cast<std::uint32_t>(data[in++]) << bits;
      bits += 8;
    }
    text[out++] = B2Ttable[acc & 0x3F];
    acc >>= 6;
    bits = bits > 6 ? bits - 6 : 0;
  }
  return out;
}

bool Overlaps(const void* a, std::size_t a_size, const void* b, std::size_t b_size) {
  const auto pa = reinterpret_cast<std::uintptr_t>(a);
  const auto pb = reinterpret_cast<std::uintptr_t>(b);
  return pa < pb + b_size && pb < pa + a_size;
}

}  // namespace

std::uint32_t BinToText(const void* data, std::uint32_t n, char* text, std::uint32_t capacity) {
  if (data == nullptr || text == nullptr || data == text || n == 0) return 0;
  if (capacity < SymbolCount(n)) return 0;
  return Encode(static_cast<const std::uint8_t*>(data), n, text);
}

std::uint32_t BinToTextEx(const void* data, std::uint32_t n, char* text, std::uint32_t capacity) {
  if (data == nullptr || text == nullptr || n == 0) return 0;
  const std::uint64_t count = SymbolCount(n);
  if (capacity < count) return 0;
  const auto* in = static_cast<const std::uint8_t*>(data);
  if (!Overlaps(in, n, text, count)) return Encode(in, n, text);
  if (reinterpret_cast<std::uintptr_t>(text) < reinterpret_cast<std::uintptr_t>(in)) {
    // Output that starts ahead of the input grows faster than it is read and would
    // overwrite bytes not yet encoded: encode from a copy of the input.
    const std::vector<std::uint8_t> copy(in, in + n);
    return Encode(copy.data(), n, text);
  }
  // Output at or after the input: work from the end backwards in groups of 12 bytes, each
  // of which gives exactly 16 symbols, so every group's symbols land at a fixed place.
  const std::uint32_t groups = n / 12;
  const std::uint32_t tail = n % 12;
  std::uint8_t scratch[12];
  if (tail != 0) {
    std::memcpy(scratch, in + 12 * groups, tail);
    Encode(scratch, tail, text + 16 * groups);
  }
  for (std::uint32_t g = groups; g-- > 0;) {
    std::memcpy(scratch, in + 12 * g, 12);
    Encode(scratch, 12, text + 16 * g);
  }
  return static_cast<std::uint32_t>(count);
}

std::uint32_t TextToBin(const char* text, std::uint32_t length, void* data, std::uint32_t capacity) {
  if (text == nullptr || data == nullptr) return 0;
  if (capacity < 3ull * (length / 4) + length % 4) return 0;
  auto* out = static_cast<std::uint8_t*>(data);
  std::uint32_t acc = 0;
  int bits = 0;
  std::uint32_t written = 0;
  for (std::uint32_t i = 0; i < length; ++i) {
    const std::uint8_t value = T2Btable[static_cast<unsigned char>(text[i])];
    if (value == 0xFF) break;
    acc |= static_cast<std::uint32_t>(value) << bits;
    bits += 6;
    if (bits >= 8) {
      out[written++] = static_cast<std::uint8_t>(acc & 0xFF);
      acc >>= 8;
      bits -= 8;
    }
  }
  return written;
}
