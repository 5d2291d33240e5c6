// Class factories of the storage classes for the module's serialization class-id table.
#include "oxa/istorage_serializer.h"
#include "oxa/istorage_serializer_factory.h"
#include "oxa/ivalues_free_storage_adapter_factory.h"
#include "oxa/ixml_storage_factory.h"
#include "oxa/ixml_storage_factory2.h"
#include "oxa/rtl/object.h"
#include "oxa/serialization/serialization_class_factories.h"
#include "storage_serializer.h"
#include "values_free_storage_adapter.h"
#include "xml_storage_factory.h"

namespace oxa::services {

namespace {
template <class T>
result_t MakeFactory(IServiceLocator* locator, IObjectFactory** out) noexcept {
  return CreateClassFactory<T>(locator, iid_of<IObjectFactory>, reinterpret_cast<void**>(out));
}
}  // namespace

result_t GetStorageClassFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out) {
  if (!out) return eInvalidArgument;
  switch (clsid) {
    case kClsidStorageSerializer:
      return MakeFactory<StorageSerializer>(locator, out);
    case kClsidStorageSerializerFactory:
      return MakeFactory<StorageSerializerFactory>(locator, out);
    case kClsidXmlStorageFactory:
      return MakeFactory<XmlStorageFactory>(locator, out);
    case kClsidXmlStorageFactory2:
      return MakeFactory<XmlStorageFactory2>(locator, out);
    case kClsidValuesFreeStorageAdapterFactory:
      return MakeFactory<ValuesFreeStorageAdapterFactoryImpl>(locator, out);
    default:
      *out = nullptr;
      return eNotImplemented;
  }
}

}  // namespace oxa::services
