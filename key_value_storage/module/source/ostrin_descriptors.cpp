// The descriptors of the structures that the services module describes. Integer members
// are coded by width only (8, 16, 32 and 64 bits), whatever their signedness, as the
// stored format has them. Password members keep their stored names but carry the code "no
// value" and a field serializer that writes and reads nothing (see
// ostrin/ostrin_descriptors.h).
#include "ostrin/ostrin_descriptors.h"

#include "oxa/serialization/field_serializer.h"

using oxa::sertype::kBool;
using oxa::sertype::kByte;
using oxa::sertype::kInt16;
using oxa::sertype::kInt32;
using oxa::sertype::kInt64;
using oxa::sertype::kNone;
using oxa::sertype::kString16;
using oxa::sertype::kString8;

namespace {

// Writes nothing and reads nothing, and says so with 0: a member kept out of every store
// and stream. (The type code alone would do the same, but a structure whose last field has
// no value would report "false" (1) for the whole structure.)
class UnstoredField final : public oxa::FieldSerializer {
 public:
  constexpr UnstoredField() noexcept = default;
  oxa::result_t SerializeToStorage(const void*, oxa::IStorage*) override { return oxa::sOk; }
  oxa::result_t Serialize(const void*, oxa::types::vector_t<std::uint8_t>* bytes) override {
    if (bytes) bytes->clear();
    return oxa::sOk;
  }
  oxa::result_t DeserializeFromStorage(void* const*, oxa::IStorage*) override { return oxa::sOk; }
  oxa::result_t Deserialize(void* const*, const std::uint8_t*, std::uint32_t) override { return oxa::sOk; }
};

constinit UnstoredField g_unstored;

constexpr oxa::SerFieldDescriptor Unstored(oxa::SerFieldDescriptor field) noexcept {
  field.serializer = &g_unstored;
  return field;
}

}  // namespace

// A password member: present in the structure and the field list, never serialized.
#define OSTRIN_UNSTORED_AS(member, nameText) Unstored(OXA_SER_FIELD_CODE_AS(member, nameText, kNone))

OXA_SER_DEFINE(data_storage::IndexedKeyValueStorageFactorySettings, "IndexedKeyValueStorageFactorySettings",
               OXA_SER_FIELD_CODE(storagesRootPath, kString16));

OXA_SER_DEFINE(network_services::HttpHeaderItem, "HttpHeaderItem", OXA_SER_FIELD_CODE_AS(name, "Name", kString8),
               OXA_SER_FIELD_CODE_AS(value, "Value", kString8));

OXA_SER_DEFINE(network_services::HttpProgressInfo, "HttpProgressInfo",
               OXA_SER_FIELD_CODE_AS(uploadFullSize, "UploadFullSize", kInt64),
               OXA_SER_FIELD_CODE_AS(uploadProcessedSize, "UploadProcessedSize", kInt64),
               OXA_SER_FIELD_CODE_AS(downloadFullSize, "DownloadFullSize", kInt64),
               OXA_SER_FIELD_CODE_AS(downloadCurrentSize, "DownloadCurrentSize", kInt64));

OXA_SER_DEFINE(network_services::HttpRequestInfo, "HttpRequestInfo", OXA_SER_FIELD_CODE_AS(url, "Url", kString16),
               OXA_SER_FIELD_CODE_AS(requestType, "RequestType", kInt32),
               OXA_SER_DESCRIBED_PTR_AS(requestParams, "RequestParams", network_services::HttpRequestParams::kSerId));

OXA_SER_DEFINE(network_services::HttpRequestParams, "HttpRequestParams",
               OXA_SER_FIELD_AS(headerFields, "HeaderFields"),
               OXA_SER_FIELD_CODE_AS(connectionTimeOut, "ConnectionTimeOut", kInt32),
               OXA_SER_FIELD_CODE_AS(requestTimeOut, "RequestTimeOut", kInt32),
               OXA_SER_FIELD_CODE_AS(maximumRedirectsCount, "MaximumRedirectsCount", kInt16),
               OXA_SER_DESCRIBED_PTR_AS(authorizationSettings, "AuthorizationSettings",
                                        network_services::HttpAuthorizationSettings::kSerId),
               // The stored name keeps its historical spelling.
               OXA_SER_FIELD_CODE_AS(sslCertificatesFile, "SslCerificatesFile", kString16));

OXA_SER_DEFINE(network_services::HttpResponseParams, "HttpResponseParams",
               OXA_SER_FIELD_AS(headerFields, "HeaderFields"),
               OXA_SER_FIELD_CODE_AS(dataContentType, "DataContentType", kString8),
               OXA_SER_FIELD_CODE_AS(statusCode, "StatusCode", kInt16),
               OXA_SER_FIELD_CODE_AS(serverAddress, "ServerAddress", kString8));

OXA_SER_DEFINE(network_services::HttpsEncryptionInfo, "HttpsEncryptionInfo",
               OXA_SER_FIELD_CODE_AS(keyExchangeAlgorithmId, "KeyExchangeAlgorithmId", kByte),
               OXA_SER_FIELD_CODE_AS(authenticationAlgorithmId, "AuthenticationAlgorithmId", kByte),
               OXA_SER_FIELD_CODE_AS(encryptionAlgorithmId, "EncryptionAlgorithmId", kByte),
               OXA_SER_FIELD_CODE_AS(digestAlgorithmId, "DigestAlgorithmId", kByte));

OXA_SER_DEFINE(network_services::HttpAuthorizationSettings, "HttpAuthorizationSettings");

OXA_SER_DEFINE(network_services::HttpProxyBasicAuthorization, "HttpProxyBasicAuthorization",
               OXA_SER_BASE(network_services::HttpAuthorizationSettings),
               OXA_SER_FIELD_CODE_AS(userName, "UserName", kString8),
               OSTRIN_UNSTORED_AS(password, "Password"));

OXA_SER_DEFINE(network_services::HttpProxyNtlmAuthorization, "HttpProxyNtlmAuthorization",
               OXA_SER_BASE(network_services::HttpAuthorizationSettings),
               OXA_SER_FIELD_CODE_AS(userName, "UserName", kString16),
               OXA_SER_FIELD_CODE_AS(domainName, "DomainName", kString16),
               OSTRIN_UNSTORED_AS(password, "Password"));

OXA_SER_DEFINE(network_services::HttpNegotiateAuthorization, "HttpNegotiateAuthorization",
               OXA_SER_BASE(network_services::HttpAuthorizationSettings),
               OXA_SER_FIELD_CODE_AS(userName, "UserName", kString16),
               OXA_SER_FIELD_CODE_AS(domainName, "DomainName", kString16),
               OSTRIN_UNSTORED_AS(password, "Password"));

OXA_SER_DEFINE(network_services::HttpProxySettings, "HttpProxySettings", OXA_SER_FIELD_CODE_AS(host, "Host", kString8),
               OXA_SER_FIELD_CODE_AS(port, "Port", kInt32),
               OXA_SER_DESCRIBED_PTR_AS(authorizationSettings, "AuthorizationSettings",
                                        network_services::HttpAuthorizationSettings::kSerId));

OXA_SER_DEFINE(network_services::ProxyAuthentication, "ProxyAuthentication",
               OXA_SER_FIELD_CODE(authType, kInt32), OXA_SER_FIELD_CODE(userName, kString16),
               OSTRIN_UNSTORED_AS(password, "password"));

OXA_SER_DEFINE(network_services::ProxySettings, "ProxySettings", OXA_SER_FIELD_CODE(proxyHost, kString16),
               OXA_SER_FIELD_CODE(proxyPort, kInt16), OXA_SER_FIELD(proxyAuth),
               OXA_SER_FIELD_CODE(proxyType, kInt32));

OXA_SER_DEFINE(network_services::ProxySettingsProviderSettings, "ProxySettingsProviderSettings",
               OXA_SER_FIELD_CODE(mode, kInt32), OXA_SER_FIELD(defaultProxy), OXA_SER_FIELD_CODE(useIESetting, kBool),
               OXA_SER_FIELD_CODE(useProxyForLocalAddresses, kBool), OXA_SER_FIELD_CODE(cacheTimeout, kInt32),
               OXA_SER_FIELD_CODE(cacheClientSettingsTimeout, kInt32),
               OXA_SER_FIELD_CODE(cacheErrorResolvingTimeout, kInt32));

OXA_SER_DEFINE(memory_monitor::MemoryMonitorSettings, "MemoryMonitorSettings",
               OXA_SER_FIELD_CODE(samplingPeriod, kInt32), OXA_SER_FIELD_CODE(trimmingDelay, kInt32),
               OXA_SER_FIELD_CODE(initialTrimmingDelay, kInt32), OXA_SER_FIELD_CODE(idleTrimmingTimeout, kInt32));

OXA_SER_DEFINE(ps::Endpoint, "Endpoint", OXA_SER_FIELD_CODE(host, kString16),
               OXA_SER_FIELD_CODE_AS(port, "prot", kInt16));

OXA_SER_DEFINE(ps::ProxyAuth, "ProxyAuth", OXA_SER_FIELD_CODE(username, kString16),
               OSTRIN_UNSTORED_AS(password, "password"));

OXA_SER_DEFINE(ps::ProxySettings, "ProxySettings", OXA_SER_FIELD(proxyEndpoint), OXA_SER_FIELD(proxyAuth),
               OXA_SER_FIELD_CODE(proxyType, kInt32));

OXA_SER_DEFINE(filesystem_services::CatalogCacheSettings, "CatalogCacheSettings",
               OXA_SER_FIELD_CODE(catalogRootPath, kString16),
               OXA_SER_FIELD_CODE(verificationValidityTime, kInt64));

OXA_SER_DEFINE(network_services::mailer::Recipient, "Recipient", OXA_SER_FIELD_CODE(type, kByte),
               OXA_SER_FIELD_CODE(address, kString16), OXA_SER_FIELD_CODE(displayName, kString16));

OXA_SER_DEFINE(network_services::mailer::Attachment, "Attachment", OXA_SER_FIELD_CODE(filePath, kString16),
               OXA_SER_FIELD_CODE(displayName, kString16));
