#include "CommonFiles/Stuff/text2bin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::uint32_t SymbolsFor(std::uint32_t n) { return 4 * (n / 3) + (n % 3 == 0 ? 0 : n % 3 + 1); }

TEST(Text2Bin, KnownSymbols) {
  char text[8] = {};
  ASSERT_EQ(BinToText("abc", 3, text, sizeof text), 4u);
  EXPECT_EQ(std::string(text, 4), "X9sO");
  ASSERT_EQ(BinToText("a", 1, text, sizeof text), 2u);
  EXPECT_EQ(std::string(text, 2), "X1");

  struct Case {
    const char* text;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"X9sO", 3},   // plain
      {"X9sO*", 3},  // a foreign character after the symbols is ignored
      {"X9 sO", 1},  // a space after two symbols ends decoding: only "a"
  };
  for (const auto& c : cases) {
    unsigned char out[8] = {};
    EXPECT_EQ(TextToBin(c.text, static_cast<std::uint32_t>(std::strlen(c.text)), out, sizeof out),
              c.expected)
        << c.text;
    EXPECT_EQ(0, std::memcmp(out, "abc", c.expected)) << c.text;
  }
}

TEST(Text2Bin, RoundTripEveryLengthAndByte) {
  for (std::uint32_t n = 1; n <= 64; ++n) {
    std::vector<unsigned char> data(n);
    for (std::uint32_t i = 0; i < n; ++i) data[i] = static_cast<unsigned char>(i * 37 + n * 11);
    std::vector<char> text(SymbolsFor(n));
    ASSERT_EQ(BinToText(data.data(), n, text.data(), static_cast<std::uint32_t>(text.size())),
              text.size())
        << n;
    std::vector<unsigned char> back(n + 4);
    EXPECT_EQ(TextToBin(text.data(), static_cast<std::uint32_t>(text.size()), back.data(),
                        static_cast<std::uint32_t>(back.size())),
              n);
    EXPECT_EQ(0, std::memcmp(back.data(), data.data(), n)) << n;
  }
}

TEST(Text2Bin, Refusals) {
  char text[8] = {};
  unsigned char buf[8] = {};
  // Text area one symbol short: nothing written.
  std::memset(text, '#', sizeof text);
  EXPECT_EQ(BinToText("abc", 3, text, 3), 0u);
  EXPECT_EQ(text[0], '#');
  EXPECT_EQ(BinToText(nullptr, 3, text, 8), 0u);
  EXPECT_EQ(BinToText("abc", 3, nullptr, 8), 0u);
  EXPECT_EQ(BinToText("abc", 0, text, 8), 0u);
  EXPECT_EQ(BinToText(buf, 3, reinterpret_cast<char*>(buf), 8), 0u);  // same address
  EXPECT_EQ(TextToBin("X9sO", 4, buf, 2), 0u);                          // needs 3
  EXPECT_EQ(TextToBin(nullptr, 4, buf, 8), 0u);
  EXPECT_EQ(TextToBin("X9sO", 4, nullptr, 8), 0u);
}

TEST(Text2Bin, ExMatchesPlainEncodingForEveryOverlap) {
  for (std::uint32_t n : {1u, 2u, 11u, 12u, 13u, 24u, 100u}) {
    std::vector<unsigned char> data(n);
    for (std::uint32_t i = 0; i < n; ++i) data[i] = static_cast<unsigned char>(i * 91 + 7);
    const std::uint32_t count = SymbolsFor(n);
    std::vector<char> expected(count);
    ASSERT_EQ(BinToText(data.data(), n, expected.data(), count), count);
    // The text area placed at every offset around the input: before it, at it, inside it.
    const std::uint32_t margin = count + 8;
    for (std::uint32_t text_at = 0; text_at <= 2 * margin; ++text_at) {
      std::vector<unsigned char> arena(3 * margin + n + count);
      std::memcpy(arena.data() + margin, data.data(), n);
      char* text = reinterpret_cast<char*>(arena.data() + text_at);
      ASSERT_EQ(BinToTextEx(arena.data() + margin, n, text, count), count) << n << " " << text_at;
      EXPECT_EQ(0, std::memcmp(text, expected.data(), count)) << n << " " << text_at;
    }
  }
}

}  // namespace
