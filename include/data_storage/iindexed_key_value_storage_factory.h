// Opens key-value stores by storage name under a configured storages root: the file of
// storage N is the root, "/" and N followed by ".kvdb".
#pragma once

#include "data_storage/iindexed_key_value_storage.h"
#include "oxa/rtl/string.h"

namespace data_storage {

// Class ids of the factories that answer this interface and its settings interfaces.
inline constexpr oxa::clsid_t kClsidKeyValueStorageFactoryWithSettings = 0xa126b8e4u;
// Also makes the root owned by the process's user and group and limits it to the owner.
inline constexpr oxa::clsid_t kClsidProtectedKeyValueStorageFactoryWithSettings = 0x10594d35u;

class IIndexedKeyValueStorageFactory : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x5b27b9c0u);

  // Opens (creating when missing) the storage of that name; a missing root is created.
  virtual oxa::result_t CreateStorage(const oxa::string16_t& name, IIndexedKeyValueStorage** storage) = 0;
  // Removes the storage's files; 0x8000004c when absent. Never creates the root.
  virtual oxa::result_t DeleteStorage(const oxa::string16_t& name) = 0;

 protected:
  ~IIndexedKeyValueStorageFactory() = default;
};

}  // namespace data_storage
