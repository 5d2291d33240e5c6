// The services module's descriptors: the registry object's set of registered ids, the
// stored names and type codes of every field, default values, described references of
// authorization settings, and round trips through the binary serializer in which no
// password is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ostrin/ostrin_descriptors.h"
#include "ostrin_class_tables.h"
#include "oxa/istruct_meta_info_registry.h"
#include "oxa/imeta_info_provider.h"
#include "ostrin_binary_environment.h"
#include "oxa/rtl/object_client.h"
#include "support/service_locator.h"

namespace {

using namespace network_services;
using oxa::GetSerDescriptor;
using ostrin_test::AllDescriptors;
using ostrin_test::Bytes;

constexpr const char* kSecret8 = "s3cret-Pa55";
constexpr const char16_t* kSecret16 = u"s3cret-Pa55";

bool Contains(const Bytes& bytes, const void* what, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(what);
  return std::search(bytes.begin(), bytes.end(), p, p + size) != bytes.end();
}

// The secret in any of the forms a string takes in a stream.
bool HoldsSecret(const Bytes& bytes) {
  return Contains(bytes, kSecret8, std::strlen(kSecret8)) ||
         Contains(bytes, kSecret16, std::char_traits<char16_t>::length(kSecret16) * sizeof(char16_t));
}

// ---------------------------------------------------------------------------------------

struct FieldRow {
  const char* name;  // null for a base part
  std::uint32_t type;
  std::uint32_t flags;
};

struct DescriptorRow {
  const oxa::SerObjDescriptor* descriptor;
  std::uint32_t serId;
  const char* name;
  std::vector<FieldRow> fields;
};

// The stored form: names, ids and type codes are what stored data and remote calls carry.
TEST(OstrinDescriptors, StoredNamesIdsAndTypeCodes) {
  constexpr std::uint32_t k8 = 0x0f, k16 = 0x11, k32 = 0x12, k64 = 0x13, kStr8 = 0x21, kBool = 0x26, kStr16 = 0x40,
                          kNone = 0x25;
  constexpr std::uint32_t kShared = 0x30000, kVector = 0x12000, kEmbedded = 0x20010000, kBase = 0x20040080;
  const std::vector<DescriptorRow> rows = {
      {AllDescriptors()[0], 0xdeb7d7a0, "IndexedKeyValueStorageFactorySettings", {{"storagesRootPath", kStr16, 0}}},
      {AllDescriptors()[1], 0x5d597f27, "HttpHeaderItem", {{"Name", kStr8, 0}, {"Value", kStr8, 0}}},
      {AllDescriptors()[2], 0x34f5abcc, "HttpProgressInfo",
       {{"UploadFullSize", k64, 0}, {"UploadProcessedSize", k64, 0}, {"DownloadFullSize", k64, 0},
        {"DownloadCurrentSize", k64, 0}}},
      {AllDescriptors()[3], 0x85dd291f, "HttpRequestInfo",
       {{"Url", kStr16, 0}, {"RequestType", k32, 0}, {"RequestParams", 0xa4021dfc, kShared}}},
      {AllDescriptors()[4], 0xa4021dfc, "HttpRequestParams",
       {{"HeaderFields", 0x5d597f27, kVector}, {"ConnectionTimeOut", k32, 0}, {"RequestTimeOut", k32, 0},
        {"MaximumRedirectsCount", k16, 0}, {"AuthorizationSettings", 0x7ed0b3d0, kShared},
        {"SslCerificatesFile", kStr16, 0}}},
      {AllDescriptors()[5], 0xff6ff06f, "HttpResponseParams",
       {{"HeaderFields", 0x5d597f27, kVector}, {"DataContentType", kStr8, 0}, {"StatusCode", k16, 0},
        {"ServerAddress", kStr8, 0}}},
      {AllDescriptors()[6], 0x608519cc, "HttpsEncryptionInfo",
       {{"KeyExchangeAlgorithmId", k8, 0}, {"AuthenticationAlgorithmId", k8, 0}, {"EncryptionAlgorithmId", k8, 0},
        {"DigestAlgorithmId", k8, 0}}},
      {AllDescriptors()[7], 0x7ed0b3d0, "HttpAuthorizationSettings", {}},
      {AllDescriptors()[8], 0x0849e04e, "HttpProxyBasicAuthorization",
       {{nullptr, 0x7ed0b3d0, kBase}, {"UserName", kStr8, 0}, {"Password", kNone, 0}}},
      {AllDescriptors()[9], 0x35965149, "HttpProxyNtlmAuthorization",
       {{nullptr, 0x7ed0b3d0, kBase}, {"UserName", kStr16, 0}, {"DomainName", kStr16, 0}, {"Password", kNone, 0}}},
      {AllDescriptors()[10], 0x6821bae3, "HttpNegotiateAuthorization",
       {{nullptr, 0x7ed0b3d0, kBase}, {"UserName", kStr16, 0}, {"DomainName", kStr16, 0}, {"Password", kNone, 0}}},
      {AllDescriptors()[11], 0x851dac0b, "HttpProxySettings",
       {{"Host", kStr8, 0}, {"Port", k32, 0}, {"AuthorizationSettings", 0x7ed0b3d0, kShared}}},
      {AllDescriptors()[12], 0xac3837db, "ProxyAuthentication",
       {{"authType", k32, 0}, {"userName", kStr16, 0}, {"password", kNone, 0}}},
      {AllDescriptors()[13], 0x5ee7e474, "ProxySettings",
       {{"proxyHost", kStr16, 0}, {"proxyPort", k16, 0}, {"proxyAuth", 0xac3837db, kEmbedded},
        {"proxyType", k32, 0}}},
      {AllDescriptors()[14], 0x9b81245b, "ProxySettingsProviderSettings",
       {{"mode", k32, 0}, {"defaultProxy", 0x5ee7e474, kEmbedded}, {"useIESetting", kBool, 0},
        {"useProxyForLocalAddresses", kBool, 0}, {"cacheTimeout", k32, 0}, {"cacheClientSettingsTimeout", k32, 0},
        {"cacheErrorResolvingTimeout", k32, 0}}},
      {AllDescriptors()[15], 0x79461ffc, "MemoryMonitorSettings",
       {{"samplingPeriod", k32, 0}, {"trimmingDelay", k32, 0}, {"initialTrimmingDelay", k32, 0},
        {"idleTrimmingTimeout", k32, 0}}},
      {AllDescriptors()[16], 0x9afe36f1, "Endpoint", {{"host", kStr16, 0}, {"prot", k16, 0}}},
      {AllDescriptors()[17], 0xe20966f4, "ProxyAuth", {{"username", kStr16, 0}, {"password", kNone, 0}}},
      {AllDescriptors()[18], 0xe05b823d, "ProxySettings",
       {{"proxyEndpoint", 0x9afe36f1, kEmbedded}, {"proxyAuth", 0xe20966f4, kEmbedded}, {"proxyType", k32, 0}}},
      {AllDescriptors()[19], 0x697c89d9, "CatalogCacheSettings",
       {{"catalogRootPath", kStr16, 0}, {"verificationValidityTime", k64, 0}}},
      {AllDescriptors()[20], 0x01234567, "Recipient",
       {{"type", k8, 0}, {"address", kStr16, 0}, {"displayName", kStr16, 0}}},
      {AllDescriptors()[21], 0x11234567, "Attachment", {{"filePath", kStr16, 0}, {"displayName", kStr16, 0}}},
  };
  for (const DescriptorRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.descriptor->serId, row.serId);
    EXPECT_STREQ(row.descriptor->name, row.name);
    std::size_t i = 0;
    for (; !row.descriptor->fields[i].IsEnd(); ++i) {
      ASSERT_LT(i, row.fields.size());
      const oxa::SerFieldDescriptor& f = row.descriptor->fields[i];
      if (row.fields[i].name)
        EXPECT_STREQ(f.name, row.fields[i].name);
      else
        EXPECT_EQ(f.name, nullptr);
      EXPECT_EQ(f.type, row.fields[i].type) << i;
      EXPECT_EQ(f.flags, row.fields[i].flags) << i;
    }
    EXPECT_EQ(i, row.fields.size());
  }
}

// ---------------------------------------------------------------------------------------

class DescriptorRegistry : public ::testing::Test {
 protected:
  oxa::test::ServiceLocator locator;
};

TEST_F(DescriptorRegistry, RegistersExactlyTheEighteenDescriptors) {
  oxa::objptr_t<oxa::IObjectFactory> factory;
  ASSERT_EQ(ostrin::GetOwnRegistriesObjectFactory(&locator, ostrin::kClsidOstrinMetaInfoDescriptors,
                                                  factory.receive_typed()),
            oxa::sOk);
  oxa::objptr_t<oxa::IStructMetaInfoRegistry> registry;
  ASSERT_EQ(factory->CreateInstance(&locator, oxa::iid_of<oxa::IStructMetaInfoRegistry>,
                                    reinterpret_cast<void**>(registry.receive_typed())),
            oxa::sOk);

  oxa::types::vector_t<std::uint32_t> ids;
  ASSERT_EQ(registry->GetMetaInfoIds(ids), oxa::sOk);
  std::vector<std::uint32_t> got(ids.begin(), ids.end());
  std::vector<std::uint32_t> expected = {0xdeb7d7a0, 0x5d597f27, 0x85dd291f, 0xa4021dfc, 0xff6ff06f, 0x7ed0b3d0,
                                         0x0849e04e, 0x35965149, 0x6821bae3, 0x851dac0b, 0xac3837db, 0x5ee7e474,
                                         0x9b81245b, 0x79461ffc, 0x9afe36f1, 0xe20966f4, 0xe05b823d, 0x697c89d9};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected);

  // Described but not registered.
  for (std::uint32_t id : {0x34f5abccu, 0x608519ccu, 0x01234567u, 0x11234567u}) {
    const oxa::SerObjDescriptor* d = nullptr;
    EXPECT_EQ(registry->GetMetaInfo(id, &d), oxa::eNotFound) << std::hex << id;
    EXPECT_EQ(d, nullptr);
  }
  // The two "ProxySettings" are kept apart by id.
  const oxa::SerObjDescriptor* network = nullptr;
  const oxa::SerObjDescriptor* remoted = nullptr;
  ASSERT_EQ(registry->GetMetaInfo(0x5ee7e474, &network), oxa::sOk);
  ASSERT_EQ(registry->GetMetaInfo(0xe05b823d, &remoted), oxa::sOk);
  EXPECT_EQ(network, GetSerDescriptor<ProxySettings>());
  EXPECT_EQ(remoted, GetSerDescriptor<ps::ProxySettings>());
  EXPECT_STREQ(network->name, remoted->name);

  // Interfaces: the registry, the provider, nothing else.
  void* face = nullptr;
  EXPECT_EQ(registry->QueryInterface(oxa::iid_of<oxa::IMetaInfoProvider>, &face), oxa::sOk);
  static_cast<oxa::IMetaInfoProvider*>(face)->Release();
  EXPECT_EQ(registry->QueryInterface(0, &face), oxa::sOk);
  static_cast<oxa::IObject*>(face)->Release();
  face = &face;
  EXPECT_EQ(registry->QueryInterface(0x12345678, &face), oxa::eNoInterface);
  EXPECT_EQ(face, nullptr);
}

TEST_F(DescriptorRegistry, WithoutAnAllocatorNothingIsCreated) {
  oxa::test::ServiceLocator bare;
  bare.serveAllocator = false;
  oxa::objptr_t<oxa::IObjectFactory> factory;
  ASSERT_EQ(ostrin::GetOwnRegistriesObjectFactory(&bare, ostrin::kClsidOstrinMetaInfoDescriptors,
                                                  factory.receive_typed()),
            oxa::sOk);
  void* out = nullptr;
  EXPECT_EQ(factory->CreateInstance(&bare, oxa::iid_of<oxa::IStructMetaInfoRegistry>, &out), oxa::eNoInterface);
  EXPECT_EQ(out, nullptr);
}

// ---------------------------------------------------------------------------------------

TEST(OstrinDefaults, ValuesOfDefaultConstruction) {
  const HttpRequestParams params;
  EXPECT_EQ(params.maximumRedirectsCount, -1);
  EXPECT_EQ(params.connectionTimeOut, 0);
  EXPECT_EQ(params.requestTimeOut, 0);
  EXPECT_TRUE(params.authorizationSettings.empty());
  EXPECT_TRUE(params.headerFields.empty());
  EXPECT_EQ(HttpRequestInfo().requestType, 0);
  EXPECT_EQ(HttpProxySettings().port, 0);
  EXPECT_EQ(ps::ProxyAuth().reserved, 0u);
  EXPECT_EQ(mailer::Recipient().type, 0);
}

// ---------------------------------------------------------------------------------------

TEST(OstrinRoundTrip, PlainStructuresKeepEveryDescribedValue) {
  ostrin_test::BinaryEnvironment env;

  data_storage::IndexedKeyValueStorageFactorySettings storage;
  storage.storagesRootPath = u"/var/lib/stores";
  EXPECT_EQ(env.RoundTrip(storage).storagesRootPath, storage.storagesRootPath);

  HttpProgressInfo progress;
  progress.uploadFullSize = 0x1'0000'0001ull;
  progress.downloadCurrentSize = 7;
  EXPECT_EQ(env.RoundTrip(progress).uploadFullSize, progress.uploadFullSize);

  HttpResponseParams response;
  response.headerFields.push_back(HttpHeaderItem{"Content-Type", "text/html"});
  response.headerFields.push_back(HttpHeaderItem{"X-Empty", ""});
  response.statusCode = 404;
  response.serverAddress = "10.0.0.1";
  const HttpResponseParams responseBack = env.RoundTrip(response);
  ASSERT_EQ(responseBack.headerFields.size(), 2u);
  EXPECT_EQ(responseBack.headerFields[0].value, "text/html");
  EXPECT_EQ(responseBack.statusCode, 404);

  HttpsEncryptionInfo encryption;
  encryption.digestAlgorithmId = 0xff;
  EXPECT_EQ(env.RoundTrip(encryption).digestAlgorithmId, 0xff);

  memory_monitor::MemoryMonitorSettings monitor;
  monitor.samplingPeriod = 0xffffffffu;
  monitor.idleTrimmingTimeout = 30000;
  EXPECT_EQ(env.RoundTrip(monitor).samplingPeriod, 0xffffffffu);

  filesystem_services::CatalogCacheSettings catalog;
  catalog.catalogRootPath = u"/cat";
  catalog.verificationValidityTime = -5;
  EXPECT_EQ(env.RoundTrip(catalog).verificationValidityTime, -5);

  mailer::Recipient recipient;
  recipient.type = 2;
  recipient.address = u"a@example.org";
  EXPECT_EQ(env.RoundTrip(recipient).address, recipient.address);
  mailer::Attachment attachment;
  attachment.filePath = u"/tmp/a.txt";
  EXPECT_EQ(env.RoundTrip(attachment).filePath, attachment.filePath);

  ProxySettingsProviderSettings provider;
  provider.mode = 3;
  provider.defaultProxy.proxyHost = u"proxy.local";
  provider.defaultProxy.proxyPort = 3128;
  provider.useProxyForLocalAddresses = true;
  provider.cacheErrorResolvingTimeout = 60;
  const ProxySettingsProviderSettings providerBack = env.RoundTrip(provider);
  EXPECT_EQ(providerBack.defaultProxy.proxyPort, 3128);
  EXPECT_TRUE(providerBack.useProxyForLocalAddresses);
}

// Every password member is left out of the stream and comes back empty; the other members
// of the same structure survive.
TEST(OstrinRoundTrip, PasswordsAreNeverWritten) {
  ostrin_test::BinaryEnvironment env;

  HttpProxyBasicAuthorization basic;
  basic.userName = "alice";
  basic.password = kSecret8;
  EXPECT_FALSE(HoldsSecret(env.Write(basic)));
  const HttpProxyBasicAuthorization basicBack = env.RoundTrip(basic);
  EXPECT_EQ(basicBack.userName, "alice");
  EXPECT_TRUE(basicBack.password.empty());

  HttpNegotiateAuthorization negotiate;
  negotiate.userName = u"bob";
  negotiate.domainName = u"CORP";
  negotiate.password = kSecret16;
  EXPECT_FALSE(HoldsSecret(env.Write(negotiate)));
  const HttpNegotiateAuthorization negotiateBack = env.RoundTrip(negotiate);
  EXPECT_EQ(negotiateBack.domainName, u"CORP");
  EXPECT_TRUE(negotiateBack.password.empty());

  ProxySettings network;
  network.proxyHost = u"proxy";
  network.proxyAuth.authType = 1;
  network.proxyAuth.userName = u"carol";
  network.proxyAuth.password = kSecret16;
  network.proxyType = 2;
  EXPECT_FALSE(HoldsSecret(env.Write(network)));
  const ProxySettings networkBack = env.RoundTrip(network);
  EXPECT_EQ(networkBack.proxyAuth.userName, u"carol");
  EXPECT_EQ(networkBack.proxyType, 2);
  EXPECT_TRUE(networkBack.proxyAuth.password.empty());

  ps::ProxySettings remoted;
  remoted.proxyEndpoint.host = u"gw";
  remoted.proxyEndpoint.port = 8080;
  remoted.proxyAuth.username = u"dave";
  remoted.proxyAuth.password = kSecret16;
  remoted.proxyAuth.reserved = 9;
  remoted.proxyType = 1;
  EXPECT_FALSE(HoldsSecret(env.Write(remoted)));
  const ps::ProxySettings remotedBack = env.RoundTrip(remoted);
  EXPECT_EQ(remotedBack.proxyEndpoint.port, 8080);
  EXPECT_EQ(remotedBack.proxyAuth.username, u"dave");
  EXPECT_TRUE(remotedBack.proxyAuth.password.empty());
  EXPECT_EQ(remotedBack.proxyAuth.reserved, 0u);  // never described
}

// A guard for descriptors added later: no field named like a password is written.
TEST(OstrinRoundTrip, EveryPasswordFieldHasNoValue) {
  int passwords = 0;
  for (const oxa::SerObjDescriptor* d : AllDescriptors()) {
    for (const oxa::SerFieldDescriptor* f = d->fields; !f->IsEnd(); ++f) {
      if (!f->name) continue;
      std::string name(f->name);
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      if (name.find("password") == std::string::npos) continue;
      ++passwords;
      EXPECT_EQ(f->type, oxa::sertype::kNone) << d->name << "." << f->name;
      EXPECT_NE(f->serializer, nullptr) << d->name << "." << f->name;
    }
  }
  EXPECT_EQ(passwords, 5);
}

// Authorization settings travel as described objects: the stream names the kind, so the
// reader makes an object of that kind; an empty reference stays empty.
TEST(OstrinRoundTrip, AuthorizationKindTravelsWithTheObject) {
  ostrin_test::BinaryEnvironment env;

  HttpProxySettings proxy;
  proxy.host = "proxy.example";
  proxy.port = 3128;
  HttpProxyNtlmAuthorization ntlm;
  ntlm.userName = u"erin";
  ntlm.domainName = u"DOM";
  ntlm.password = kSecret16;
  // A holder without an allocator only points at the object; the copy is the proxy's own.
  proxy.authorizationSettings.assign(
      oxa::anydescrptr_t(&ntlm, GetSerDescriptor<HttpProxyNtlmAuthorization>(), nullptr), env.Allocator());
  ASSERT_FALSE(proxy.authorizationSettings.empty());
  EXPECT_EQ(proxy.authorizationSettings.descriptor()->serId, 0x35965149u);

  EXPECT_FALSE(HoldsSecret(env.Write(proxy)));
  const HttpProxySettings back = env.RoundTrip(proxy);
  EXPECT_EQ(back.port, 3128);
  ASSERT_FALSE(back.authorizationSettings.empty());
  ASSERT_EQ(back.authorizationSettings.descriptor(), GetSerDescriptor<HttpProxyNtlmAuthorization>());
  const auto* backNtlm = static_cast<const HttpProxyNtlmAuthorization*>(back.authorizationSettings.object());
  EXPECT_EQ(backNtlm->userName, u"erin");
  EXPECT_EQ(backNtlm->domainName, u"DOM");
  EXPECT_TRUE(backNtlm->password.empty());

  HttpProxySettings bare;
  bare.host = "direct";
  EXPECT_TRUE(env.RoundTrip(bare).authorizationSettings.empty());
}

// A request with its parameters and their authorization, nested two references deep.
TEST(OstrinRoundTrip, RequestWithNestedParameters) {
  ostrin_test::BinaryEnvironment env;

  HttpRequestParams params;
  params.headerFields.push_back(HttpHeaderItem{"Accept", "*/*"});
  params.connectionTimeOut = 5000;
  params.sslCertificatesFile = u"/etc/ssl/certs.pem";
  HttpProxyBasicAuthorization basic;
  basic.userName = "frank";
  basic.password = kSecret8;
  params.authorizationSettings.assign(
      oxa::anydescrptr_t(&basic, GetSerDescriptor<HttpProxyBasicAuthorization>(), nullptr), env.Allocator());

  HttpRequestInfo request;
  request.url = u"https://example.org/";
  request.requestType = 1;
  request.requestParams.assign(oxa::anydescrptr_t(&params, GetSerDescriptor<HttpRequestParams>(), nullptr),
                              env.Allocator());

  EXPECT_FALSE(HoldsSecret(env.Write(request)));
  const HttpRequestInfo back = env.RoundTrip(request);
  ASSERT_FALSE(back.requestParams.empty());
  const auto* backParams = static_cast<const HttpRequestParams*>(back.requestParams.object());
  EXPECT_EQ(backParams->maximumRedirectsCount, -1);
  EXPECT_EQ(backParams->connectionTimeOut, 5000);
  ASSERT_EQ(backParams->headerFields.size(), 1u);
  ASSERT_FALSE(backParams->authorizationSettings.empty());
  const auto* backBasic = static_cast<const HttpProxyBasicAuthorization*>(backParams->authorizationSettings.object());
  EXPECT_EQ(backBasic->userName, "frank");
  EXPECT_TRUE(backBasic->password.empty());
}

}  // namespace
