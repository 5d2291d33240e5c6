// Descriptors of the structures that the services module's components keep in settings
// and hand across processes: key-value storage settings, HTTP client records, proxy
// settings, the memory monitor's and the catalogue cache's settings, and the records of
// the remotable proxy settings provider and mailer.
//
// The descriptors are constant data of the module; OstrinMetaInfoDescriptors (class id
// below) registers those that the serializers find by serialization id. HttpProgressInfo,
// HttpsEncryptionInfo, Recipient and Attachment are described but not registered; the
// mailer's calls name the last two directly.
//
// Password members are described with the type code "no value" and a field serializer
// that writes and reads nothing: they stay in their structures, in the same place of the
// field list, but no password reaches a store or a stream in the clear.
#pragma once

#include "data_storage/indexed_key_value_storage_factory_settings.h"
#include "filesystem_services/catalog_cache_settings.h"
#include "memory_monitor/memory_monitor_settings.h"
#include "network_services/http_authorization.h"
#include "network_services/http_records.h"
#include "network_services/mailer/mail_records.h"
#include "network_services/proxy_settings.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/ser_descriptor_macros.h"
#include "ps/proxy_settings.h"

namespace ostrin {
// Class id of OstrinMetaInfoDescriptors.
inline constexpr oxa::clsid_t kClsidOstrinMetaInfoDescriptors = 0xb25dc118u;
}  // namespace ostrin

OXA_SER_DECLARE(data_storage::IndexedKeyValueStorageFactorySettings,
                data_storage::IndexedKeyValueStorageFactorySettings::kSerId);
OXA_SER_DECLARE(network_services::HttpHeaderItem, network_services::HttpHeaderItem::kSerId);
OXA_SER_DECLARE(network_services::HttpProgressInfo, network_services::HttpProgressInfo::kSerId);
OXA_SER_DECLARE(network_services::HttpRequestInfo, network_services::HttpRequestInfo::kSerId);
OXA_SER_DECLARE(network_services::HttpRequestParams, network_services::HttpRequestParams::kSerId);
OXA_SER_DECLARE(network_services::HttpResponseParams, network_services::HttpResponseParams::kSerId);
OXA_SER_DECLARE(network_services::HttpsEncryptionInfo, network_services::HttpsEncryptionInfo::kSerId);
OXA_SER_DECLARE(network_services::HttpAuthorizationSettings, network_services::HttpAuthorizationSettings::kSerId);
OXA_SER_DECLARE(network_services::HttpProxyBasicAuthorization, network_services::HttpProxyBasicAuthorization::kSerId);
OXA_SER_DECLARE(network_services::HttpProxyNtlmAuthorization, network_services::HttpProxyNtlmAuthorization::kSerId);
OXA_SER_DECLARE(network_services::HttpNegotiateAuthorization, network_services::HttpNegotiateAuthorization::kSerId);
OXA_SER_DECLARE(network_services::HttpProxySettings, network_services::HttpProxySettings::kSerId);
OXA_SER_DECLARE(network_services::ProxyAuthentication, network_services::ProxyAuthentication::kSerId);
OXA_SER_DECLARE(network_services::ProxySettings, network_services::ProxySettings::kSerId);
OXA_SER_DECLARE(network_services::ProxySettingsProviderSettings,
                network_services::ProxySettingsProviderSettings::kSerId);
OXA_SER_DECLARE(memory_monitor::MemoryMonitorSettings, memory_monitor::MemoryMonitorSettings::kSerId);
OXA_SER_DECLARE(ps::Endpoint, ps::Endpoint::kSerId);
OXA_SER_DECLARE(ps::ProxyAuth, ps::ProxyAuth::kSerId);
OXA_SER_DECLARE(ps::ProxySettings, ps::ProxySettings::kSerId);
OXA_SER_DECLARE(filesystem_services::CatalogCacheSettings, filesystem_services::CatalogCacheSettings::kSerId);
OXA_SER_DECLARE(network_services::mailer::Recipient, network_services::mailer::Recipient::kSerId);
OXA_SER_DECLARE(network_services::mailer::Attachment, network_services::mailer::Attachment::kSerId);
