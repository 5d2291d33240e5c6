// Host resolution through the system resolver: numeric hosts, repeated addresses dropped
// (also against texts already in the list), failures and the object's faces and traces.
#include <string>
#include <vector>

#include "key_value_storage/host_resolver.h"
#include "kv_fixture.h"
#include <gtest/gtest.h>

namespace kv_test {
namespace {

using dns_client::address_list_t;

std::vector<std::string> Texts(const address_list_t& list) {
  std::vector<std::string> out;
  for (const auto& s : list) out.emplace_back(s.data(), s.size());
  return out;
}

class HostResolverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oxa::objptr_t<oxa::IObjectFactory> classFactory;
    ASSERT_EQ(oxa::sOk,
              dns_client::GetObjectFactory(&locator, dns_client::kClsidHostResolver, classFactory.receive_typed()));
    ASSERT_EQ(oxa::sOk, classFactory->CreateInstance(&locator, oxa::iid_of<dns_client::IHostResolver3>,
                                                     resolver.receive()));
  }
  FakeLocator locator;
  oxa::objptr_t<dns_client::IHostResolver3> resolver;
};

TEST_F(HostResolverTest, NumericHostComesBackOnceThroughEveryOperation) {
  // getaddrinfo gives one entry per matching socket type; stream over TCP asks for one.
  address_list_t list;
  ASSERT_EQ(oxa::sOk, resolver->Resolve(oxa::string8_t("10.0.0.1"), list));
  EXPECT_EQ(std::vector<std::string>{"10.0.0.1"}, Texts(list));
  ASSERT_EQ(oxa::sOk, resolver->Resolve(oxa::string8_t("10.0.0.1"), list, 1));
  ASSERT_EQ(oxa::sOk, resolver->Resolve(oxa::string8_t("::1"), 7u, list));
  EXPECT_EQ((std::vector<std::string>{"10.0.0.1", "::1"}), Texts(list));
  EXPECT_EQ(1, Count(locator.tracer, "dnsclnt\t+++ Resolved address is: ::1", 700));
}

TEST_F(HostResolverTest, LocalhostAgainstAListThatHoldsItAlready) {
  address_list_t list;
  list.push_back(oxa::string8_t("127.0.0.1"));
  ASSERT_EQ(oxa::sOk, resolver->Resolve(oxa::string8_t("localhost"), list));
  const auto texts = Texts(list);
  EXPECT_EQ("127.0.0.1", texts.front());
  for (std::size_t i = 0; i < texts.size(); ++i)
    for (std::size_t j = i + 1; j < texts.size(); ++j) EXPECT_NE(texts[i], texts[j]);
}

TEST_F(HostResolverTest, UnresolvableNameAddsNothing) {
  address_list_t list;
  list.push_back(oxa::string8_t("kept"));
  const oxa::result_t r = resolver->Resolve(oxa::string8_t("no-such-host.invalid"), list);
  EXPECT_LT(r, 0);
  EXPECT_EQ(std::vector<std::string>{"kept"}, Texts(list));
  EXPECT_EQ(1, Count(locator.tracer, "dnsclnt\tgetaddrinfo() failed: ", 300));
}

TEST_F(HostResolverTest, FacesAndLifeTraces) {
  for (oxa::iid_t iid : {0u, 0x7996082au, 0xb610d145u, 0xc117e1d3u}) {
    oxa::objptr_t<oxa::IObject> face;
    EXPECT_EQ(oxa::sOk, resolver->QueryInterface(iid, face.receive())) << std::hex << iid;
  }
  oxa::objptr_t<oxa::IObject> none;
  EXPECT_EQ(oxa::eNoInterface, resolver->QueryInterface(0x12345678u, none.receive()));
  resolver = nullptr;
  EXPECT_EQ(1, Count(locator.tracer, "dnsclnt\tHostResolver::HostResolver: 0x", 700));
  EXPECT_EQ(1, Count(locator.tracer, "dnsclnt\tHostResolver::~HostResolver: 0x", 700));
  EXPECT_EQ(0, locator.allocator.live.load());
  oxa::IObjectFactory* factory = reinterpret_cast<oxa::IObjectFactory*>(1);
  EXPECT_EQ(oxa::eNotImplemented, dns_client::GetObjectFactory(&locator, 0x1u, &factory));
  EXPECT_EQ(nullptr, factory);
}

}  // namespace
}  // namespace kv_test
