// First settings of a storage factory that works on storage names.
#pragma once

#include "data_storage/indexed_key_value_storage_factory_settings.h"
#include "oxa/rtl/iobject.h"

namespace data_storage {

class IIndexedKeyValueStorageFactoryConstructor : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0xb548f4d8u);
  virtual oxa::result_t Construct(const IndexedKeyValueStorageFactorySettings& settings) = 0;

 protected:
  ~IIndexedKeyValueStorageFactoryConstructor() = default;
};

}  // namespace data_storage
