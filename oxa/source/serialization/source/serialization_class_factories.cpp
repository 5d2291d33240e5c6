#include "oxa/serialization/serialization_class_factories.h"

#include "binary_serializer.h"
#include "binary_serializer_factory.h"
#include "core_descriptor_providers.h"
#include "metainfo_registry_impl.h"
#include "oxa/ibinary_serializer_factory.h"
#include "oxa/iglobal_struct_meta_info_registry.h"
#include "oxa/rtl/object.h"

namespace oxa::services {

namespace {
template <class T, class ObjectT = default_object_t<T>>
result_t MakeFactory(IServiceLocator* locator, IObjectFactory** out) noexcept {
  return CreateClassFactory<T, ObjectT>(locator, iid_of<IObjectFactory>, reinterpret_cast<void**>(out));
}

result_t NotServed(IObjectFactory** out) noexcept {
  *out = nullptr;
  return eNotImplemented;
}
}  // namespace

result_t GetBinarySerializerClassFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out) {
  if (!out) return eInvalidArgument;
  switch (clsid) {
    case kClsidBinarySerializer:
      return MakeFactory<BinarySerializer>(locator, out);
    case kClsidBinarySerializerFactory:
      return MakeFactory<BinarySerializerFactory>(locator, out);
    default:
      return NotServed(out);
  }
}

result_t GetDescriptorRegistryClassFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out) {
  if (!out) return eInvalidArgument;
  switch (clsid) {
    case kClsidMetaInfoRegistry:
      return MakeFactory<MetaInfoRegistryImpl>(locator, out);
    case kClsidOxaServicesMetaInfoDescriptors:
      return MakeFactory<OxaServicesMetaInfoDescriptors>(locator, out);
    case kClsidThreadManagerMetaInfoDescriptors:
      return MakeFactory<ThreadManagerMetaInfoDescriptors>(locator, out);
    default:
      return NotServed(out);
  }
}

}  // namespace oxa::services
