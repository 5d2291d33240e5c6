// Makes binary serializers with a chosen metainfo source.
#pragma once

#include <cstdint>

#include "oxa/ibinary_serializer2.h"
#include "oxa/imeta_info_provider.h"
#include "oxa/rtl/iobject.h"

namespace oxa {

// Class id of services::BinarySerializerFactory.
inline constexpr clsid_t kClsidBinarySerializerFactory = 0xa5fd79b7u;

class IBinarySerializerFactory : public IObject {
 public:
  OXA_INTERFACE_ID(0xed899ba4u);
  // metaInfo: an explicit descriptor source or null; version: 0 or 1; useLocatorMetaInfo:
  // also ask the locator's IMetaInfoProvider.
  virtual result_t CreateBinarySerializer(IMetaInfoProvider* metaInfo, std::uint32_t version,
                                          bool useLocatorMetaInfo, IBinarySerializer2** out) = 0;

 protected:
  ~IBinarySerializerFactory() = default;
};

}  // namespace oxa
