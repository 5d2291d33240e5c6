// XML storage files: new files are private (0600), a flush replaces the file durably and
// never leaves it truncated when the write fails, and what the storage writes is XML that
// another parser (python3's xml.etree) reads with the same values.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "oxa/posix/durable_file.h"
#include "oxa/ixml_storage_settings.h"
#include "xml_test_support.h"

namespace {

using oxa::objptr_t;
using oxa::types::variant_t;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& content, mode_t mode) {
  std::ofstream(path, std::ios::binary) << content;
  ::chmod(path.c_str(), mode);
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  return names;
}

oxa::string16_t Path16(const std::string& path) {
  oxa::string16_t out;
  for (char c : path) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return out;
}

// Caps the size of files this process writes while it lives; writes beyond it fail
// (SIGXFSZ ignored) instead of ending the process.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit cap = saved_;
    cap.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &cap);
  }
  ~FileSizeCap() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  sighandler_t previous_;
};

class XmlFileTest : public oxa_test::XmlFixture {
 protected:
  void SetUp() override {
    XmlFixture::SetUp();
    char pattern[] = "/tmp/xml_file_test_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    path = folder + "/settings.xml";
  }
  void TearDown() override {
    for (const std::string& n : Entries(folder)) ::unlink((folder + "/" + n).c_str());
    ::rmdir(folder.c_str());
  }
  objptr_t<oxa::IStorage> Open(std::uint32_t flags = 0, oxa::result_t expected = 0) {
    const oxa::string16_t p = Path16(path);
    objptr_t<oxa::IStorage> tree;
    EXPECT_EQ(factory->CreateXmlStorageFromFile(&p, flags, tree.receive_typed()), expected);
    return tree;
  }

  std::string folder;
  std::string path;
};

TEST_F(XmlFileTest, NewFileIsPrivateAndWrittenOnRelease) {
  {
    auto tree = Open();
    variant_t v(std::uint32_t(1));
    ASSERT_EQ(tree->SetValue("a", &v, nullptr), 0);
  }
  EXPECT_EQ(ReadFile(path), "<root a=\"1\" />\n");
  EXPECT_EQ(ModeOf(path), 0600u);
  EXPECT_EQ(Entries(folder).size(), 1u) << "no temporary file stays behind";

  // A file that another program made readable by others becomes private when rewritten.
  WriteFile(path, "<doc />", 0644);
  auto tree = Open();
  variant_t v(std::uint32_t(2));
  ASSERT_EQ(tree->SetValue("b", &v, nullptr), 0);
  ASSERT_EQ(tree->Flush(), 0);
  EXPECT_EQ(ReadFile(path), "<doc b=\"2\" />\n");
  EXPECT_EQ(ModeOf(path), 0600u);
}

TEST_F(XmlFileTest, ReadOnlyAndBrokenFiles) {
  Open(1, oxa::eFail);  // missing and read-only: nothing to read
  WriteFile(path, "<doc><open></doc>", 0600);
  Open(0, oxa::eMediaError);
  WriteFile(path, "<doc v=\"1\"/>", 0600);
  {
    auto tree = Open(1);
    variant_t v(std::uint32_t(2));
    ASSERT_EQ(tree->SetValue("v", &v, nullptr), 0);
    EXPECT_EQ(tree->Flush(), 0);
  }
  EXPECT_EQ(ReadFile(path), "<doc v=\"1\"/>") << "read-only trees never write";
}

TEST_F(XmlFileTest, FailedWriteLeavesTheFileWhole) {
  const std::string original = "<doc a=\"1\" />\n";
  WriteFile(path, original, 0600);
  auto tree = Open();
  variant_t big(oxa::string16_t(std::u16string(4000, u'x').c_str()));
  ASSERT_EQ(tree->SetValue("big", &big, nullptr), 0);
  {
    FileSizeCap cap(1024);
    EXPECT_LT(tree->Flush(), 0);
  }
  EXPECT_EQ(ReadFile(path), original) << "the target is never truncated";
  EXPECT_EQ(Entries(folder).size(), 1u) << "the temporary file is removed";

  // The tree is still modified: the next flush writes it.
  ASSERT_EQ(tree->Flush(), 0);
  EXPECT_GT(ReadFile(path).size(), 4000u);
}

TEST_F(XmlFileTest, FailedFlushOnReleaseIsTracedAndKeepsTheFile) {
  const std::string original = "<doc />";
  WriteFile(path, original, 0600);
  {
    auto tree = Open();
    variant_t big(oxa::string16_t(std::u16string(4000, u'y').c_str()));
    ASSERT_EQ(tree->SetValue("big", &big, nullptr), 0);
    FileSizeCap cap(1024);
    tree = nullptr;
  }
  EXPECT_EQ(ReadFile(path), original);
  const auto lines = tracer.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Flush on release failed"), std::string::npos) << lines[0];
}

TEST_F(XmlFileTest, DurableReplaceReportsAMissingFolder) {
  const std::string nowhere = folder + "/missing/file.xml";
  EXPECT_EQ(oxa::posix::ReplaceFileDurably(nowhere.c_str(), "x", 1), oxa::eFileNotFound);
  EXPECT_EQ(oxa::posix::ReplaceFileDurably(static_cast<const char*>(nullptr), "x", 1), oxa::eInvalidArgument);
  ASSERT_EQ(oxa::posix::ReplaceFileDurably(path.c_str(), "abc", 3), 0);
  EXPECT_EQ(ReadFile(path), "abc");
  EXPECT_EQ(ModeOf(path), 0600u);
}

// What the storage writes is read by another XML parser with the same values.
TEST_F(XmlFileTest, WrittenFileParsesWithPythonXmlEtree) {
  if (std::system("python3 -c 'import xml.etree.ElementTree' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  const oxa::string16_t tricky(u"q\"a'l<g>&n\nt\tr\r\u00e9\U0001F600 end");
  {
    auto tree = Open();
    variant_t text(tricky);
    ASSERT_EQ(tree->SetValue("attr", &text, nullptr), 0);
    objptr_t<oxa::IStorage> child;
    ASSERT_EQ(tree->CreateNode("0001", child.receive_typed()), 0);
    ASSERT_EQ(child->SetValue("", &text, nullptr), 0);
    objptr_t<oxa::IXmlStorageSettings> settings;
    ASSERT_EQ(tree->QueryInterface(oxa::iid_of<oxa::IXmlStorageSettings>, settings.receive()), 0);
    settings->SetSettings(oxa::kXmlStorageCDataText);
    objptr_t<oxa::IStorage> cdata;
    ASSERT_EQ(tree->CreateNode("c", cdata.receive_typed()), 0);
    variant_t less(oxa::string16_t(u"a<b&c"));
    ASSERT_EQ(cdata->SetValue("", &less, nullptr), 0);
  }
  const std::string out = folder + "/python.txt";
  const std::string script = folder + "/read.py";
  // The printer puts a CDATA section on a line of its own: other parsers see the
  // indentation around it, so its text is compared stripped.
  WriteFile(script,
            "import sys, xml.etree.ElementTree as E\n"
            "r = E.parse(sys.argv[1]).getroot()\n"
            "with open(sys.argv[2], 'w', encoding='utf-8', newline='') as f:\n"
            "    f.write('|'.join([r.tag, r.get('attr'), r.find('item_0001').text, r.find('c').text.strip()]))\n",
            0600);
  const std::string command = "python3 '" + script + "' '" + path + "' '" + out + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(path);
  const std::string seen = ReadFile(out);
  const std::string expected = std::string("root|") + "q\"a'l<g>&n\nt\tr\r\xc3\xa9\xf0\x9f\x98\x80 end|" +
                               "q\"a'l<g>&n\nt\tr\r\xc3\xa9\xf0\x9f\x98\x80 end|a<b&c";
  EXPECT_EQ(seen, expected) << ReadFile(path);
}

}  // namespace
