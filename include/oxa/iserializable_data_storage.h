// A keyed store of whole described objects in a storage tree: each object is one child
// node of the store's node, named after the object and written by the storage serializer.
#pragma once

#include "oxa/iserializable_data_storage_enumerator.h"
#include "oxa/rtl/anydescrptr.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/string.h"

namespace oxa {

class ISerializableDataStorage : public IObject {
 public:
  OXA_INTERFACE_ID(0xde276f45u);

  // Reads the object stored under name into object; the tree's failure when it is missing.
  virtual result_t LoadObject(const string16_t& name, anydescrptr_t* object) = 0;
  // Stores object under name, replacing what was stored there. A failed write keeps the
  // object stored before.
  virtual result_t SaveObject(const string16_t& name, const anydescrptr_t* object) = 0;
  virtual result_t RemoveObject(const string16_t& name) = 0;
  // 0 when an object is stored under name, 1 when not.
  virtual result_t HasObject(const string16_t& name) = 0;
  virtual result_t CreateEnumerator(ISerializableDataStorageEnumerator** enumerator) = 0;
  virtual result_t RemoveAll() = 0;

 protected:
  ~ISerializableDataStorage() = default;
};

}  // namespace oxa
