// System information by kind: the fixed answers, the operating-system texts of each system
// kind (a Darwin record fed through the provider seam), record failures and the provider
// text service.
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "key_value_storage/os_info_provider.h"
#include "key_value_storage/system_information_impl.h"
#include "kv_fixture.h"
#include "system_services/isystem_provider_text.h"
#include <gtest/gtest.h>

namespace kv_test {
namespace {

using oxa::types::variant_t;
using system_services::ISystemInformation;

std::string Narrow(const variant_t& v) {
  const auto& s = v.get<oxa::string8_t>();
  return std::string(s.data(), s.size());
}
std::string Wide(const variant_t& v) {
  std::string out;
  for (char16_t c : v.get<oxa::string16_t>()) out.push_back(static_cast<char>(c));
  return out;
}

class FakeProvider : public sys_info::OsInfoProvider {
 public:
  sys_info::OsRecord GetOsRecord() override {
    if (destroyed)
      throw oxa::SystemException("sys_info", 115, oxa::eFail, u"Destroyed information provider is used");
    return os;
  }
  sys_info::ProcessorRecord GetProcessorRecord() override { return processor; }
  sys_info::OsRecord os;
  sys_info::ProcessorRecord processor;
  bool destroyed = false;
};

class Provider : public system_services::ISystemProviderText, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<system_services::ISystemProviderText>;
  oxa::result_t GetProviderText(oxa::string8_t& text) override {
    text = "Acme-cloud 7";
    return oxa::sOk;
  }
};

class SystemInformationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oxa::objptr_t<oxa::IObjectFactory> classFactory;
    ASSERT_EQ(oxa::sOk, system_services::GetObjectFactory(&locator, system_services::kClsidSystemInformationImpl,
                                                          classFactory.receive_typed()));
    ASSERT_EQ(oxa::sOk, classFactory->CreateInstance(&locator, 0, info.receive()));
  }
  void TearDown() override { sys_info::InstallProvider(nullptr); }

  FakeLocator locator;
  oxa::objptr_t<ISystemInformation> info;
};

TEST_F(SystemInformationTest, FixedAnswers) {
  struct Case {
    std::uint32_t kind;
    oxa::result_t result;
    std::uint32_t type;
  } cases[] = {
      {0, oxa::eNotImplemented, variant_t::vtEmpty},   {1, oxa::eNotImplemented, variant_t::vtString8},
      {3, oxa::eNotImplemented, variant_t::vtString8}, {4, oxa::eNotSupported, variant_t::vtEmpty},
      {5, oxa::eNotSupported, variant_t::vtEmpty},     {6, oxa::eNotImplemented, variant_t::vtString8},
      {7, oxa::eNotImplemented, variant_t::vtEmpty},   {17, oxa::eNotImplemented, variant_t::vtEmpty},
      {16, oxa::eNotImplemented, variant_t::vtString8},
  };
  for (const auto& c : cases) {
    variant_t value(oxa::string16_t(u"old"));
    EXPECT_EQ(c.result, info->GetInfo(c.kind, value)) << c.kind;
    EXPECT_EQ(c.type, value.type()) << c.kind;
  }
  variant_t two;
  ASSERT_EQ(oxa::sOk, info->GetInfo(8, two));
  EXPECT_EQ(2u, two.get<std::uint32_t>());
  EXPECT_EQ(oxa::eNotImplemented, info->GetMachineInfo());

  oxa::objptr_t<system_services::ISystemInformation2> second;
  ASSERT_EQ(oxa::sOk, info->QueryInterface(oxa::iid_of<system_services::ISystemInformation2>, second.receive()));
  EXPECT_EQ(oxa::sOk, second->GetInfo(8, two));
}

TEST_F(SystemInformationTest, HostNameAndThisSystem) {
  char name[257] = {};
  ASSERT_EQ(0, ::gethostname(name, 256));
  variant_t value;
  ASSERT_EQ(oxa::sOk, info->GetInfo(9, value));
  EXPECT_EQ(std::string(name), Wide(value));

  utsname names{};
  ASSERT_EQ(0, ::uname(&names));
  ASSERT_EQ(oxa::sOk, info->GetInfo(11, value));
  EXPECT_EQ("Linux", Wide(value));
  ASSERT_EQ(oxa::sOk, info->GetInfo(10, value));
  EXPECT_EQ("", Wide(value));
  ASSERT_EQ(oxa::sOk, info->GetInfo(12, value));
  // The release "6.1.0-18-amd64" gives "6.1.0".
  const std::string version = Wide(value);
  EXPECT_EQ(0u, std::string(names.release).find(version.substr(0, version.rfind('.')))) << version;
  EXPECT_EQ(2, std::count(version.begin(), version.end(), '.'));
  ASSERT_EQ(oxa::sOk, info->GetInfo(13, value));
  EXPECT_EQ(variant_t::vtString16, value.type());
  EXPECT_EQ("", Wide(value));
  ASSERT_EQ(oxa::sOk, info->GetInfo(15, value));
  std::uint32_t code = 99;
  ASSERT_EQ(oxa::sOk, sys_info::ParseArchitecture(names.machine, code));
  const char* const architectures[] = {"x86", "x64", "ia64", "unknown"};
  EXPECT_EQ(architectures[code], Wide(value));
}

TEST_F(SystemInformationTest, TextsOfEachSystemKind) {
  FakeProvider provider;
  sys_info::InstallProvider(&provider);
  struct Case {
    std::uint32_t kind;
    std::uint32_t architecture;
    oxa::result_t result;
    const char* vendor;
    const char* name;
    const char* version;
    const char* architectureText;
  } cases[] = {
      {sys_info::kDarwin, sys_info::kX64, oxa::sOk, "Apple", "Mac OS X", "10.8.5", "x64"},
      {sys_info::kLinux, sys_info::kX86, oxa::sOk, "", "Linux", "10.8.5", "x86"},
      {sys_info::kFreeBsd, sys_info::kIa64, oxa::sOk, "", "FreeBSD", "10.8.5", "ia64"},
      {sys_info::kOpenBsd, sys_info::kOtherArchitecture, oxa::sOk, "", "OpenBSD", "10.8.5", "unknown"},
      {sys_info::kOtherOs, sys_info::kX64, oxa::eUnexpected, "", "", "", ""},
  };
  for (const auto& c : cases) {
    provider.os = {c.kind, 10, 8, 5, c.architecture, 0};
    provider.processor = {c.architecture, 4, 0};
    variant_t value;
    EXPECT_EQ(c.result, info->GetInfo(10, value));
    EXPECT_EQ(c.vendor, Wide(value));
    EXPECT_EQ(c.result, info->GetInfo(11, value));
    EXPECT_EQ(c.name, Wide(value));
    EXPECT_EQ(c.result, info->GetInfo(12, value));
    EXPECT_EQ(c.version, Wide(value));
    EXPECT_EQ(c.result, info->GetInfo(14, value));
    EXPECT_EQ("", Wide(value));
    EXPECT_EQ(c.result, info->GetInfo(15, value));
    EXPECT_EQ(c.architectureText, Wide(value));
  }

  // A failed record gives its code and empty texts; a destroyed provider its exception's.
  provider.os = {sys_info::kDarwin, 10, 8, 5, sys_info::kX64, 0};
  provider.processor.error = oxa::eFail;
  variant_t value;
  EXPECT_EQ(oxa::eFail, info->GetInfo(11, value));
  EXPECT_EQ("", Wide(value));
  provider.processor.error = 0;
  provider.destroyed = true;
  EXPECT_EQ(oxa::eFail, info->GetInfo(10, value));
  EXPECT_EQ(variant_t::vtString16, value.type());
  EXPECT_EQ("", Wide(value));
}

TEST_F(SystemInformationTest, ProviderTextIsUpperCased) {
  oxa::AutoObject<Provider> provider;
  locator.servicesByClass[{0x851ccf83u, 0}] = &provider;
  variant_t value;
  ASSERT_EQ(oxa::sOk, info->GetInfo(16, value));
  EXPECT_EQ("ACME-CLOUD 7", Narrow(value));
  locator.servicesByClass.clear();
}

TEST(ArchitectureParserTest, MachineTexts) {
  struct Case {
    const char* machine;
    std::uint32_t code;
  } cases[] = {
      {"i386", 0},  {"i686", 0},   {"i86", 3},     {"AMD64", 1},   {"x64", 1},     {"intel64", 1}, {"EM64T", 1},
      {"x86_64", 1}, {"X86-64", 1}, {"IA64", 2},   {"itanium", 2}, {"aarch64", 3}, {"", 3},
  };
  for (const auto& c : cases) {
    std::uint32_t code = 99;
    EXPECT_EQ(oxa::sOk, sys_info::ParseArchitecture(c.machine, code)) << c.machine;
    EXPECT_EQ(c.code, code) << c.machine;
  }
  std::uint32_t code = 99;
  EXPECT_EQ(oxa::eInvalidArgument, sys_info::ParseArchitecture(nullptr, code));
  EXPECT_EQ(sys_info::kDarwin, sys_info::OsKindFromName("Darwin"));
  EXPECT_EQ(sys_info::kLinux, sys_info::OsKindFromName("LINUX"));
  EXPECT_EQ(sys_info::kOtherOs, sys_info::OsKindFromName("SunOS"));
}

}  // namespace
}  // namespace kv_test
