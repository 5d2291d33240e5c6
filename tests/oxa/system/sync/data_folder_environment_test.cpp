#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "data_folder_environment.h"
#include "fake_locator.h"
#include "oxa/rtl/object.h"

namespace oxa {
namespace {

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = ::getenv(name)) m_old = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_old)
      ::setenv(m_name, m_old->c_str(), 1);
    else
      ::unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

std::u16string Utf16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class DataFolderEnvironmentTest : public ::testing::Test {
 protected:
  using EnvironmentObject = Object<services::DataFolderEnvironment, LocatorObjectFactory>;

  objptr_t<IEnvironment> Make(const char16_t* setting = nullptr) {
    EnvironmentObject* object = nullptr;
    EXPECT_EQ(EnvironmentObject::Create(&locator, &object, setting, u"app"), sOk);
    return objptr_t<IEnvironment>::adopt(object);
  }

  static std::u16string Expand(IEnvironment* environment, const char16_t* text, result_t* r) {
    string16_t out;
    *r = environment->ExpandEnvironmentVars(text, out);
    return std::u16string(out.data(), out.size());
  }

  test::TempFolder temp;
  test::FakeLocator locator;
};

// Where "%Data%" points: the setting first, then $XDG_DATA_HOME when absolute, then
// $HOME/.local/share; the folder is made (0700) by the expansion.
TEST_F(DataFolderEnvironmentTest, DataFolderSources) {
  const std::string setting = temp.path + "/given/data";
  const std::string xdg = temp.path + "/xdg";
  const std::string home = temp.path + "/home";
  const struct {
    const char* what;
    const char* xdgValue;
    bool useSetting;
    std::string expected;
  } cases[] = {
      {"setting", xdg.c_str(), true, setting},
      {"xdg", xdg.c_str(), false, xdg + "/app"},
      {"relative xdg ignored", "relative/xdg", false, home + "/.local/share/app"},
      {"no xdg", nullptr, false, home + "/.local/share/app"},
  };
  ScopedEnv homeEnv("HOME", home.c_str());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdgValue);
    const std::u16string setting16 = Utf16(setting);
    objptr_t<IEnvironment> environment = Make(c.useSetting ? setting16.c_str() : nullptr);
    result_t r = eFail;
    EXPECT_EQ(Expand(environment.get(), u"%Data%/x.db", &r), Utf16(c.expected + "/x.db"));
    EXPECT_EQ(r, sOk);
    struct stat st;
    ASSERT_EQ(::stat(c.expected.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
}

TEST_F(DataFolderEnvironmentTest, ExpansionResults) {
  const std::u16string data = Utf16(temp.path);
  objptr_t<IEnvironment> environment = Make(data.c_str());
  const struct {
    const char16_t* text;
    result_t result;
    std::u16string expected;
  } cases[] = {
      {u"plain text", sOk, u"plain text"},
      {u"", sOk, u""},
      {nullptr, sOk, u""},
      {u"%Data%", sOk, data},
      {u"a%Data%b%Data%", sOk, u"a" + data + u"b" + data},
      {u"%Home%", eNotFound, u""},
      {u"%%", eNotFound, u""},
      {u"%Data", eInvalidArgument, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.text ? std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) : "null"));
    result_t r = sOk;
    const std::u16string out = Expand(environment.get(), c.text, &r);
    EXPECT_EQ(r, c.result);
    if (Succeeded(c.result)) {
      EXPECT_EQ(out, c.expected);
    }
  }
}

TEST_F(DataFolderEnvironmentTest, NoFolderWithoutSettingOrHome) {
  ScopedEnv homeEnv("HOME", nullptr);
  ScopedEnv xdgEnv("XDG_DATA_HOME", nullptr);
  objptr_t<IEnvironment> environment = Make();
  result_t r = sOk;
  Expand(environment.get(), u"%Data%", &r);
  EXPECT_EQ(r, eNotFound);
}

TEST_F(DataFolderEnvironmentTest, FolderThatCannotBeMadeFails) {
  const std::string file = temp.path + "/file";
  ASSERT_EQ(::close(::open(file.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
  const std::u16string setting = Utf16(file + "/data");
  objptr_t<IEnvironment> environment = Make(setting.c_str());
  result_t r = sOk;
  Expand(environment.get(), u"%Data%", &r);
  EXPECT_EQ(r, ePathNotFound);  // ENOTDIR
}

}  // namespace
}  // namespace oxa
