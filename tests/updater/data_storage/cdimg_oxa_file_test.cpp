#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "cdimg_oxa_file.h"
#include "iso9660.h"
#include "oxa/rtl/exception.h"

namespace storage {
namespace {

// A private folder for the test's files, removed with its content at the end.
class CdimgOxaFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/cdimg_oxa_file_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  static oxa::string16_t U16(const std::string& text) { return oxa::string16_t(std::u16string(text.begin(), text.end()).c_str()); }

  static std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

  // The code of the result-code exception that body raises; 0 when it raises none.
  template <class Body>
  static oxa::result_t CodeOf(Body body) {
    try {
      body();
    } catch (const oxa::ResultCodeException& e) {
      return e.Code();
    }
    return 0;
  }

  std::string folder_;
};

TEST_F(CdimgOxaFileTest, OpenModes) {
  const std::string existing = Path("existing");
  struct Case {
    const char* name;
    std::uint16_t access;
    bool create;
    std::string initial;   // "-" for no file
    oxa::result_t code;
    std::string after;     // "-" for no file
  };
  const Case cases[] = {
      {"bad access mode opens nothing", 2, true, "-", oxa::eInvalidArgument, "-"},
      {"read of a missing file creates it empty", 0, false, "-", 0, ""},
      {"read leaves the content", 0, false, "abc", 0, "abc"},
      {"read-write without create leaves the content", 1, false, "abc", 0, "abc"},
      {"create truncates", 1, true, "abc", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(existing.c_str());
    if (c.initial != "-") Put(existing, c.initial);
    CdimgOxaFile file;
    EXPECT_EQ(CodeOf([&] { file.Open(U16(existing), c.access, c.create, false); }), c.code);
    struct stat st {};
    const bool exists = ::stat(existing.c_str(), &st) == 0;
    EXPECT_EQ(exists, c.after != "-");
    if (exists) {
      EXPECT_EQ(Content(existing), c.after);
    }
  }
}

TEST_F(CdimgOxaFileTest, NewFileIsPrivateToTheUser) {
  const std::string path = Path("image.iso");
  CdimgOxaFile file;
  file.Open(U16(path), CdimgOxaFile::kAccessReadWrite, true, false);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CdimgOxaFileTest, NonAsciiPathIsUtf8OnDisk) {
  const std::u16string folder(folder_.begin(), folder_.end());
  CdimgOxaFile file;
  file.Open(oxa::string16_t((folder + u"/\u00e9t\u00e9-\U0001F600.iso").c_str()), CdimgOxaFile::kAccessReadWrite, true,
            false);
  EXPECT_EQ(file.WriteAt(0, "x", 1), 1u);
  EXPECT_EQ(Content(Path("\xc3\xa9t\xc3\xa9-\xf0\x9f\x98\x80.iso")), "x");
}

TEST_F(CdimgOxaFileTest, OpenFailureCarriesTheMappedCode) {
  CdimgOxaFile file;
  try {
    file.Open(U16(Path("missing/image.iso")), CdimgOxaFile::kAccessRead, false, false);
    FAIL() << "no exception";
  } catch (const oxa::SystemException& e) {
    EXPECT_EQ(e.Code(), oxa::MakeResult(0x80010102u));
    EXPECT_EQ(std::u16string(e.StoredText().c_str()), u"Failed to open file");
  }
}

TEST_F(CdimgOxaFileTest, PositionedReadsAndWrites) {
  const std::string path = Path("image.iso");
  CdimgOxaFile file;
  file.Open(U16(path), CdimgOxaFile::kAccessReadWrite, true, false);
  EXPECT_EQ(file.WriteAt(4, "world", 5), 5u);
  EXPECT_EQ(file.WriteAt(0, "hey ", 4), 4u);
  EXPECT_EQ(file.GetFileSize(), 9u);
  char buffer[16] = {};
  EXPECT_EQ(file.ReadAt(2, buffer, sizeof buffer), 7u);  // short read at the end is no error
  EXPECT_EQ(std::string(buffer, 7), "y world");
  EXPECT_EQ(file.ReadAt(100, buffer, 4), 0u);
  file.SetFileSize(3);
  EXPECT_EQ(file.GetFileSize(), 3u);
  file.SyncFile();
  EXPECT_EQ(Content(path), "hey");
}

TEST_F(CdimgOxaFileTest, WritesToAReadOnlyFileFail) {
  const std::string path = Path("image.iso");
  Put(path, "abc");
  CdimgOxaFile file;
  file.Open(U16(path), CdimgOxaFile::kAccessRead, false, false);
  EXPECT_EQ(CodeOf([&] { file.WriteAt(0, "x", 1); }), oxa::MakeResult(0x80010101u));  // EBADF
  EXPECT_LT(CodeOf([&] { file.SetFileSize(0); }), 0);
  EXPECT_EQ(Content(path), "abc");
}

// The image code saves through the file and reads the image back from disk.
TEST_F(CdimgOxaFileTest, ImageRoundTripOnDisk) {
  const std::string path = Path("image.iso");
  {
    auto file = std::make_shared<CdimgOxaFile>();
    file->Open(U16(path), CdimgOxaFile::kAccessReadWrite, true, false);
    iso9660::cIso9660 iso;
    iso.Load(file);
    ASSERT_NE(iso.AddFileFromMemory("dir/readme.txt", "hello", 5, iso9660::cIso9660::kNextOrder), nullptr);
    iso.Save();
  }
  auto file = std::make_shared<CdimgOxaFile>();
  file->Open(U16(path), CdimgOxaFile::kAccessRead, false, false);
  iso9660::cIso9660 iso;
  iso.Load(file);
  std::uint32_t size = 0, offset = 0;
  iso.GetFileLocation("dir/readme.txt", &size, &offset);
  ASSERT_EQ(size, 5u);
  char buffer[5];
  ASSERT_EQ(file->ReadAt(offset, buffer, 5), 5u);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  EXPECT_EQ(file->GetFileSize() % 2048, 0u);
}

}  // namespace
}  // namespace storage
