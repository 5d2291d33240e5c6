// A table of descriptors by serialization id, as every descriptor provider offers it.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/ser_obj_descriptor.h"
#include "oxa/rtl/vector.h"

namespace oxa {

class IStructMetaInfoRegistry : public IObject {
 public:
  OXA_INTERFACE_ID(0xa53230cbu);
  // The registered serialization ids in ascending unsigned order.
  virtual result_t GetMetaInfoIds(types::vector_t<std::uint32_t>& ids) = 0;
  // 0 and the descriptor, or 0x8000004c (output untouched).
  virtual result_t GetMetaInfo(std::uint32_t serId, const SerObjDescriptor** descriptor) = 0;
  // 0, or 0x8000004d when the id is present.
  virtual result_t RegisterMetaInfo(const SerObjDescriptor* descriptor) = 0;
  // 0, or 0x8000004c when the id is absent.
  virtual result_t UnregisterMetaInfo(std::uint32_t serId) = 0;

 protected:
  ~IStructMetaInfoRegistry() = default;
};

}  // namespace oxa
