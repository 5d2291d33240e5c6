// Maker of storage serializers with the caller's descriptor source.
#pragma once

#include <cstdint>

#include "oxa/istorage_serializer2.h"
#include "oxa/rtl/iobject.h"

namespace oxa {

class IMetaInfoProvider;

// services::StorageSerializerFactory.
inline constexpr clsid_t kClsidStorageSerializerFactory = 0x66053a85u;

class IStorageSerializerFactory : public IObject {
 public:
  OXA_INTERFACE_ID(0xe2f30fb9u);

  // A new storage serializer over the factory's locator. source (may be null) is asked
  // first for descriptors; when the low byte of useLocatorProvider is non-zero the
  // locator's IMetaInfoProvider is asked after it.
  virtual result_t CreateStorageSerializer(IMetaInfoProvider* source, std::uint32_t useLocatorProvider,
                                           IStorageSerializer2** out) = 0;

 protected:
  ~IStorageSerializerFactory() = default;
};

}  // namespace oxa
