// One named key-value store that can be opened on request; each request yields a new
// store object owned by the caller.
#pragma once

#include "data_storage/iindexed_key_value_storage.h"

namespace data_storage::indexed_key_value {

class IDataSource : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x74de50ccu);
  virtual oxa::result_t CreateStorage(IIndexedKeyValueStorage** storage) = 0;

 protected:
  ~IDataSource() = default;
};

}  // namespace data_storage::indexed_key_value
