#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "iso9660.h"
#include "iso_listing.h"
#include "memory_cdimg.h"
#include "oxa/memory_io.h"

namespace iso9660 {
namespace {

using testing::MemoryCdimg;

// A model over a new, empty image.
class Iso9660Tree : public ::testing::Test {
 protected:
  void SetUp() override {
    image = std::make_shared<MemoryCdimg>();
    iso.Load(image);
  }

  std::vector<std::string> Names(const char* path, bool directories) {
    return testing::ListNames(iso, path, directories);
  }

  std::shared_ptr<MemoryCdimg> image;
  cIso9660 iso;
};

TEST_F(Iso9660Tree, AddingMakesDirectoriesAndRefusesDuplicates) {
  const char data[] = "hello";
  Direc* file = iso.AddFileFromMemory("a/b/c.txt", data, 5, cIso9660::kNextOrder);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->name, "c.txt");
  EXPECT_EQ(file->size, 5u);
  EXPECT_EQ(std::string(file->data.begin(), file->data.end()), "hello");
  EXPECT_TRUE(iso.IsDirectory("a"));
  EXPECT_TRUE(iso.IsDirectory("a/b"));
  EXPECT_FALSE(iso.IsDirectory("a/b/c.txt"));
  EXPECT_TRUE(iso.Exists(""));
  EXPECT_TRUE(iso.IsDirectory(""));

  EXPECT_EQ(iso.AddFileFromMemory("/a/b/c.txt", "x", 1, 3), nullptr);
  EXPECT_EQ(iso.AddDirectory("a/b"), nullptr);
  EXPECT_EQ(file->size, 5u);
  EXPECT_EQ(iso.CountFiles(nullptr), 1u);

  Direc* dir = iso.AddDirectory("/d");
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(dir->mode, 0x41C0u);
}

TEST_F(Iso9660Tree, OrderNumbers) {
  iso.m_nextOrder = 10;
  EXPECT_EQ(iso.AddFileFromMemory("x", "", 0, cIso9660::kNextOrder)->order, 10u);
  EXPECT_EQ(iso.AddFileFromMemory("y", "", 0, 42)->order, 42u);
  EXPECT_EQ(iso.AddDirectory("z")->order, 11u);
  EXPECT_EQ(iso.m_nextOrder, 12u);
}

TEST_F(Iso9660Tree, ChildrenStayInNameOrderAndListingCutsNames) {
  for (const char* name : {"b.txt", "B", "a", "abcdef", "b"}) ASSERT_NE(iso.AddFileFromMemory(name, "", 0, 0), nullptr);
  ASSERT_NE(iso.AddDirectory("sub"), nullptr);
  EXPECT_EQ(Names("", false), (std::vector<std::string>{"B", "a", "abcdef", "b", "b.txt"}));
  EXPECT_EQ(Names("", true), (std::vector<std::string>{"sub"}));
  EXPECT_TRUE(Names("sub", false).empty());

  char small[4];
  std::uint32_t size = 0;
  auto* handle = iso.FindFirst("", false, small, sizeof small, &size);
  ASSERT_NE(handle, nullptr);
  ASSERT_TRUE(iso.FindNext(handle, small, sizeof small, &size));
  ASSERT_TRUE(iso.FindNext(handle, small, sizeof small, &size));
  EXPECT_STREQ(small, "abc");
  EXPECT_FALSE(iso.FindNext(handle, nullptr, 0, &size));
  iso.FindClose(handle);
  EXPECT_FALSE(iso.FindNext(nullptr, small, sizeof small, &size));
  EXPECT_EQ(iso.FindFirst("b.txt", false, small, sizeof small, &size), nullptr);
  EXPECT_EQ(iso.FindFirst("missing", false, small, sizeof small, &size), nullptr);
}

TEST_F(Iso9660Tree, Remove) {
  iso.AddFileFromMemory("a/b/c.txt", "x", 1, 0);
  iso.AddFileFromMemory("a/d.txt", "x", 1, 0);
  iso.Remove("a/b");
  EXPECT_FALSE(iso.Exists("a/b/c.txt"));
  EXPECT_FALSE(iso.Exists("a/b"));
  EXPECT_TRUE(iso.Exists("a/d.txt"));
  EXPECT_THROW(iso.Remove("a/b"), NotFoundException);
  EXPECT_THROW(iso.Remove(""), NotFoundException);
  EXPECT_TRUE(iso.IsDirectory(""));
}

TEST_F(Iso9660Tree, CountFiles) {
  const std::vector<char> data(2049);
  const std::uint32_t sizes[] = {0, 1, 2048, 2049};
  for (std::uint32_t i = 0; i < 4; ++i) {
    const std::string path = "dir/f" + std::to_string(i);
    ASSERT_NE(iso.AddFileFromMemory(path.c_str(), data.data(), sizes[i], 0), nullptr);
  }
  std::uint32_t sectors = 0;
  EXPECT_EQ(iso.CountFiles(&sectors), 4u);
  EXPECT_EQ(sectors, 4u);
}

TEST_F(Iso9660Tree, VolumeId) {
  iso.SetVolumeId("Backup Disk 2012-03A");
  EXPECT_EQ(image->primary.volume_id, "backup disk 2012-03a");
  EXPECT_EQ(image->joliet.volume_id, "Backup Disk 2012");
  // Bytes above 127 stand for U+0080 to U+00FF in the Joliet identifier.
  iso.SetVolumeId("\xE9t\xE9");
  EXPECT_EQ(image->joliet.volume_id, "\xC3\xA9t\xC3\xA9");
}

TEST_F(Iso9660Tree, FilesFromSourceAndDisk) {
  oxa::objptr_t<oxa::IIO> io;
  const char content[] = "0123456789";
  ASSERT_EQ(oxa::memory_io::CreateMemoryIOStorageReadOnly(nullptr, content, 10, io.receive_typed()), 0);
  Direc* entry = iso.AddFileFromSource("s/io.bin", io.get(), cIso9660::kNextOrder);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->size, 10u);
  EXPECT_EQ(entry->source.get(), io.get());
  EXPECT_EQ(iso.AddFileFromSource("s/null.bin", nullptr, 0), nullptr);

  char path[] = "/tmp/iso9660_tree_test_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "abc", 3), 3);
  close(fd);
  Direc* disk = iso.AddFileFromPath("d/disk.bin", path);
  ASSERT_NE(disk, nullptr);
  EXPECT_EQ(disk->size, 3u);
  EXPECT_EQ(disk->source_path, path);
  Direc* boot = iso.SetBootImage(path);
  ASSERT_NE(boot, nullptr);
  EXPECT_EQ(image->boot.get(), boot);
  EXPECT_TRUE(image->flags & Cdimg::kFlagBoot);
  unlink(path);
  EXPECT_THROW(iso.AddFileFromPath("d/gone.bin", path), IOException);
  EXPECT_FALSE(iso.Exists("d/gone.bin"));
  EXPECT_EQ(iso.SetBootImage(path), nullptr);
}

}  // namespace
}  // namespace iso9660
