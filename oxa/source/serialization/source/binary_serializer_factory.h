// Makes binary serializers with a chosen metainfo source and the factory's locator.
#pragma once

#include "oxa/ibinary_serializer_factory.h"
#include "oxa/rtl/object.h"

namespace oxa::services {

class BinarySerializerFactory : public IBinarySerializerFactory, public ObjectRootEx<ServiceLocatorProvider> {
 public:
  using interfaces = interface_list<IBinarySerializerFactory>;

  explicit BinarySerializerFactory(IServiceLocator* locator) : ObjectRootEx(locator) {}

  result_t CreateBinarySerializer(IMetaInfoProvider* metaInfo, std::uint32_t version, bool useLocatorMetaInfo,
                                  IBinarySerializer2** out) override;
};

}  // namespace oxa::services
