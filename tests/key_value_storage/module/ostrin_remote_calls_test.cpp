// Remote calls of the proxy settings provider and the mailer: the registry's two entries,
// the argument tables of each side, and the stub call objects invoking a served object.
#include <gtest/gtest.h>

#include <vector>

#include "ostrin/ostrin_descriptors.h"
#include "ostrin/ostrin_remoting.h"
#include "ostrin_class_tables.h"
#include "oxa/ipsfactory_registry2.h"
#include "oxa/rtl/object_client.h"
#include "support/counted.h"
#include "support/service_locator.h"

namespace {

using namespace ostrin::remoting;
using oxa::SerFieldDescriptor;

struct EntryRow {
  std::uint32_t type;
  std::uint32_t flags;
};

std::vector<EntryRow> Entries(const SerFieldDescriptor* table) {
  std::vector<EntryRow> rows;
  for (; !table->IsEnd(); ++table) {
    EXPECT_STREQ(table->name, "");
    rows.push_back({table->type, table->flags});
  }
  return rows;
}

bool operator==(const EntryRow& a, const EntryRow& b) { return a.type == b.type && a.flags == b.flags; }

std::ostream& operator<<(std::ostream& os, const EntryRow& e) {
  return os << std::hex << "{0x" << e.type << ", 0x" << e.flags << "}";
}

struct TableCase {
  const char* method;
  ArgumentTables (*tables)(Side);
  std::vector<EntryRow> proxyRequest;
  std::vector<EntryRow> stubRequest;
  std::vector<EntryRow> proxyReply;
  std::vector<EntryRow> stubReply;
};

// What each side sends and receives, position by position. 0x25 is "no value".
TEST(OstrinRemoteCalls, ArgumentTablesOfBothSides) {
  const EntryRow none{0x25, 0}, result{0x12, 0x10}, value{0x12, 0x10}, text{0x40, 0x10};
  const EntryRow proxies{0xe05b823d, 0x1a000};
  const std::vector<TableCase> cases = {
      {"GetProxySettings", GetProxySettingsTables,
       {none, {0x9afe36f1, 0x20000}, value, proxies},
       {none, {0x9afe36f1, 0x28000}, value, proxies},
       {result, none, none, proxies},
       {result, none, none, proxies}},
      {"GetProxyAuthentication", GetProxyAuthenticationTables,
       {none, {0xe05b823d, 0x20000}},
       {none, {0xe05b823d, 0x28000}},
       {result, {0xe05b823d, 0x20000}},
       {result, {0xe05b823d, 0x28000}}},
      {"SendMail", SendMailTables,
       {none, {0x01234567, 0x1a000}, text, text, {0x11234567, 0x1a000}},
       {none, {0x01234567, 0x1a000}, text, text, {0x11234567, 0x1a000}},
       {result, none, none, none, none},
       {result, none, none, none, none}},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.method);
    const ArgumentTables proxy = c.tables(Side::kProxy);
    const ArgumentTables stub = c.tables(Side::kStub);
    EXPECT_EQ(Entries(proxy.sent), c.proxyRequest);
    EXPECT_EQ(Entries(stub.received), c.stubRequest);
    EXPECT_EQ(Entries(proxy.received), c.proxyReply);
    EXPECT_EQ(Entries(stub.sent), c.stubReply);
  }
}

// The vector entries walk their lists with helpers that give the element descriptors.
TEST(OstrinRemoteCalls, VectorEntriesGiveTheirElementDescriptors) {
  const struct {
    const SerFieldDescriptor* entry;
    const oxa::SerObjDescriptor* element;
  } cases[] = {
      {&GetProxySettingsTables(Side::kProxy).sent[3], oxa::GetSerDescriptor<ps::ProxySettings>()},
      {&SendMailTables(Side::kProxy).sent[1], oxa::GetSerDescriptor<network_services::mailer::Recipient>()},
      {&SendMailTables(Side::kProxy).sent[4], oxa::GetSerDescriptor<network_services::mailer::Attachment>()},
  };
  for (const auto& c : cases) {
    const oxa::SerVectorHelper* helper = c.entry->VectorHelper();
    ASSERT_NE(helper, nullptr);
    const oxa::SerObjDescriptor* element = nullptr;
    ASSERT_EQ(helper->GetElementDescriptor(&element), oxa::sOk);
    EXPECT_EQ(element, c.element);
    std::uint32_t size = 0;
    ASSERT_EQ(helper->GetElementSize(&size), oxa::sOk);
    EXPECT_EQ(size, c.element->size);
  }
}

class FakeProvider : public oxa::test::Counted<ps::IProxySettingsProvider> {
 public:
  oxa::result_t GetProxySettings(const ps::Endpoint& endpoint, std::uint32_t flags,
                                 oxa::types::vector_t<ps::ProxySettings>& proxies) override {
    seenHost = endpoint.host;
    seenFlags = flags;
    seenCount = proxies.size();
    ps::ProxySettings p;
    p.proxyEndpoint.host = u"proxy";
    p.proxyEndpoint.port = 3128;
    proxies.push_back(p);
    return answer;
  }
  oxa::result_t GetProxyAuthentication(ps::ProxySettings& proxy) override {
    proxy.proxyAuth.username = u"user";
    return answer;
  }
  oxa::string16_t seenHost;
  std::uint32_t seenFlags = 0;
  std::size_t seenCount = 0;
  oxa::result_t answer = oxa::sOk;
};

class FakeMailer : public oxa::test::Counted<network_services::mailer::IMailer> {
 public:
  oxa::result_t SendMail(const oxa::types::vector_t<network_services::mailer::Recipient>& recipients,
                         const oxa::string16_t& subject, const oxa::string16_t&,
                         const oxa::types::vector_t<network_services::mailer::Attachment>& attachments) override {
    seenRecipients = recipients.size();
    seenAttachments = attachments.size();
    seenSubject = subject;
    return answer;
  }
  std::size_t seenRecipients = 0;
  std::size_t seenAttachments = 0;
  oxa::string16_t seenSubject;
  oxa::result_t answer = oxa::sOk;
};

// The stub's call object hands its locals to the served object and keeps its answer, a
// failure included, as the call's result; the pack points at the locals.
TEST(OstrinRemoteCalls, StubCallsInvokeTheServedObject) {
  FakeProvider provider;
  for (oxa::result_t answer : {oxa::sOk, oxa::result_t(0x80000046u)}) {
    provider.answer = answer;
    GetProxySettingsCall call;
    EXPECT_EQ(call.Args().endpoint, &call.endpoint);
    EXPECT_EQ(call.Args().proxies, &call.proxies);
    call.endpoint.host = u"example.org";
    call.flags = 1;
    call.proxies.push_back(ps::ProxySettings{});
    EXPECT_EQ(call.Invoke(&provider), oxa::sOk);
    EXPECT_EQ(call.result, answer);
    EXPECT_EQ(*call.Args().result, answer);
    EXPECT_EQ(provider.seenHost, u"example.org");
    EXPECT_EQ(provider.seenFlags, 1u);
    EXPECT_EQ(provider.seenCount, 1u);
    ASSERT_EQ(call.proxies.size(), 2u);
    EXPECT_EQ(call.proxies[1].proxyEndpoint.port, 3128);
  }

  GetProxyAuthenticationCall auth;
  provider.answer = oxa::sOk;
  EXPECT_EQ(auth.Invoke(&provider), oxa::sOk);
  EXPECT_EQ(auth.proxy.proxyAuth.username, u"user");
  EXPECT_EQ(auth.Invoke(nullptr), oxa::eInvalidArgument);

  FakeMailer mailer;
  mailer.answer = oxa::result_t(0x8000004bu);
  SendMailCall mail;
  mail.recipients.resize(2);
  mail.subject = u"hello";
  EXPECT_EQ(mail.Invoke(&mailer), oxa::sOk);
  EXPECT_EQ(mail.result, oxa::result_t(0x8000004bu));
  EXPECT_EQ(mailer.seenRecipients, 2u);
  EXPECT_EQ(mailer.seenAttachments, 0u);
  EXPECT_EQ(mailer.seenSubject, u"hello");
}

TEST(OstrinRemoteCalls, RegistryHoldsTheTwoInterfacesInOrder) {
  oxa::test::ServiceLocator locator;

  oxa::objptr_t<oxa::IObjectFactory> factory;
  ASSERT_EQ(ostrin::GetOwnRegistriesObjectFactory(&locator, ostrin::kClsidOstrinPSFactoryRegistry,
                                                  factory.receive_typed()),
            oxa::sOk);
  oxa::objptr_t<oxa::IPSFactoryRegistry2> registry;
  ASSERT_EQ(factory->CreateInstance(&locator, oxa::iid_of<oxa::IPSFactoryRegistry2>,
                                    reinterpret_cast<void**>(registry.receive_typed())),
            oxa::sOk);

  oxa::types::vector_t<std::uint32_t> ids;
  ASSERT_EQ(registry->GetFactoryIds(ids), oxa::sOk);
  EXPECT_EQ(std::vector<std::uint32_t>(ids.begin(), ids.end()), (std::vector<std::uint32_t>{0x5488d38a, 0xdd4c14c3}));

  // Each entry's factory is made on first use and kept.
  oxa::IPSFactory* ps = nullptr;
  for (std::uint32_t iid : {0x5488d38au, 0xdd4c14c3u}) {
    oxa::objptr_t<oxa::IPSFactory> first;
    oxa::objptr_t<oxa::IPSFactory> second;
    EXPECT_EQ(registry->GetFactory(iid, first.receive_typed()), oxa::sOk) << std::hex << iid;
    EXPECT_EQ(registry->GetFactory(iid, second.receive_typed()), oxa::sOk);
    EXPECT_NE(first.get(), nullptr);
    EXPECT_EQ(first.get(), second.get());
  }
  EXPECT_EQ(registry->GetFactory(0x12345678, &ps), oxa::eNotFound);
  // A second registration of a served id is refused.
  EXPECT_EQ(registry->RegisterFactory(0x5488d38a, nullptr), oxa::result_t(0x8000004du));

  void* face = nullptr;
  EXPECT_EQ(registry->QueryInterface(oxa::iid_of<oxa::IPSFactoryRegistry>, &face), oxa::sOk);
  static_cast<oxa::IPSFactoryRegistry*>(face)->Release();
  face = &face;
  EXPECT_EQ(registry->QueryInterface(0xa53230cb, &face), oxa::eNoInterface);
  EXPECT_EQ(face, nullptr);
}

}  // namespace
