#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "fake_locator.h"
#include "oxa/posix/file.h"

namespace oxa {
namespace {

using posix::File;

std::u16string Utf16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(temp.path.empty()); }

  std::string Path(const char* name) const { return temp.path + "/" + name; }

  void Write(const std::string& path, const std::string& text) const {
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
  }

  static off_t SizeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
  }

  test::TempFolder temp;
};

// Each disposition against a missing and an existing file: the result, whether the
// file then exists, and whether its contents survived.
TEST_F(FileTest, Dispositions) {
  const struct {
    std::uint32_t disposition;
    result_t missingResult;
    result_t existingResult;
    bool keepsContents;
  } cases[] = {
      {File::kCreateAlways, sOk, sOk, false},
      {File::kCreateNew, sOk, eAlreadyExists, true},
      {File::kOpenAlways, sOk, sOk, true},
      {File::kOpenExisting, eFileNotFound, sOk, true},
      {File::kTruncateExisting, eFileNotFound, sOk, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.disposition);
    const std::string missing = Path("missing");
    ::unlink(missing.c_str());
    File file;
    EXPECT_EQ(file.Open(Utf16(missing).c_str(), File::kRead | File::kWrite, c.disposition), c.missingResult);
    EXPECT_EQ(file.IsOpen(), Succeeded(c.missingResult));
    EXPECT_EQ(SizeOf(missing) >= 0, Succeeded(c.missingResult));

    const std::string existing = Path("existing");
    Write(existing, "hello");
    File other;
    EXPECT_EQ(other.Open(Utf16(existing).c_str(), File::kRead | File::kWrite, c.disposition), c.existingResult);
    EXPECT_EQ(SizeOf(existing), c.keepsContents ? 5 : 0);
  }
}

// Created files are private to the user whatever the umask.
TEST_F(FileTest, CreatedFilesArePrivate) {
  const mode_t old = ::umask(0);
  File file;
  const result_t r = file.Open(Utf16(Path("new")).c_str(), File::kWrite, File::kCreateNew);
  ::umask(old);
  ASSERT_EQ(r, sOk);
  struct stat st;
  ASSERT_EQ(::stat(Path("new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(FileTest, AccessAndArguments) {
  const std::string path = Path("data");
  Write(path, "abc");
  const std::u16string path16 = Utf16(path);
  char byte = 0;
  {
    File file;
    ASSERT_EQ(file.Open(path16.c_str(), 0x10001, File::kOpenExisting), sOk);
    EXPECT_EQ(::read(file.Descriptor(), &byte, 1), 1);
    EXPECT_EQ(::write(file.Descriptor(), "x", 1), -1);
    EXPECT_NE(::fcntl(file.Descriptor(), F_GETFD) & FD_CLOEXEC, 0);
  }
  {
    File file;
    ASSERT_EQ(file.Open(path16.c_str(), File::kWrite, File::kOpenExisting), sOk);
    EXPECT_EQ(::read(file.Descriptor(), &byte, 1), -1);
    EXPECT_EQ(::write(file.Descriptor(), "x", 1), 1);
  }
  File file;
  EXPECT_EQ(file.Open(static_cast<const char16_t*>(nullptr), File::kRead, File::kOpenExisting), eInvalidArgument);
  EXPECT_EQ(file.Open(path16.c_str(), 0, File::kOpenExisting), eInvalidArgument);
  EXPECT_EQ(file.Open(path16.c_str(), File::kRead, 0), eInvalidArgument);
  EXPECT_EQ(file.Open(path16.c_str(), File::kRead, 6), eInvalidArgument);
  EXPECT_FALSE(file.IsOpen());
}

// The descriptor goes with the object, and a second Open replaces the first descriptor.
TEST_F(FileTest, DescriptorIsClosed) {
  const std::u16string path16 = Utf16(Path("f"));
  int first = -1;
  {
    File file;
    ASSERT_EQ(file.Open(path16.c_str(), File::kRead, File::kOpenAlways), sOk);
    first = file.Descriptor();
    ASSERT_EQ(file.Open(path16.c_str(), File::kRead, File::kOpenAlways), sOk);
    EXPECT_EQ(::fcntl(first, F_GETFD), -1);
    first = file.Descriptor();
  }
  EXPECT_EQ(::fcntl(first, F_GETFD), -1);
}

}  // namespace
}  // namespace oxa
