// Where a binary serializer call failed: the stream position, the structure and field.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/ser_obj_descriptor.h"
#include "oxa/rtl/string.h"

namespace oxa {

struct BinaryErrorContext {
  string8_t typeName;
  string8_t fieldName;
  // True when the field's own flag word is below 0x1000.
  bool plainField = false;
  // The vector element index, -1 outside vectors.
  std::int32_t index = -1;
  SerObjDescriptor descriptor{};
  SerFieldDescriptor field{};
};

class IBinarySerializerErrorContext : public IObject {
 public:
  OXA_INTERFACE_ID(0x8a6b996du);
  virtual result_t GetPosition(std::uint32_t* position) = 0;
  virtual result_t GetContext(BinaryErrorContext* context) = 0;
  // The next error of the chain with one reference and 0, or null and 1 at the end.
  virtual result_t GetNext(IBinarySerializerErrorContext** next) = 0;

 protected:
  ~IBinarySerializerErrorContext() = default;
};

}  // namespace oxa
