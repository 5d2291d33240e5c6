#include "ostrin_meta_info_descriptors.h"

#include <iterator>

#include "ostrin/ostrin_descriptors.h"

namespace ostrin {

namespace {

template <class T>
constexpr oxa::SerObjDescriptorCell* CellOf() noexcept {
  return &oxa::ser_descriptor_traits<T>::cell;
}

// Registration order is fixed. HttpProgressInfo, HttpsEncryptionInfo and the mailer's
// records are described but not registered.
constexpr oxa::SerObjDescriptorCell* kRegistered[] = {
    CellOf<data_storage::IndexedKeyValueStorageFactorySettings>(),
    CellOf<network_services::HttpHeaderItem>(),
    CellOf<network_services::HttpRequestInfo>(),
    CellOf<network_services::HttpRequestParams>(),
    CellOf<network_services::HttpResponseParams>(),
    CellOf<network_services::HttpAuthorizationSettings>(),
    CellOf<network_services::HttpProxyBasicAuthorization>(),
    CellOf<network_services::HttpProxyNtlmAuthorization>(),
    CellOf<network_services::HttpNegotiateAuthorization>(),
    CellOf<network_services::HttpProxySettings>(),
    CellOf<network_services::ProxyAuthentication>(),
    CellOf<network_services::ProxySettings>(),
    CellOf<network_services::ProxySettingsProviderSettings>(),
    CellOf<memory_monitor::MemoryMonitorSettings>(),
    CellOf<ps::Endpoint>(),
    CellOf<ps::ProxyAuth>(),
    CellOf<ps::ProxySettings>(),
    CellOf<filesystem_services::CatalogCacheSettings>(),
};

}  // namespace

oxa::types::range_t<oxa::SerObjDescriptorCell* const*> OstrinMetaInfoDescriptors::Descriptors() noexcept {
  return {kRegistered, kRegistered + std::size(kRegistered)};
}

}  // namespace ostrin
