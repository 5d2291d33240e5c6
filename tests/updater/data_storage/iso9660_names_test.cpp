#include "iso9660_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace iso9660 {
namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(Iso9660Names, IsoNameForm) {
  const struct {
    const char* name;
    const char* form;
  } cases[] = {
      {"readme.txt", "README.TXT"},  {"archive.tar.gz", "ARCHIVE..GZ"}, {"data.json", "DATA.JSO"},
      {"Makefile", "MAKEFILE"},      {"averyverylongname", "AVERYVER"}, {".profile", ".PRO"},
      {"name.", "NAME."},            {"a.b.c", "A.B.C"},                {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(IsoNameForm(c.name), c.form) << c.name;
}

TEST(Iso9660Names, Orders) {
  const struct {
    const char* a;
    const char* b;
    int iso;
    int name;
  } cases[] = {
      {"A", "AB", -1, -1},
      {"B.TXT", "B", 1, 1},       // an empty extension sorts first
      {"B", "a", 1, -1},          // name order compares code units; ISO order upper-cases
      {"b", "A", 1, 1},
      {"same.txt", "same.txt", 0, 0},
      {"x.b", "x.a", 1, 1},
      {"\xC3\xA9", "z", 1, 1},    // U+00E9 after 'z'
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sign(IsoOrder(c.a, c.b)), c.iso) << c.a << " / " << c.b;
    EXPECT_EQ(Sign(NameOrder(c.a, c.b)), c.name) << c.a << " / " << c.b;
  }
}

TEST(Iso9660Names, Utf8ToUcs2) {
  const std::u16string native = Utf8ToUcs2("\xC3\xA9\xE2\x82\xAC", false);
  EXPECT_EQ(native, (std::u16string{0x00E9, 0x20AC}));
  const std::u16string big = Utf8ToUcs2("\xC3\xA9\xE2\x82\xAC", true);
  ASSERT_EQ(big.size() * 2, 4u);
  std::uint8_t bytes[4];
  std::memcpy(bytes, big.data(), 4);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 4), (std::vector<std::uint8_t>{0x00, 0xE9, 0x20, 0xAC}));
  // A 4-byte character, malformed and overlong sequences, a cut sequence at the end.
  EXPECT_EQ(Utf8ToUcs2("\xF0\x9F\x98\x80", false), std::u16string(4, 0xFFFD));
  EXPECT_EQ(Utf8ToUcs2("\xC0\x80", false), std::u16string(2, 0xFFFD));
  EXPECT_EQ(Utf8ToUcs2("a\xE2\x82", false), (std::u16string{u'a', 0xFFFD, 0xFFFD}));
  EXPECT_EQ(Utf8ToUcs2("\xED\xA0\x80", false), std::u16string(1, 0xD800));  // surrogates pass
  EXPECT_EQ(CountUcs2Units("a\xC3\xA9\xF0\x9F\x98\x80"), 6u);
}

TEST(Iso9660Names, Utf8RoundTripOverTheBmp) {
  for (std::uint32_t u = 1; u <= 0xFFFF; ++u) {
    char bytes[3];
    const std::size_t n = EncodeUtf8Char(static_cast<char16_t>(u), bytes);
    char16_t back = 0;
    ASSERT_EQ(DecodeUtf8Char(std::string_view(bytes, n), &back), n) << u;
    ASSERT_EQ(back, u);
  }
}

TEST(Iso9660Names, TextDecoders) {
  const std::string iso = "FILE.TXT;1   ";
  EXPECT_EQ(DecodeIsoText(reinterpret_cast<const std::uint8_t*>(iso.data()), iso.size()), "file.txt;1");
  const std::uint8_t with_zero[] = {'A', 'B', 0, 'C'};
  EXPECT_EQ(DecodeIsoText(with_zero, sizeof with_zero), "ab");

  std::vector<std::uint8_t> joliet;
  for (char c : std::string("Disk")) joliet.insert(joliet.end(), {0, static_cast<std::uint8_t>(c)});
  while (joliet.size() < 32) joliet.insert(joliet.end(), {0, ' '});
  EXPECT_EQ(DecodeJolietText(joliet.data(), joliet.size()), "Disk");
  const std::uint8_t odd[] = {0x00, 'a', 0x20, 0xAC, 0x00};
  EXPECT_EQ(DecodeJolietText(odd, sizeof odd), "a\xE2\x82\xAC");
  const std::uint8_t ended[] = {0x00, 'a', 0x00, 0x00, 0x00, 'b'};
  EXPECT_EQ(DecodeJolietText(ended, sizeof ended), "a");
}

TEST(Iso9660Names, NumericHelpers) {
  const std::uint32_t bytes[] = {0, 1, 2048, 2049, 0xFFFFFFFFu};
  const std::uint32_t sectors[] = {0, 1, 1, 2, 2097152};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(SectorsOf(bytes[i]), sectors[i]) << bytes[i];
  EXPECT_EQ(RoundToSector(0), 0u);
  EXPECT_EQ(RoundToSector(2049), 4096u);
  EXPECT_EQ(RoundToSector(0xFFFFFFFFu), 0x100000000ull);
  const std::uint8_t le[] = {0x78, 0x56, 0x34, 0x12};
  EXPECT_EQ(ReadLsb(le, 4), 0x12345678u);
  EXPECT_EQ(ReadLsb(le, 2), 0x5678u);
  EXPECT_EQ(ReadLsb(le, 1), 0x78u);
}

}  // namespace
}  // namespace iso9660
