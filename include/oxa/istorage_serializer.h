// Writes described structures into storage trees and reads them back.
#pragma once

#include "oxa/istorage.h"
#include "oxa/rtl/anydescrptr.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/ser_obj_descriptor.h"

namespace oxa {

// services::StorageSerializer, served as "OXA Storage Serializer".
inline constexpr clsid_t kClsidStorageSerializer = 0x79131e29u;

class IStorageSerializer : public IObject {
 public:
  OXA_INTERFACE_ID(0x16fb48d6u);

  // Writes the object's values and children into node.
  virtual result_t Serialize(IStorage* node, const void* object, const SerObjDescriptor* descriptor) = 0;
  virtual result_t Serialize(const anydescrptr_t* object, IStorage* node) = 0;
  // Reads node into *object; a null *object is created with the serializer's allocator, a
  // null *descriptor is found by the node's "unique_id" and returned.
  virtual result_t Deserialize(IStorage* node, void** object, const SerObjDescriptor** descriptor) = 0;
  // As above; an empty described pointer receives the new object, its descriptor and
  // the allocator that made it.
  virtual result_t Deserialize(anydescrptr_t* object, IStorage* node) = 0;

 protected:
  ~IStorageSerializer() = default;
};

}  // namespace oxa
