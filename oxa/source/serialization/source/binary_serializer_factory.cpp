#include "binary_serializer_factory.h"

#include "binary_serializer.h"

namespace oxa::services {

result_t BinarySerializerFactory::CreateBinarySerializer(IMetaInfoProvider* metaInfo, std::uint32_t version,
                                                         bool useLocatorMetaInfo, IBinarySerializer2** out) {
  if (!out) return eInvalidArgument;
  Object<BinarySerializer, SimpleObjectFactory>* serializer = nullptr;
  const result_t r = Object<BinarySerializer, SimpleObjectFactory>::Create(GetServiceLocator(), &serializer,
                                                                            metaInfo, version, useLocatorMetaInfo);
  if (r < 0) return r;
  *out = static_cast<IBinarySerializer2*>(serializer);
  return sOk;
}

}  // namespace oxa::services
