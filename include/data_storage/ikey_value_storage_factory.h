// Opens key-value stores by full file path.
#pragma once

#include "data_storage/iindexed_key_value_storage.h"
#include "oxa/rtl/string.h"

namespace data_storage {

// Class id of data_storage::KeyValueStorageFactoryImpl, which answers this interface and
// IKeyValueStorageManager.
inline constexpr oxa::clsid_t kClsidKeyValueStorageFactoryImpl = 0xfdff45e2u;

class IKeyValueStorageFactory : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x1c0e6b36u);

  // Opens the store file at path (created, owner-only, when missing; its folder must exist).
  virtual oxa::result_t CreateStorage(const oxa::string16_t& path, IIndexedKeyValueStorage** storage) = 0;
  // An in-memory store filled from the file at path; the file is left in DELETE journal mode.
  virtual oxa::result_t CreateStorageInMemory(const oxa::string16_t& path, IIndexedKeyValueStorage** storage) = 0;

 protected:
  ~IKeyValueStorageFactory() = default;
};

}  // namespace data_storage
