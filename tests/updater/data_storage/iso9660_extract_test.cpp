#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "iso9660.h"
#include "iso_image_builder.h"
#include "memory_cdimg.h"

namespace iso9660 {
namespace {

using testing::ImageBuilder;
using testing::MemoryCdimg;
using testing::Record;
using testing::Ucs2Be;

namespace fs = std::filesystem;

// A Joliet image: root 20 holds "a.txt" (3000 bytes at 22-23) and "dir" (21), which holds
// "b.bin" (5 bytes at 24). subdir_records replaces what "dir" holds.
std::vector<std::uint8_t> BuildImage(std::vector<Record> subdir_records = {Record{Ucs2Be("b.bin"), 24, 5}}) {
  ImageBuilder b(25);
  const std::uint32_t sub = b.Directory(21, 20, subdir_records);
  const std::uint32_t root =
      b.Directory(20, 20, {Record{Ucs2Be("a.txt"), 22, 3000}, Record{Ucs2Be("dir"), 21, sub, true}});
  b.Descriptor(16, 2, 20, root);
  b.Terminator(17);
  for (int i = 0; i < 3000; ++i) b.Sector(22)[i] = static_cast<std::uint8_t>(i % 251);
  std::memcpy(b.Sector(23) + 3000 - 2048, "\xFF\xFF", 2);  // a byte past the file's end
  std::memcpy(b.Sector(24), "hello", 5);
  return b.bytes();
}

std::string ReadFile(const fs::path& path) {
  fs::permissions(path, fs::perms::owner_read, fs::perm_options::add);
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Iso9660Extract : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("iso9660_extract_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
  cIso9660 iso;
};

TEST_F(Iso9660Extract, FileKeepsItsSizeAndOverwriteRules) {
  iso.Load(std::make_shared<MemoryCdimg>(BuildImage()));
  const fs::path target = dir / "out" / "a.txt";
  iso.ExtractFile(target.c_str(), "a.txt", false);
  const std::string content = ReadFile(target);
  ASSERT_EQ(content.size(), 3000u);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(static_cast<std::uint8_t>(content[i]), i % 251) << i;
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  EXPECT_THROW(iso.ExtractFile(target.c_str(), "a.txt", false), IOException);  // exists
  iso.ExtractFile(target.c_str(), "dir/b.bin", true);
  EXPECT_EQ(ReadFile(target), "hello");
  EXPECT_THROW(iso.ExtractFile(target.c_str(), "missing", true), NotFoundException);
  EXPECT_THROW(iso.ExtractFile((dir / "no" / "such").c_str(), "a.txt", true), IOException);
}

TEST_F(Iso9660Extract, DirectoryTree) {
  iso.Load(std::make_shared<MemoryCdimg>(BuildImage()));
  iso.ExtractDirectory((dir / "out").c_str(), "", false);
  EXPECT_EQ(ReadFile(dir / "out" / "dir" / "b.bin"), "hello");
  EXPECT_EQ(fs::file_size(dir / "out" / "a.txt"), 3000u);
  EXPECT_THROW(iso.ExtractDirectory((dir / "out").c_str(), "a.txt", true), NotFoundException);
  EXPECT_THROW(iso.ExtractDirectory((dir / "out").c_str(), "missing", true), NotFoundException);
}

// Names read from an image never lead the extraction out of its destination.
TEST_F(Iso9660Extract, NamesThatClimbOutAreRefused) {
  for (const char* name : {"..", ".", "x/../../escaped"}) {
    cIso9660 model;
    model.Load(std::make_shared<MemoryCdimg>(BuildImage({Record{Ucs2Be(name), 24, 5}})));
    EXPECT_THROW(model.ExtractDirectory((dir / "out").c_str(), "dir", true), InvalidFileFormatException) << name;
  }
  EXPECT_FALSE(fs::exists(dir / "escaped"));
  EXPECT_TRUE(fs::is_empty(dir / "out"));
}

}  // namespace
}  // namespace iso9660
