#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "iso9660.h"
#include "iso_image_builder.h"
#include "iso_listing.h"
#include "memory_cdimg.h"

namespace iso9660 {
namespace {

using testing::ImageBuilder;
using testing::MemoryCdimg;
using testing::Record;
using testing::Ucs2Be;

// Joliet records are in name order (upper case first), as lookups expect.
// Layout: descriptors at 16 (primary), 17 (boot record or an ignored type 3), 18 (Joliet or
// type 3), 19 (terminator); ISO root 20 and "SUB" 21, Joliet root 22 and "Sub" 23; file data
// at 24 (10 bytes) and 25-26 (3000 bytes); boot catalogue at 27.
constexpr std::uint32_t kSectors = 28;

struct Layout {
  bool joliet = true;
  bool boot = false;
  std::uint32_t boot_load_sector = 24;
};

ImageBuilder BuildImage(const Layout& layout) {
  ImageBuilder b(kSectors);
  const std::uint32_t iso_sub = b.Directory(21, 20, {Record{"DATA.BIN;1", 25, 3000}});
  const std::uint32_t iso_root =
      b.Directory(20, 20, {Record{"README.TXT;1", 24, 10}, Record{"SUB", 21, iso_sub, true}});
  const std::uint32_t jol_sub = b.Directory(23, 22, {Record{Ucs2Be("Data.bin"), 25, 3000}});
  const std::uint32_t jol_root =
      b.Directory(22, 22, {Record{Ucs2Be("Sub"), 23, jol_sub, true}, Record{Ucs2Be("readme.txt"), 24, 10}});
  b.Descriptor(16, 1, 20, iso_root, "PRIMARY");
  if (layout.boot) {
    b.Boot(17, 27, layout.boot_load_sector, 4);
  } else {
    b.Descriptor(17, 3, 0, 0);
  }
  if (layout.joliet) {
    b.Descriptor(18, 2, 22, jol_root, Ucs2Be("Joliet Disk"));
  } else {
    b.Descriptor(18, 3, 0, 0);
  }
  b.Terminator(19);
  return b;
}

class Iso9660Load : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("TZ", "UTC", 1);
    tzset();
  }

  std::shared_ptr<MemoryCdimg> Load(std::vector<std::uint8_t> bytes) {
    auto image = std::make_shared<MemoryCdimg>(std::move(bytes));
    iso.Load(image);
    return image;
  }

  std::vector<std::string> List(const char* path, bool directories) {
    return testing::ListNames(iso, path, directories);
  }

  cIso9660 iso;
};

TEST_F(Iso9660Load, ImageSizes) {
  const struct {
    std::size_t bytes;
    bool loads;
  } cases[] = {{0, true}, {2047, false}, {2049, false}, {16 * 2048, false}, {17 * 2048, false}};
  for (const auto& c : cases) {
    cIso9660 model;
    auto image = std::make_shared<MemoryCdimg>(std::vector<std::uint8_t>(c.bytes));
    if (c.loads) {
      model.Load(image);
      EXPECT_TRUE(image->flags & Cdimg::kFlagJoliet);
      EXPECT_TRUE(model.IsDirectory(""));
      EXPECT_EQ(model.CountFiles(nullptr), 0u);
    } else {
      EXPECT_THROW(model.Load(image), InvalidFileFormatException) << c.bytes;
      EXPECT_EQ(model.image(), nullptr);
    }
  }
  EXPECT_THROW(iso.Load(nullptr), BadArgumentException);
}

TEST_F(Iso9660Load, JolietNamesAndVolumeData) {
  auto image = Load(BuildImage({}).bytes());
  EXPECT_TRUE(image->flags & Cdimg::kFlagJoliet);
  EXPECT_EQ(image->primary.volume_id, "primary");
  EXPECT_EQ(image->joliet.volume_id, "Joliet Disk");
  EXPECT_EQ(image->primary_sector, 16u);
  EXPECT_EQ(image->joliet_sector, 18u);
  EXPECT_EQ(List("", false), (std::vector<std::string>{"readme.txt"}));
  EXPECT_EQ(List("", true), (std::vector<std::string>{"Sub"}));
  EXPECT_EQ(List("Sub", false), (std::vector<std::string>{"Data.bin"}));
  EXPECT_TRUE(iso.IsDirectory("Sub"));
  EXPECT_FALSE(iso.IsDirectory("readme.txt"));
  EXPECT_FALSE(iso.Exists("sub"));  // lookups are exact
  EXPECT_FALSE(iso.Exists(nullptr));
  std::uint32_t size = 0, offset = 0;
  iso.GetFileLocation("Sub/Data.bin", &size, &offset);
  EXPECT_EQ(size, 3000u);
  EXPECT_EQ(offset, 25u * 2048);
  EXPECT_THROW(iso.GetFileLocation("Sub/missing", &size, &offset), NotFoundException);
  // The highest extent of any record read, directories and files alike.
  EXPECT_EQ(iso.m_nextOrder, 25u);
  EXPECT_EQ(iso.FindFirst("readme.txt", false, nullptr, 0, nullptr), nullptr);
  std::uint32_t sectors = 0;
  EXPECT_EQ(iso.CountFiles(&sectors), 2u);
  EXPECT_EQ(sectors, 3u);
  iso.ReadAllFiles();
}

TEST_F(Iso9660Load, IsoNamesAndRecordDates) {
  Load(BuildImage({.joliet = false}).bytes());
  EXPECT_EQ(List("", false), (std::vector<std::string>{"readme.txt;1"}));
  EXPECT_EQ(List("sub", false), (std::vector<std::string>{"data.bin;1"}));
  char name[64];
  std::uint32_t size = 0;
  auto* handle = iso.FindFirst("sub", false, name, sizeof name, &size);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(size, 3000u);
  iso.FindClose(handle);
  // Recorded 2012-03-04 05:06:07, read as local time (UTC here).
  const Direc* root = &iso.image()->root;
  EXPECT_EQ(root->children[0]->modification_time, 1330837567);
  EXPECT_EQ(root->children[0]->access_time, 0);
}

TEST_F(Iso9660Load, BootEntry) {
  {
    auto image = Load(BuildImage({.joliet = true, .boot = true}).bytes());
    EXPECT_TRUE(image->flags & Cdimg::kFlagBoot);
    EXPECT_EQ(image->boot_catalog_sector, 27u);
    // The tree entry with the load sector's extent becomes the boot entry.
    EXPECT_EQ(image->boot.get(), image->root.children[1].get());
    EXPECT_EQ(image->boot_image_size, 4u * 512);
  }
  {
    cIso9660 plain;
    auto image = std::make_shared<MemoryCdimg>(BuildImage({.joliet = false, .boot = true}).bytes());
    plain.Load(image);
    ASSERT_NE(image->boot, nullptr);
    EXPECT_EQ(image->boot->extent, 24u);
    EXPECT_EQ(image->boot->size, 2048u);
    EXPECT_TRUE(image->boot->name.empty());
    EXPECT_EQ(image->boot_image_size, 0u);
  }
}

// Each case damages a sound image; the load fails with InvalidFileFormatException and
// leaves the model without an image.
TEST_F(Iso9660Load, DamagedImagesFail) {
  const struct {
    const char* what;
    Layout layout;
    std::function<void(ImageBuilder&)> damage;
  } cases[] = {
      {"bad identifier", {}, [](ImageBuilder& b) { b.Sector(17)[3] = 'X'; }},
      {"bad version", {}, [](ImageBuilder& b) { b.Sector(16)[6] = 2; }},
      {"no terminator", {}, [](ImageBuilder& b) { b.Descriptor(19, 3, 0, 0); }},
      {"terminator first", {}, [](ImageBuilder& b) { b.Terminator(16); }},
      {"block size 512", {}, [](ImageBuilder& b) { b.Descriptor(18, 2, 22, 2048, "", 512); }},
      {"bad boot key", {.boot = true}, [](ImageBuilder& b) { b.Sector(27)[30] = 0; }},
      {"catalogue outside", {.boot = true}, [](ImageBuilder& b) { b.Sector(17)[72] = 0x10; }},
      {"boot image outside", {.boot = true, .boot_load_sector = 27}, [](ImageBuilder& b) { b.Sector(27)[38] = 8; }},
      {"root only self and parent", {}, [](ImageBuilder& b) { b.Directory(22, 22, {}); }},
      {"root size 0", {}, [](ImageBuilder& b) { b.Descriptor(18, 2, 22, 0); }},
      {"root outside the image", {}, [](ImageBuilder& b) { b.Descriptor(18, 2, 27, 4096); }},
      {"root extent wraps 24 bits", {}, [](ImageBuilder& b) { b.Descriptor(18, 2, 0x1000016, 2048); }},
      {"subdirectory points at the root",
       {},
       [](ImageBuilder& b) { b.Directory(23, 22, {Record{Ucs2Be("loop"), 22, 2048, true}}); }},
      {"two records share a directory",
       {},
       [](ImageBuilder& b) {
         b.Directory(22, 22, {Record{Ucs2Be("a"), 23, 2048, true}, Record{Ucs2Be("b"), 23, 2048, true}});
       }},
      {"file data past the end",
       {},
       [](ImageBuilder& b) { b.Directory(23, 22, {Record{Ucs2Be("big"), 27, 2049}}); }},
      {"file extent near 4 GiB",
       {},
       [](ImageBuilder& b) { b.Directory(23, 22, {Record{Ucs2Be("far"), 0x001FFFFF, 10}}); }},
  };
  for (const auto& c : cases) {
    ImageBuilder b = BuildImage(c.layout);
    c.damage(b);
    cIso9660 model;
    EXPECT_THROW(model.Load(std::make_shared<MemoryCdimg>(b.bytes())), InvalidFileFormatException) << c.what;
    EXPECT_EQ(model.image(), nullptr) << c.what;
  }
}

TEST_F(Iso9660Load, MalformedRecordsAreDropped) {
  ImageBuilder b = BuildImage({});
  // "Sub" holds a good record, one whose name runs past its record length and, last in the
  // sector, one longer than the bytes left.
  b.Directory(23, 22, {Record{Ucs2Be("Data.bin"), 25, 3000}, Record{Ucs2Be("bad"), 25, 1}});
  std::uint8_t* sub = b.Sector(23);
  std::size_t pos = 0;
  for (int i = 0; i < 3; ++i) pos += sub[pos];
  sub[pos + 32] = 200;  // name length beyond the record
  sub[2047] = 40;       // a record at the very end claiming 40 bytes
  Load(b.bytes());
  EXPECT_EQ(List("Sub", false), (std::vector<std::string>{"Data.bin"}));
}

TEST_F(Iso9660Load, DeepNestingIsBounded) {
  // A chain of directories, each in its own sector, deeper than the reader accepts.
  const std::uint32_t depth = cIso9660::kMaxDepth + 2;
  ImageBuilder b(20 + depth + 2);
  for (std::uint32_t i = 0; i < depth; ++i) {
    const std::uint32_t sector = 20 + i;
    if (i + 1 < depth) {
      b.Directory(sector, sector == 20 ? 20 : sector - 1, {Record{"D", sector + 1, 2048, true}});
    } else {
      b.Directory(sector, sector - 1, {Record{"F", 0, 0}});
    }
  }
  b.Descriptor(16, 1, 20, 2048);
  b.Terminator(17);
  EXPECT_THROW(Load(b.bytes()), InvalidFileFormatException);
}

TEST_F(Iso9660Load, ShortReadOfFileData) {
  Load(BuildImage({}).bytes());
  // An added file that is not in the image yet has extent 0 and reads from the start; one
  // longer than the image cannot be read back.
  std::vector<std::uint8_t> data(kSectors * 2048 + 1);
  ASSERT_NE(iso.AddFileFromMemory("big", data.data(), static_cast<std::uint32_t>(data.size()), 7), nullptr);
  EXPECT_THROW(iso.ReadAllFiles(), IOException);
}

}  // namespace
}  // namespace iso9660
