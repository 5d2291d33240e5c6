#include "CommonFiles/Property/crc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Crc32Step, RegisterIsTheComplementOfTheUsualCrc) {
  struct Case {
    const char* text;
    std::uint32_t usual_crc;  // the common CRC-32 (preset and final inversion)
  };
  const Case cases[] = {
      {"abc", 0x352441C2u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const auto& c : cases) {
    const std::uint32_t reg =
        CountCRC32WithCRC(static_cast<std::uint32_t>(std::strlen(c.text)), c.text, 0xFFFFFFFFu);
    EXPECT_EQ(reg, ~c.usual_crc) << c.text;
  }
}

TEST(Crc32Step, ZeroLengthLeavesRegisterAndSplitsChain) {
  EXPECT_EQ(CountCRC32WithCRC(0, nullptr, 0x12345678u), 0x12345678u);
  const std::string data = "split anywhere, the register carries the state";
  const std::uint32_t whole =
      CountCRC32WithCRC(static_cast<std::uint32_t>(data.size()), data.data(), 0xFFFFFFFFu);
  for (std::size_t cut = 0; cut <= data.size(); ++cut) {
    std::uint32_t reg = CountCRC32WithCRC(static_cast<std::uint32_t>(cut), data.data(), 0xFFFFFFFFu);
    reg = CountCRC32WithCRC(static_cast<std::uint32_t>(data.size() - cut), data.data() + cut, reg);
    EXPECT_EQ(reg, whole) << cut;
  }
}

}  // namespace
