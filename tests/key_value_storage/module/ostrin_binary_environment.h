// A binary serializer for the services module's descriptor tests: a test locator with an
// allocator, a tracer and a descriptor map that holds every descriptor of the module.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "binary_serializer.h"
#include "ostrin/ostrin_descriptors.h"
#include "oxa/rtl/object.h"
#include "oxa/serialization/serobj_sync_registrar.h"
#include "support/service_locator.h"

namespace ostrin_test {

using Bytes = std::vector<std::uint8_t>;

// Every descriptor the module defines, registered or not.
inline std::vector<const oxa::SerObjDescriptor*> AllDescriptors() {
  using namespace network_services;
  using oxa::GetSerDescriptor;
  return {GetSerDescriptor<data_storage::IndexedKeyValueStorageFactorySettings>(),
          GetSerDescriptor<HttpHeaderItem>(),
          GetSerDescriptor<HttpProgressInfo>(),
          GetSerDescriptor<HttpRequestInfo>(),
          GetSerDescriptor<HttpRequestParams>(),
          GetSerDescriptor<HttpResponseParams>(),
          GetSerDescriptor<HttpsEncryptionInfo>(),
          GetSerDescriptor<HttpAuthorizationSettings>(),
          GetSerDescriptor<HttpProxyBasicAuthorization>(),
          GetSerDescriptor<HttpProxyNtlmAuthorization>(),
          GetSerDescriptor<HttpNegotiateAuthorization>(),
          GetSerDescriptor<HttpProxySettings>(),
          GetSerDescriptor<ProxyAuthentication>(),
          GetSerDescriptor<ProxySettings>(),
          GetSerDescriptor<ProxySettingsProviderSettings>(),
          GetSerDescriptor<memory_monitor::MemoryMonitorSettings>(),
          GetSerDescriptor<ps::Endpoint>(),
          GetSerDescriptor<ps::ProxyAuth>(),
          GetSerDescriptor<ps::ProxySettings>(),
          GetSerDescriptor<filesystem_services::CatalogCacheSettings>(),
          GetSerDescriptor<mailer::Recipient>(),
          GetSerDescriptor<mailer::Attachment>()};
}

class BinaryEnvironment {
 public:
  BinaryEnvironment() {
    EXPECT_EQ(registrar.Init(), 0);
    locator.services.emplace_back(oxa::iid_of<oxa::IMetaInfoProvider>, &registrar);
    for (const oxa::SerObjDescriptor* d : AllDescriptors()) registrar.RegisterMetaInfo(d);
    EXPECT_EQ(oxa::CreateObject(&locator, serializer), 0);
  }
  ~BinaryEnvironment() {
    serializer = nullptr;
    registrar.Destroy();
  }
  BinaryEnvironment(const BinaryEnvironment&) = delete;
  BinaryEnvironment& operator=(const BinaryEnvironment&) = delete;

  template <class T>
  Bytes Write(const T& object) {
    void* buffer = nullptr;
    std::uint32_t size = 0;
    const oxa::serobj_t pair{&object, oxa::GetSerDescriptor<T>()};
    const oxa::result_t r = serializer->SerializeEx(&pair, &locator.allocator, &buffer, &size, 0);
    EXPECT_EQ(r, oxa::sOk) << pair.descriptor->name;
    Bytes out;
    if (r >= 0) {
      out.assign(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + size);
      locator.allocator.Free(buffer);
    }
    return out;
  }

  // Reads bytes into the existing object.
  template <class T>
  oxa::result_t Read(const Bytes& bytes, T& object) {
    const oxa::types::range_t<const std::uint8_t*> input(bytes.data(), bytes.data() + bytes.size());
    oxa::anydescrptr_t holder(&object, oxa::GetSerDescriptor<T>(), nullptr);
    std::uint32_t used = 0;
    const oxa::result_t r = serializer->DeserializeEx(&input, &holder, &used, 0);
    holder.release_object();
    return r;
  }

  // Writes object, reads the stream into a fresh object and checks that writing that one
  // gives the same stream.
  template <class T>
  T RoundTrip(const T& object) {
    const Bytes bytes = Write(object);
    T back;
    EXPECT_EQ(Read(bytes, back), oxa::sOk) << oxa::GetSerDescriptor<T>()->name;
    EXPECT_EQ(Write(back), bytes) << oxa::GetSerDescriptor<T>()->name;
    return back;
  }

  oxa::IAllocator* Allocator() { return &locator.allocator; }

  oxa::test::ServiceLocator locator;
  oxa::AutoObject<oxa::SerobjSyncRegistrar> registrar;
  oxa::objptr_t<oxa::Object<oxa::services::BinarySerializer, oxa::SimpleObjectFactory>> serializer;
};

}  // namespace ostrin_test
