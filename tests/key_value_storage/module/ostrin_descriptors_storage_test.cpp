// The services module's structures in an XML store, as settings keep them: the stored
// names appear, a password never does, and the document reads back into the same
// structure (the password empty).
#include <gtest/gtest.h>

#include <string>

#include "ostrin/ostrin_descriptors.h"
#include "oxa/istorage_serializer2.h"
#include "oxa/serialization/serobj_sync_registrar.h"
#include "storage_serializer.h"
#include "xml_test_support.h"

namespace {

using oxa::objptr_t;

constexpr const char16_t* kSecret = u"s3cret-Pa55";

class OstrinStorageTest : public oxa_test::XmlFixture {
 protected:
  void SetUp() override {
    XmlFixture::SetUp();
    ASSERT_EQ(registrar.Init(), 0);
    locator.Add(oxa::iid_of<oxa::IMetaInfoProvider>, &registrar);
    for (const oxa::SerObjDescriptor* d :
         {oxa::GetSerDescriptor<network_services::ProxyAuthentication>(),
          oxa::GetSerDescriptor<network_services::ProxySettings>(),
          oxa::GetSerDescriptor<network_services::ProxySettingsProviderSettings>(),
          oxa::GetSerDescriptor<network_services::HttpAuthorizationSettings>(),
          oxa::GetSerDescriptor<network_services::HttpProxyNtlmAuthorization>(),
          oxa::GetSerDescriptor<network_services::HttpProxySettings>(), oxa::GetSerDescriptor<ps::Endpoint>(),
          oxa::GetSerDescriptor<ps::ProxyAuth>(), oxa::GetSerDescriptor<ps::ProxySettings>()})
      registrar.RegisterMetaInfo(d);
    ASSERT_EQ(oxa::CreateObject(&locator, serializer), 0);
  }
  void TearDown() override {
    serializer = nullptr;
    registrar.Destroy();
  }

  // The XML text of object.
  template <class T>
  std::string Store(const T& object) {
    oxa_test::MemoryIO text;
    {
      auto tree = NewTree(&text, "settings");
      EXPECT_EQ(static_cast<oxa::IStorageSerializer*>(serializer.get())
                    ->Serialize(tree.get(), &object, oxa::GetSerDescriptor<T>()),
                0);
    }
    return text.data;
  }

  // Reads the text back into a new object of the stored kind.
  oxa::anydescrptr_t Load(const std::string& text) {
    objptr_t<oxa::IStorage> parsed;
    EXPECT_EQ(factory->CreateXmlStorageFromCStr(text.c_str(), parsed.receive_typed()), 0);
    oxa::anydescrptr_t back;
    objptr_t<oxa::IObject> errors;
    EXPECT_EQ(static_cast<oxa::IStorageSerializer2*>(serializer.get())
                  ->Deserialize(&back, parsed.get(), 0, errors.receive_typed()),
              0);
    return back;
  }

  oxa::AutoObject<oxa::SerobjSyncRegistrar> registrar;
  objptr_t<oxa::Object<oxa::services::StorageSerializer, oxa::SimpleObjectFactory>> serializer;
};

TEST_F(OstrinStorageTest, ProviderSettingsKeepNoPassword) {
  network_services::ProxySettingsProviderSettings settings;
  settings.mode = 2;
  settings.defaultProxy.proxyHost = u"proxy.corp";
  settings.defaultProxy.proxyPort = 8080;
  settings.defaultProxy.proxyAuth.authType = 1;
  settings.defaultProxy.proxyAuth.userName = u"alice";
  settings.defaultProxy.proxyAuth.password = kSecret;

  const std::string text = Store(settings);
  EXPECT_NE(text.find("proxy.corp"), std::string::npos) << text;
  EXPECT_NE(text.find("alice"), std::string::npos) << text;
  EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
  EXPECT_EQ(text.find("password"), std::string::npos) << text;

  const oxa::anydescrptr_t back = Load(text);
  ASSERT_EQ(back.descriptor(), oxa::GetSerDescriptor<network_services::ProxySettingsProviderSettings>());
  const auto* b = static_cast<const network_services::ProxySettingsProviderSettings*>(back.object());
  EXPECT_EQ(b->mode, 2);
  EXPECT_EQ(b->defaultProxy.proxyPort, 8080);
  EXPECT_EQ(b->defaultProxy.proxyAuth.userName, u"alice");
  EXPECT_TRUE(b->defaultProxy.proxyAuth.password.empty());
}

TEST_F(OstrinStorageTest, ProxyWithNtlmAuthorizationKeepsNoPassword) {
  network_services::HttpProxySettings proxy;
  proxy.host = "gw.corp";
  proxy.port = 3128;
  network_services::HttpProxyNtlmAuthorization ntlm;
  ntlm.userName = u"bob";
  ntlm.domainName = u"CORP";
  ntlm.password = kSecret;
  proxy.authorizationSettings.assign(
      oxa::anydescrptr_t(&ntlm, oxa::GetSerDescriptor<network_services::HttpProxyNtlmAuthorization>(), nullptr),
      &allocator);

  const std::string text = Store(proxy);
  EXPECT_NE(text.find("CORP"), std::string::npos) << text;
  EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;

  const oxa::anydescrptr_t back = Load(text);
  ASSERT_EQ(back.descriptor(), oxa::GetSerDescriptor<network_services::HttpProxySettings>());
  const auto* b = static_cast<const network_services::HttpProxySettings*>(back.object());
  ASSERT_EQ(b->authorizationSettings.descriptor(),
            oxa::GetSerDescriptor<network_services::HttpProxyNtlmAuthorization>());
  const auto* a = static_cast<const network_services::HttpProxyNtlmAuthorization*>(b->authorizationSettings.object());
  EXPECT_EQ(a->userName, u"bob");
  EXPECT_TRUE(a->password.empty());
}

TEST_F(OstrinStorageTest, RemotedProxyKeepsNoPassword) {
  ps::ProxySettings proxy;
  proxy.proxyEndpoint.host = u"edge";
  proxy.proxyEndpoint.port = 1080;
  proxy.proxyAuth.username = u"carol";
  proxy.proxyAuth.password = kSecret;
  proxy.proxyType = 3;

  const std::string text = Store(proxy);
  EXPECT_NE(text.find("prot"), std::string::npos) << text;
  EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;

  const oxa::anydescrptr_t back = Load(text);
  ASSERT_EQ(back.descriptor(), oxa::GetSerDescriptor<ps::ProxySettings>());
  const auto* b = static_cast<const ps::ProxySettings*>(back.object());
  EXPECT_EQ(b->proxyEndpoint.port, 1080);
  EXPECT_EQ(b->proxyAuth.username, u"carol");
  EXPECT_EQ(b->proxyType, 3);
  EXPECT_TRUE(b->proxyAuth.password.empty());
}

}  // namespace
