// A key-value store: records of a key and a value (byte sequences), each reachable by its
// key and by its 64-bit row id.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/range.h"
#include "oxa/rtl/vector.h"

namespace data_storage {

// Bytes handed to the store: read during the call only.
using byte_range_t = oxa::types::range_t<const unsigned char*>;
// Bytes handed back: the previous content is dropped, the vector then holds exactly the
// stored bytes.
using byte_vector_t = oxa::types::vector_t<unsigned char>;
using row_id_t = std::int64_t;

class IIndexedKeyValueStorageEnumerator;

class IIndexedKeyValueStorage : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x44722379u);

  // 0 and the new record's id; 0x80010105 and the present record's id when the key exists
  // (its value is left as it was).
  virtual oxa::result_t Insert(const byte_range_t& key, const byte_range_t& value, row_id_t& id) = 0;
  // 0; 0x8000004c when no record has the key.
  virtual oxa::result_t Update(const byte_range_t& key, const byte_range_t& value) = 0;
  // 0; 0x8000004c when no record has the id.
  virtual oxa::result_t UpdateById(row_id_t id, const byte_range_t& value) = 0;
  // 0 with the value and id; 0x8000004c (outputs untouched) when the key is absent.
  virtual oxa::result_t Get(const byte_range_t& key, byte_vector_t& value, row_id_t& id) = 0;
  // 0 with key and value; 0x8000004c when the id is absent.
  virtual oxa::result_t GetById(row_id_t id, byte_vector_t& key, byte_vector_t& value) = 0;
  // 0; 0x8000004c when no record has the key.
  virtual oxa::result_t Remove(const byte_range_t& key) = 0;
  // 0; 0x8000004c when no record has the id.
  virtual oxa::result_t RemoveById(row_id_t id) = 0;
  // A new enumerator over the records, with one reference for the caller.
  virtual oxa::result_t CreateEnumerator(IIndexedKeyValueStorageEnumerator** enumerator) = 0;
  virtual oxa::result_t Vacuum() = 0;
  // Removes every record.
  virtual oxa::result_t Clear() = 0;

 protected:
  ~IIndexedKeyValueStorage() = default;
};

}  // namespace data_storage
