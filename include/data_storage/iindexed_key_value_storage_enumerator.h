// Walks the records of a key-value store: MoveNext, then GetKey, GetValue or GetId while
// MoveNext returns 0; Reset starts again. Not a snapshot: the walk sees the table as it is.
#pragma once

#include "data_storage/iindexed_key_value_storage.h"

namespace data_storage {

class IIndexedKeyValueStorageEnumerator : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0xb95f8112u);

  // 0x8000006a when there is no current record; 0x8000004c when it was removed meanwhile.
  virtual oxa::result_t GetKey(byte_vector_t& key) = 0;
  virtual oxa::result_t GetValue(byte_vector_t& value) = 0;
  // 0x8000006a when there is no current record.
  virtual oxa::result_t GetId(row_id_t& id) = 0;
  // 0 on a record; 1 after the last one (the next call starts over).
  virtual oxa::result_t MoveNext() = 0;
  virtual oxa::result_t Reset() = 0;

 protected:
  ~IIndexedKeyValueStorageEnumerator() = default;
};

}  // namespace data_storage
