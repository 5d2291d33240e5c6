// Where a storage serializer failure happened: node, object, field and element index.
#pragma once

#include <cstdint>

#include "oxa/istorage.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/ser_obj_descriptor.h"
#include "oxa/rtl/string.h"

namespace oxa {

struct StorageSerializerErrorContext {
  // The name of the structure being processed.
  string8_t objectName;
  // The field being processed (empty for the object header).
  string8_t fieldName;
  // The leading part of the structure's descriptor.
  std::uint32_t serId = 0;
  std::uint32_t size = 0;
  // The field record (its name pointer refers to static descriptor data).
  SerFieldDescriptor field = kSerFieldEnd;
  // The element index inside a vector, -1 outside vectors.
  std::int32_t index = -1;
  // The field's type code is a scalar code (below 0x1000).
  bool plainField = false;
};

class IStorageSerializerErrorContext : public IObject {
 public:
  OXA_INTERFACE_ID(0xfec74de4u);

  // The node where the failure happened, with one reference.
  virtual result_t GetStorage(IStorage** node) = 0;
  // A copy of the context.
  virtual result_t GetContext(StorageSerializerErrorContext* context) = 0;
  // The next error of the chain with one reference; 1 and null when there is none;
  // 0x80000046 for a null out pointer.
  virtual result_t GetNextError(IObject** next) = 0;

 protected:
  ~IStorageSerializerErrorContext() = default;
};

}  // namespace oxa
