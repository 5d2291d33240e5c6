#include "key_value_storage_class_table.h"

#include "data_storage/iindexed_key_value_storage_factory.h"
#include "data_storage/ikey_value_storage_factory.h"
#include "data_storage/indexed_key_value/idata_source_factory.h"
#include "data_source_factory_impl.h"
#include "key_value_storage_factory_impl.h"
#include "key_value_storage_factory_with_settings.h"
#include "oxa/rtl/object.h"

namespace data_storage {

namespace {
template <class T>
oxa::result_t MakeFactory(oxa::IServiceLocator* locator, oxa::IObjectFactory** out) noexcept {
  return oxa::CreateClassFactory<T>(locator, oxa::iid_of<oxa::IObjectFactory>, reinterpret_cast<void**>(out));
}
}  // namespace

oxa::result_t GetObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid, oxa::IObjectFactory** out) {
  switch (clsid) {
    case kClsidProtectedKeyValueStorageFactoryWithSettings:
      return MakeFactory<ProtectedKeyValueStorageFactoryWithSettings>(locator, out);
    case kClsidKeyValueStorageFactoryWithSettings:
      return MakeFactory<KeyValueStorageFactoryWithSettings>(locator, out);
    case kClsidKeyValueStorageFactoryImpl:
      return MakeFactory<KeyValueStorageFactoryImpl>(locator, out);
    case indexed_key_value::kClsidDataSourceFactoryImpl:
      return MakeFactory<indexed_key_value::DataSourceFactoryImpl>(locator, out);
    default:
      *out = nullptr;
      return oxa::eNotImplemented;
  }
}

}  // namespace data_storage
