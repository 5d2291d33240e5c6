// The services module's remotable interfaces across an in-process link: the proxy
// settings provider and the mailer carry their structures, lists and texts to the served
// object and its answers back; the tuples that the proxies write match the module's
// argument tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loopback_link.h"
#include "ostrin/ostrin_remoting.h"
#include "ostrin_proxies.h"

namespace {

using namespace oxa;
using namespace oxa::remote_test;
using network_services::mailer::Attachment;
using network_services::mailer::IMailer;
using network_services::mailer::Recipient;
using ps::IProxySettingsProvider;

string16_t Wide(const char* s) {
  string16_t out;
  for (; *s; ++s) out.push_back(static_cast<char16_t>(*s));
  return out;
}
std::string Narrow(const string16_t& s) { return std::string(s.begin(), s.end()); }

class FakeProvider : public oxa::test::Counted<IProxySettingsProvider> {
 public:
  result_t GetProxySettings(const ps::Endpoint& endpoint, std::uint32_t flags,
                            types::vector_t<ps::ProxySettings>& proxies) override {
    seenHost = Narrow(endpoint.host);
    seenPort = endpoint.port;
    seenFlags = flags;
    seenCount = proxies.size();
    ps::ProxySettings found;
    found.proxyType = 3;
    proxies.push_back(found);
    return sOk;
  }
  result_t GetProxyAuthentication(ps::ProxySettings& proxy) override {
    proxy.proxyType += 1;
    return eAccessDenied;
  }
  std::string seenHost;
  std::uint16_t seenPort = 0;
  std::uint32_t seenFlags = 0;
  std::size_t seenCount = 0;
};

class FakeMailer : public oxa::test::Counted<IMailer> {
 public:
  result_t SendMail(const types::vector_t<Recipient>& recipients, const string16_t& subject, const string16_t& body,
                    const types::vector_t<Attachment>& attachments) override {
    for (const Recipient& r : recipients) to.push_back(Narrow(r.address));
    text = Narrow(subject) + "|" + Narrow(body);
    files = attachments.size();
    return sOk;
  }
  std::vector<std::string> to;
  std::string text;
  std::size_t files = 0;
};

class OstrinProxiesTest : public ::testing::Test {
 protected:
  OstrinProxiesTest()
      : client({&ostrin::kProxySettingsProviderPSTable, &ostrin::kMailerPSTable}),
        server({&ostrin::kProxySettingsProviderPSTable, &ostrin::kMailerPSTable}) {
    LinkEnd::Link(client, server);
    for (LinkEnd* end : {&client, &server})
      for (const SerObjDescriptor* d : {GetSerDescriptor<ps::Endpoint>(), GetSerDescriptor<ps::ProxySettings>(),
                                        GetSerDescriptor<ps::ProxyAuth>(), GetSerDescriptor<Recipient>(),
                                        GetSerDescriptor<Attachment>()})
        end->process.Describe(d);
  }

  // The served objects outlive the link ends.
  FakeProvider provider;
  FakeMailer mailer;
  LinkEnd client;
  LinkEnd server;
};

TEST_F(OstrinProxiesTest, ProxySettingsProviderCarriesEndpointListAndProxy) {
  objptr_t<IProxySettingsProvider> remote = client.ImportFrom<IProxySettingsProvider>(server, &provider);
  ASSERT_TRUE(remote);
  ps::Endpoint endpoint;
  endpoint.host = Wide("example.org");
  endpoint.port = 8443;
  types::vector_t<ps::ProxySettings> proxies;
  proxies.push_back(ps::ProxySettings{});
  EXPECT_EQ(remote->GetProxySettings(endpoint, 1, proxies), sOk);
  EXPECT_EQ(provider.seenHost, "example.org");
  EXPECT_EQ(provider.seenPort, 8443);
  EXPECT_EQ(provider.seenFlags, 1u);
  EXPECT_EQ(provider.seenCount, 1u);
  ASSERT_EQ(proxies.size(), 2u);
  EXPECT_EQ(proxies[1].proxyType, 3);

  // The proxy goes both ways; the served code comes back with it.
  ps::ProxySettings proxy;
  proxy.proxyType = 5;
  EXPECT_EQ(remote->GetProxyAuthentication(proxy), eAccessDenied);
  EXPECT_EQ(proxy.proxyType, 6);
  remote = nullptr;
  EXPECT_EQ(provider.refs, 0);
}

TEST_F(OstrinProxiesTest, MailerCarriesRecipientsTextsAndAttachments) {
  objptr_t<IMailer> remote = client.ImportFrom<IMailer>(server, &mailer);
  ASSERT_TRUE(remote);
  types::vector_t<Recipient> recipients;
  for (const char* address : {"a@example.org", "b@example.org"}) {
    Recipient r;
    r.address = Wide(address);
    recipients.push_back(r);
  }
  types::vector_t<Attachment> attachments;
  attachments.push_back(Attachment{});
  EXPECT_EQ(remote->SendMail(recipients, Wide("subject"), Wide("body"), attachments), sOk);
  EXPECT_EQ(mailer.to, (std::vector<std::string>{"a@example.org", "b@example.org"}));
  EXPECT_EQ(mailer.text, "subject|body");
  EXPECT_EQ(mailer.files, 1u);
}

// The tuples the proxies build describe each argument as the module's tables do.
TEST(OstrinProxyTuples, MatchTheModuleArgumentTables) {
  using namespace oxa::remoting;
  using ostrin::remoting::ArgumentTables;
  using ostrin::remoting::Side;
  ps::Endpoint endpoint;
  types::vector_t<ps::ProxySettings> proxies;
  ps::ProxySettings proxy;
  types::vector_t<Recipient> recipients;
  types::vector_t<Attachment> attachments;
  string16_t text;
  result_t result = 0;
  ArgumentsAbstraction<InStruct<ps::Endpoint>, InScalar<std::uint32_t>,
                       InOutScalar<types::vector_t<ps::ProxySettings>>>::Instance settings(&result, endpoint, 1u,
                                                                                          proxies);
  ArgumentsAbstraction<InOutStruct<ps::ProxySettings>>::Instance authentication(&result, proxy);
  ArgumentsAbstraction<InScalar<types::vector_t<Recipient>>, InScalar<string16_t>, InScalar<string16_t>,
                       InScalar<types::vector_t<Attachment>>>::Instance mail(&result, recipients, text, text,
                                                                             attachments);
  struct Case {
    const char* name;
    IArgumentsAbstraction* tuple;
    ArgumentTables tables;
  };
  const Case cases[] = {
      {"GetProxySettings", &settings, ostrin::remoting::GetProxySettingsTables(Side::kProxy)},
      {"GetProxyAuthentication", &authentication, ostrin::remoting::GetProxyAuthenticationTables(Side::kProxy)},
      {"SendMail", &mail, ostrin::remoting::SendMailTables(Side::kProxy)},
  };
  for (const Case& c : cases) {
    for (const auto& [tuple, table] : {std::pair{c.tuple->OutgoingDescriptor(), c.tables.sent},
                                       std::pair{c.tuple->IncomingDescriptor(), c.tables.received}}) {
      std::size_t i = 0;
      for (; !table[i].IsEnd(); ++i) {
        const SerFieldDescriptor& field = tuple->fields[i];
        ASSERT_FALSE(field.IsEnd()) << c.name << " " << i;
        EXPECT_EQ(field.type, table[i].type) << c.name << " " << i;
        // A position that carries nothing has the placeholder record here.
        if (table[i].type != sertype::kNone) EXPECT_EQ(field.flags, table[i].flags) << c.name << " " << i;
      }
      // What follows the arguments is the tuple's end mark, which moves no byte.
      EXPECT_EQ(tuple->fields[i].type, sertype::kNone) << c.name;
      EXPECT_TRUE(tuple->fields[i + 1].IsEnd()) << c.name;
    }
  }
}

}  // namespace
