#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <set>
#include <string>

#include "oxa/filesystem/filesystem.h"
#include "oxa/posix/directory_iterator.h"
#include "oxa/posix/durable_file.h"
#include "oxa/posix/file.h"
#include "oxa/posix/filesystem.h"
#include "oxa/rtl/datetime.h"
#include "trace_file_fixtures.h"

namespace oxa {
namespace {

using test::Str16;
using test::Utf16;

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(temp.path.empty()); }
  std::string Path(const std::string& name) const { return temp.File(name); }
  void MakeFile(const std::string& name, const std::string& bytes = "x") const {
    test::WriteFile(Path(name), bytes);
  }
  void MakeDir(const std::string& name) const { ASSERT_EQ(::mkdir(Path(name).c_str(), 0700), 0); }
  void MakeLink(const std::string& target, const std::string& name) const {
    ASSERT_EQ(::symlink(target.c_str(), Path(name).c_str()), 0);
  }
  static bool IsDir(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  test::TempFolder temp;
};

// What the directory path creation answers for each kind of thing found at the path, and
// whether a directory stands there afterwards.
TEST_F(FileSystemTest, CreateDirectoryPathByWhatExists) {
  MakeDir("dir");
  MakeFile("file");
  MakeLink(Path("dir"), "link_to_dir");
  MakeLink(Path("file"), "link_to_file");
  MakeLink(Path("nowhere"), "dangling");
  const struct {
    std::string name;
    result_t result;
    bool directoryAfter;
  } cases[] = {
      {"dir", sOk, true},
      {"dir/", sOk, true},
      {"new", sOk, true},
      {"new2/a/b/c", sOk, true},
      {"new3/a/b/", sOk, true},
      {"file", eInvalidPathName, false},
      {"file/below", eInvalidPathName, false},
      {"link_to_file", eInvalidPathName, false},
      {"dangling", eInvalidPathName, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(filesystem::CreateDirectoryPath(Str16(Path(c.name))), c.result);
    EXPECT_EQ(IsDir(Path(c.name)), c.directoryAfter);
  }
  // A link to a directory is accepted as it is.
  EXPECT_EQ(filesystem::CreateDirectoryPath(Str16(Path("link_to_dir"))), sOk);
  EXPECT_EQ(filesystem::CreateDirectoryPath(Str16(Path("link_to_dir/sub"))), sOk);
  EXPECT_TRUE(IsDir(Path("dir/sub")));
}

// A relative path is taken from the current directory: a/b/c where only a exists.
TEST_F(FileSystemTest, CreateDirectoryPathRelative) {
  MakeDir("a");
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof(previous)), nullptr);
  ASSERT_EQ(::chdir(temp.path.c_str()), 0);
  const result_t r = filesystem::CreateDirectoryPath(Str16("a/b/c"));
  ASSERT_EQ(::chdir(previous), 0);
  EXPECT_EQ(r, sOk);
  EXPECT_TRUE(IsDir(Path("a/b")));
  EXPECT_TRUE(IsDir(Path("a/b/c")));
}

TEST_F(FileSystemTest, CreateDirectoryPathInReadOnlyParent) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  MakeDir("locked");
  ASSERT_EQ(::chmod(Path("locked").c_str(), 0500), 0);
  EXPECT_EQ(filesystem::CreateDirectoryPath(Str16(Path("locked/a/b"))), eAccessDenied);
}

// Sizes, times (seconds since 1970 become 100-ns units since 1601) and the mode; a
// symbolic link is described itself.
TEST_F(FileSystemTest, GetFileInfo) {
  MakeFile("data", "12345");
  const timeval times[2] = {{1000000000, 0}, {1400000000, 999999}};
  ASSERT_EQ(::utimes(Path("data").c_str(), times), 0);
  ASSERT_EQ(::chmod(Path("data").c_str(), 0640), 0);
  filesystem::FileInfo info;
  ASSERT_EQ(filesystem::GetFileInfo(Str16(Path("data")), info), sOk);
  EXPECT_EQ(info.size, 5u);
  EXPECT_EQ(info.lastAccessTime, 1000000000LL * 10000000 + datetime::kEpochDifference);
  EXPECT_EQ(info.lastWriteTime, 1400000000LL * 10000000 + datetime::kEpochDifference);
  EXPECT_EQ(info.mode, static_cast<std::uint32_t>(S_IFREG | 0640));

  const std::string target = Path("data");
  MakeLink(target, "link");
  ASSERT_EQ(filesystem::GetFileInfo(Str16(Path("link")), info), sOk);
  EXPECT_TRUE(S_ISLNK(info.mode));
  EXPECT_EQ(info.size, target.size());

  filesystem::FileInfo untouched;
  untouched.size = 77;
  EXPECT_EQ(filesystem::GetFileInfo(Str16(Path("missing")), untouched), eFileNotFound);
  EXPECT_EQ(untouched.size, 77u);
}

TEST_F(FileSystemTest, DirectoryIterator) {
  MakeFile("one");
  MakeFile("two");
  MakeDir("three");
  posix::DirectoryIterator it;
  ASSERT_EQ(it.Open(Str16(temp.path)), sOk);
  EXPECT_EQ(it.Path(), temp.path + "/");
  std::set<std::string> names{it.Name()};
  result_t r;
  while ((r = it.ReadNext()) == sOk) names.insert(it.Name());
  EXPECT_EQ(r, sFalse);
  EXPECT_EQ(names, (std::set<std::string>{".", "..", "one", "two", "three"}));

  posix::DirectoryIterator slash;
  ASSERT_EQ(slash.Open(Str16(temp.path + "/")), sOk);
  EXPECT_EQ(slash.Path(), temp.path + "/");

  posix::DirectoryIterator missing;
  EXPECT_EQ(missing.Open(Str16(Path("missing"))), eFileNotFound);
  EXPECT_EQ(missing.ReadNext(), eInvalidHandle);
  posix::DirectoryIterator notDir;
  EXPECT_EQ(notDir.Open(Str16(Path("one"))), ePathNotFound);
}

// An empty path enumerates the current directory.
TEST_F(FileSystemTest, DirectoryIteratorOnEmptyPath) {
  MakeFile("marker");
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof(previous)), nullptr);
  ASSERT_EQ(::chdir(temp.path.c_str()), 0);
  posix::DirectoryIterator it;
  const result_t opened = it.Open(Str16(""));
  bool found = false;
  if (opened == sOk) {
    do found = found || std::string(it.Name()) == "marker";
    while (it.ReadNext() == sOk);
  }
  ASSERT_EQ(::chdir(previous), 0);
  EXPECT_EQ(opened, sOk);
  EXPECT_EQ(it.Path(), "./");
  EXPECT_TRUE(found);
}

// Names that are not UTF-8 are refused by the conversion; UTF-8 names, also outside the
// basic plane, come back as the same code points.
TEST_F(FileSystemTest, NameConversion) {
  string16_t out;
  EXPECT_EQ(posix::filesystem::FromUtf8Name("\xff\xfe", out), eInvalidArgument);
  ASSERT_EQ(posix::filesystem::FromUtf8Name("a\xc3\xa9\xf0\x9f\x98\x80", out), sOk);
  EXPECT_EQ(std::u16string(out.c_str()), u"a\u00e9\U0001F600");

  std::string utf8;
  ASSERT_EQ(posix::filesystem::ToUtf8Path(u"a\u00e9\U0001F600", utf8), sOk);
  EXPECT_EQ(utf8, "a\xc3\xa9\xf0\x9f\x98\x80");
  EXPECT_EQ(posix::filesystem::ToUtf8Path(nullptr, utf8), eInvalidArgument);
}

TEST_F(FileSystemTest, RemoveStatAndMkdir) {
  MakeFile("gone");
  EXPECT_EQ(filesystem::RemoveFile(Str16(Path("gone"))), sOk);
  EXPECT_EQ(filesystem::RemoveFile(Str16(Path("gone"))), eFileNotFound);

  struct stat st;
  EXPECT_EQ(posix::filesystem::GetStat(Str16(Path("gone")), &st), eFileNotFound);
  EXPECT_EQ(posix::filesystem::CreateDirectory(Str16(Path("d"))), sOk);
  EXPECT_EQ(posix::filesystem::CreateDirectory(Str16(Path("d"))), eAlreadyExists);
  EXPECT_EQ(posix::filesystem::CreateDirectory(Str16(Path("x/y"))), eFileNotFound);
  EXPECT_EQ(posix::filesystem::GetStat(Str16(Path("d")), &st), sOk);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(FileSystemTest, SyncFileToDevice) {
  posix::File file;
  ASSERT_EQ(file.Open(Utf16(Path("synced")).c_str(), posix::File::kWrite, posix::File::kCreateNew), sOk);
  EXPECT_EQ(posix::SyncFileToDevice(file.Descriptor()), sOk);
  EXPECT_EQ(posix::SyncFileToDevice(-1), eInvalidHandle);
}

}  // namespace
}  // namespace oxa
