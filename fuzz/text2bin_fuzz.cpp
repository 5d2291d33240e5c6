// Radix-64 text read from outside: decoding stays inside its buffer, and encoding any
// bytes, in place or not, decodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CommonFiles/Stuff/text2bin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  const auto n = static_cast<std::uint32_t>(size);
  const std::uint32_t need = 3 * (n / 4) + n % 4;
  std::vector<std::uint8_t> decoded(need == 0 ? 1 : need);
  const std::uint32_t got =
      TextToBin(reinterpret_cast<const char*>(data), n, decoded.data(), static_cast<std::uint32_t>(decoded.size()));
  if (got > need) std::abort();
  if (n == 0) return 0;

  const std::uint32_t symbols = 4 * (n / 3) + (n % 3 == 0 ? 0 : n % 3 + 1);
  std::vector<char> text(symbols);
  if (BinToText(data, n, text.data(), symbols) != symbols) std::abort();
  std::vector<std::uint8_t> back(3 * (symbols / 4) + symbols % 4);
  if (TextToBin(text.data(), symbols, back.data(), static_cast<std::uint32_t>(back.size())) != n) std::abort();
  if (std::memcmp(back.data(), data, n) != 0) std::abort();

  // In place: the input at the start of an area with room for the symbols.
  std::vector<char> area(symbols);
  std::memcpy(area.data(), data, n);
  if (BinToTextEx(area.data(), n, area.data(), symbols) != symbols) std::abort();
  if (std::memcmp(area.data(), text.data(), symbols) != 0) std::abort();
  return 0;
}
