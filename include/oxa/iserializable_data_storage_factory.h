// Makes serializable data storages over storage nodes.
#pragma once

#include "oxa/iserializable_data_storage.h"
#include "oxa/istorage.h"
#include "oxa/rtl/iobject.h"

namespace oxa {

// oxa::SerializableDataStorageFactory.
inline constexpr clsid_t kClsidSerializableDataStorageFactory = 0x3138f78du;

class ISerializableDataStorageFactory : public IObject {
 public:
  OXA_INTERFACE_ID(0x6e70fd8au);

  // A data storage whose objects are the child nodes of node (which it keeps referenced).
  virtual result_t CreateDataStorage(IStorage* node, ISerializableDataStorage** storage) = 0;

 protected:
  ~ISerializableDataStorageFactory() = default;
};

}  // namespace oxa
