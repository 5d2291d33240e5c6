// Reading and replacing the settings of a storage factory that works on storage names.
#pragma once

#include "data_storage/indexed_key_value_storage_factory_settings.h"
#include "oxa/rtl/iobject.h"

namespace data_storage {

class IIndexedKeyValueStorageFactorySettings : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0xecade765u);
  virtual oxa::result_t SetSettings(const IndexedKeyValueStorageFactorySettings& settings) = 0;
  virtual oxa::result_t GetSettings(IndexedKeyValueStorageFactorySettings& settings) = 0;

 protected:
  ~IIndexedKeyValueStorageFactorySettings() = default;
};

}  // namespace data_storage
