#include "cdimg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "iso9660_exceptions.h"
#include "memory_cdimg.h"

namespace iso9660 {
namespace {

using testing::MemoryCdimg;
using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Each field writer, given at position 0 of an empty image, writes exactly these bytes.
TEST(Cdimg, FieldWriters) {
  const std::int64_t y2000 = 946684800;  // 2000-01-01 00:00:00 UTC
  const struct {
    const char* what;
    std::function<void(Cdimg&)> write;
    Bytes expected;
  } cases[] = {
      {"both 32", [](Cdimg& c) { c.WriteBoth(0x12345678, 4); }, {0x78, 0x56, 0x34, 0x12, 0x12, 0x34, 0x56, 0x78}},
      {"both 16", [](Cdimg& c) { c.WriteBoth(2048, 2); }, {0x00, 0x08, 0x08, 0x00}},
      {"lsb 3", [](Cdimg& c) { c.WriteLsb(0x123456, 3); }, {0x56, 0x34, 0x12}},
      {"text exact", [](Cdimg& c) { c.WriteText("CD001", 5); }, Text("CD001")},
      {"text padded", [](Cdimg& c) { c.WriteText("ab", 5); }, Text("ab   ")},
      {"text cut", [](Cdimg& c) { c.WriteText("abcdef", 3); }, Text("abc")},
      {"no text", [](Cdimg& c) { c.WriteText(nullptr, 3); }, Text("   ")},
      {"upper text", [](Cdimg& c) { c.WriteUpperText("Win32", 6); }, Text("WIN32 ")},
      {"ucs2 text", [](Cdimg& c) { c.WriteUcs2Text("Ab", 6); }, {0x00, 0x41, 0x00, 0x62, 0x00, 0x20}},
      {"ucs2 odd width", [](Cdimg& c) { c.WriteUcs2Text("A", 5); }, {0x00, 0x41, 0x00, 0x20, 0x00}},
      {"ucs2 cut", [](Cdimg& c) { c.WriteUcs2Text("\xE2\x82\xAC" "bc", 4); }, {0x20, 0xAC, 0x00, 0x62}},
      {"record date 0", [](Cdimg& c) { c.WriteRecordDate(0); }, Bytes(7, 0)},
      {"record date", [=](Cdimg& c) { c.WriteRecordDate(y2000); }, {100, 1, 1, 0, 0, 0, 0}},
      {"volume date 0",
       [](Cdimg& c) { c.WriteVolumeDate(-5); },
       [] {
         Bytes b = Text("0000000000000000");
         b.push_back(0);
         return b;
       }()},
      {"volume date",
       [=](Cdimg& c) { c.WriteVolumeDate(y2000 + 12 * 3600 + 34 * 60 + 56); },
       [] {
         Bytes b = Text("2000010112345600");
         b.push_back(0);
         return b;
       }()},
  };
  for (const auto& c : cases) {
    MemoryCdimg image;
    c.write(image);
    EXPECT_EQ(image.bytes(), c.expected) << c.what;
    EXPECT_EQ(image.Tell(), c.expected.size()) << c.what;
  }
}

TEST(Cdimg, PadToSector) {
  const struct {
    std::uint32_t at;
    std::uint32_t written;
  } cases[] = {{4096, 0}, {4097, 2047}, {0, 0}, {1, 2047}};
  for (const auto& c : cases) {
    MemoryCdimg image;
    image.Seek(c.at);
    image.PadToSector();
    EXPECT_EQ(image.Tell(), c.at + c.written) << c.at;
    EXPECT_EQ(image.bytes().size(), c.written == 0 ? 0u : c.at + c.written) << c.at;
  }
}

TEST(Cdimg, BufferedRegionLandsInOneWrite) {
  MemoryCdimg image;
  image.BeginBuffered(20);
  EXPECT_EQ(image.Tell(), 40960u);
  image.WriteFill(0xAB, 3000);
  EXPECT_TRUE(image.bytes().empty());  // nothing reaches the file while composing
  std::uint8_t byte = 0;
  EXPECT_THROW(image.Seek(0), IOException);
  EXPECT_THROW(image.Read(&byte, 1), IOException);
  EXPECT_THROW(image.SetSize(0), IOException);
  EXPECT_THROW(image.Flush(), IOException);
  EXPECT_THROW(image.BeginBuffered(0), IOException);
  image.EndBuffered();
  EXPECT_EQ(image.Tell(), 43960u);
  ASSERT_EQ(image.bytes().size(), 43960u);
  EXPECT_EQ(image.bytes()[40960], 0xAB);
  EXPECT_EQ(image.bytes()[43959], 0xAB);
  EXPECT_EQ(image.bytes()[40959], 0x00);
  image.Seek(0);
  image.Read(&byte, 1);
}

TEST(Cdimg, ShortReadDoesNotMove) {
  MemoryCdimg image(Bytes(100, 7));
  std::uint8_t buffer[200];
  image.Seek(50);
  EXPECT_THROW(image.Read(buffer, 51), IOException);
  EXPECT_EQ(image.Tell(), 50u);
  image.Read(buffer, 50);
  EXPECT_EQ(image.Tell(), 100u);
}

}  // namespace
}  // namespace iso9660
