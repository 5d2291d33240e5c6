#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "iso9660.h"
#include "iso9660_names.h"
#include "iso_listing.h"
#include "memory_cdimg.h"
#include "oxa/memory_io.h"
#include "oxa/rtl/exception.h"

namespace iso9660 {
namespace {

using testing::ListNames;
using testing::MemoryCdimg;
using Bytes = std::vector<std::uint8_t>;

class RecordingIso : public cIso9660 {
 public:
  using cIso9660::cIso9660;
  void OnProgress(int percent) override { progress.push_back(percent); }
  std::vector<int> progress;
};

std::uint32_t Le32(const Bytes& b, std::size_t at) { return ReadLsb(b.data() + at, 4); }

// The content of the file at path, read through the model's location.
std::string Content(const cIso9660& iso, MemoryCdimg& image, const char* path) {
  std::uint32_t size = 0, offset = 0;
  iso.GetFileLocation(path, &size, &offset);
  return std::string(image.bytes().begin() + offset, image.bytes().begin() + offset + size);
}

// A fresh model over a copy of the bytes.
struct Reloaded {
  explicit Reloaded(const Bytes& bytes) : image(std::make_shared<MemoryCdimg>(bytes)) { iso.Load(image); }
  std::shared_ptr<MemoryCdimg> image;
  cIso9660 iso;
};

TEST(Iso9660Save, EmptyImageLayout) {
  auto image = std::make_shared<MemoryCdimg>();
  RecordingIso iso;
  iso.Load(image);
  iso.Save();
  const Bytes& b = image->bytes();
  ASSERT_EQ(b.size(), 25u * 2048);
  EXPECT_EQ(b[16 * 2048], 1);
  EXPECT_EQ(b[17 * 2048], 2);
  EXPECT_EQ(b[18 * 2048], 255);
  EXPECT_EQ(std::string(b.begin() + 16 * 2048 + 8, b.begin() + 16 * 2048 + 13), "WIN32");
  EXPECT_EQ(Le32(b, 16 * 2048 + 80), 25u);               // volume space size
  EXPECT_EQ(Le32(b, 16 * 2048 + 132), 10u);              // path table: the root's record
  EXPECT_EQ(Le32(b, 16 * 2048 + 140), 19u);              // L table
  EXPECT_EQ(Le32(b, 17 * 2048 + 140), 21u);              // Joliet L table
  EXPECT_EQ(Le32(b, 16 * 2048 + 156 + 2), 23u);          // ISO root
  EXPECT_EQ(Le32(b, 17 * 2048 + 156 + 2), 24u);          // Joliet root
  EXPECT_EQ(b[23 * 2048], 34);
  EXPECT_EQ(b[23 * 2048 + 34], 34);
  EXPECT_EQ(b[23 * 2048 + 68], 0);
  EXPECT_EQ(iso.progress, (std::vector<int>{98, 99, 100}));
  // A root without entries does not load again.
  EXPECT_THROW(Reloaded{b}, InvalidFileFormatException);
}

TEST(Iso9660Save, RoundTripOfNewFiles) {
  auto image = std::make_shared<MemoryCdimg>();
  cIso9660 iso;
  iso.Load(image);
  const std::string big(5000, 'x');
  ASSERT_NE(iso.AddFileFromMemory("readme.txt", "hello", 5, cIso9660::kNextOrder), nullptr);
  ASSERT_NE(iso.AddFileFromMemory("dir/big.bin", big.data(), 5000, cIso9660::kNextOrder), nullptr);
  ASSERT_NE(iso.AddFileFromMemory("dir/empty", "", 0, cIso9660::kNextOrder), nullptr);
  oxa::objptr_t<oxa::IIO> io;
  ASSERT_EQ(oxa::memory_io::CreateMemoryIOStorageReadOnly(nullptr, "from io", 7, io.receive_typed()), 0);
  Direc* from_io = iso.AddFileFromSource("Dir2/io.txt", io.get(), cIso9660::kNextOrder);
  ASSERT_NE(from_io, nullptr);
  iso.Save();
  EXPECT_EQ(from_io->source, nullptr);

  Reloaded back(image->bytes());
  EXPECT_EQ(ListNames(back.iso, "", true), (std::vector<std::string>{"Dir2", "dir"}));
  EXPECT_EQ(ListNames(back.iso, "dir", false), (std::vector<std::string>{"big.bin", "empty"}));
  EXPECT_EQ(Content(back.iso, *back.image, "readme.txt"), "hello");
  EXPECT_EQ(Content(back.iso, *back.image, "dir/big.bin"), big);
  EXPECT_EQ(Content(back.iso, *back.image, "Dir2/io.txt"), "from io");
  EXPECT_EQ(Content(back.iso, *back.image, "dir/empty"), "");

  // The ISO root's records: self, parent, "DIR", "DIR2", then 'README.TXT' in 44 bytes.
  const Bytes& b = image->bytes();
  const std::size_t root = std::size_t{Le32(b, 16 * 2048 + 156 + 2)} * 2048;
  std::size_t pos = root;
  for (int i = 0; i < 4; ++i) pos += b[pos];
  EXPECT_EQ(b[pos], 44);
  EXPECT_EQ(std::string(b.begin() + pos + 33, b.begin() + pos + 43), "README.TXT");
  // Saving again changes no data.
  const Bytes before = image->bytes();
  iso.Save();
  EXPECT_EQ(Content(iso, *image, "dir/big.bin"), big);
  EXPECT_EQ(image->bytes().size(), before.size());
}

TEST(Iso9660Save, LongNamesFailBeforeWriting) {
  auto image = std::make_shared<MemoryCdimg>();
  cIso9660 iso;
  iso.Load(image);
  ASSERT_NE(iso.AddFileFromMemory(std::string(110, 'a').c_str(), "1", 1, 0), nullptr);
  iso.Save();
  EXPECT_EQ(ListNames(Reloaded(image->bytes()).iso, "", false), (std::vector<std::string>{std::string(110, 'a')}));

  auto fresh = std::make_shared<MemoryCdimg>();
  cIso9660 other;
  other.Load(fresh);
  ASSERT_NE(other.AddFileFromMemory(std::string(111, 'b').c_str(), "1", 1, 0), nullptr);
  try {
    other.Save();
    FAIL() << "no exception";
  } catch (const oxa::SystemException& e) {
    EXPECT_EQ(static_cast<std::uint32_t>(e.Code()), 0x80000065u);
  }
  EXPECT_TRUE(fresh->bytes().empty());
}

TEST(Iso9660Save, GrowingMetadataMovesLoadedFilesUp) {
  auto image = std::make_shared<MemoryCdimg>();
  cIso9660 iso;
  iso.Load(image);
  std::vector<std::string> contents;
  for (int i = 0; i < 6; ++i) {
    contents.push_back(std::string(2048 * (i % 3) + 100 + i, static_cast<char>('a' + i)));
    const std::string path = "f" + std::to_string(i);
    ASSERT_NE(iso.AddFileFromMemory(path.c_str(), contents.back().data(),
                                    static_cast<std::uint32_t>(contents.back().size()), cIso9660::kNextOrder),
              nullptr);
  }
  iso.Save();

  Reloaded loaded(image->bytes());
  // Enough directories to push the metadata area up by more than one sector (a directory
  // without entries would not load again, so each holds a file). The files added take
  // order numbers from the highest extent read on, the first one the same as "f5".
  for (int i = 0; i < 80; ++i) {
    const std::string path = "directory_with_a_long_name_" + std::to_string(i) + "/x";
    ASSERT_NE(loaded.iso.AddFileFromMemory(path.c_str(), "new", 3, cIso9660::kNextOrder), nullptr);
  }
  std::uint32_t size = 0, before = 0, after = 0;
  loaded.iso.GetFileLocation("f0", &size, &before);
  loaded.iso.Save();
  loaded.iso.GetFileLocation("f0", &size, &after);
  EXPECT_GT(after, before);
  Reloaded again(loaded.image->bytes());
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Content(again.iso, *again.image, ("f" + std::to_string(i)).c_str()), contents[i]) << i;
  }
  EXPECT_EQ(Content(again.iso, *again.image, "directory_with_a_long_name_0/x"), "new");
  EXPECT_EQ(Content(again.iso, *again.image, "directory_with_a_long_name_79/x"), "new");
}

TEST(Iso9660Save, AddedFileWithTheLastOrderNumberDoesNotOverwriteIt) {
  auto image = std::make_shared<MemoryCdimg>();
  cIso9660 iso;
  iso.Load(image);
  const std::string last(3 * 2048, 'z');
  ASSERT_NE(iso.AddFileFromMemory("f0", "first", 5, cIso9660::kNextOrder), nullptr);
  ASSERT_NE(iso.AddFileFromMemory("f1", last.data(), 3 * 2048, cIso9660::kNextOrder), nullptr);
  iso.Save();

  Reloaded loaded(image->bytes());
  // "a_new" takes the order number of "f1" (the highest extent read) and sorts before it in
  // the tree; the new directory moves the data up by fewer sectors than "f1" holds.
  ASSERT_NE(loaded.iso.AddFileFromMemory("a_new", "new", 3, cIso9660::kNextOrder), nullptr);
  ASSERT_NE(loaded.iso.AddFileFromMemory("d/x", "x", 1, cIso9660::kNextOrder), nullptr);
  loaded.iso.Save();
  Reloaded again(loaded.image->bytes());
  EXPECT_EQ(Content(again.iso, *again.image, "f1"), last);
  EXPECT_EQ(Content(again.iso, *again.image, "f0"), "first");
  EXPECT_EQ(Content(again.iso, *again.image, "a_new"), "new");
}

TEST(Iso9660Save, BootCatalogueAndPadding) {
  const struct {
    std::uint32_t size;
    std::uint8_t media;
    std::uint16_t count;
  } cases[] = {{2048, 0, 4}, {1474560, 2, 2880}};
  for (const auto& c : cases) {
    char path[] = "/tmp/iso9660_save_boot_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, c.size), 0);
    close(fd);
    auto image = std::make_shared<MemoryCdimg>();
    cIso9660 iso(cIso9660::kOptionPadding);
    iso.Load(image);
    ASSERT_NE(iso.AddFileFromMemory("a.txt", "a", 1, 0), nullptr);
    ASSERT_NE(iso.SetBootImage(path), nullptr);
    iso.Save();
    unlink(path);
    const Bytes& b = image->bytes();
    EXPECT_EQ(b[17 * 2048], 0);
    EXPECT_EQ(std::string(b.begin() + 17 * 2048 + 7, b.begin() + 17 * 2048 + 30), "EL TORITO SPECIFICATION");
    const std::size_t catalogue = std::size_t{Le32(b, 17 * 2048 + 71)} * 2048;
    EXPECT_EQ(catalogue, 20u * 2048);
    EXPECT_EQ(b[catalogue + 33], c.media) << c.size;
    EXPECT_EQ(b[catalogue + 38] | (b[catalogue + 39] << 8), c.count) << c.size;
    const std::uint32_t boot_extent = Le32(b, catalogue + 40);
    EXPECT_EQ(boot_extent, image->first_file_sector);  // a separate boot entry comes first
    const std::uint32_t end = boot_extent + SectorsOf(c.size) + 1;
    EXPECT_EQ(b.size(), (std::size_t{end} + 150) * 2048);
    EXPECT_EQ(Le32(b, 16 * 2048 + 80), end + 150);
    Reloaded back(b);
    EXPECT_EQ(Content(back.iso, *back.image, "a.txt"), "a");
    EXPECT_TRUE(back.image->flags & Cdimg::kFlagBoot);
    EXPECT_EQ(back.image->boot->extent, boot_extent);
  }
}

}  // namespace
}  // namespace iso9660
