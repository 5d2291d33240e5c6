// Finds the descriptor of a structure by its serialization id; the process's provider is
// reached through the service locator.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/ser_obj_descriptor.h"

namespace oxa {

class IMetaInfoProvider : public IObject {
 public:
  OXA_INTERFACE_ID(0xfe7da4e6u);
  // 0 and the descriptor, or 0x8000004c when the id is unknown (output untouched).
  virtual result_t GetMetaInfo(std::uint32_t serId, const SerObjDescriptor** descriptor) = 0;
  // Registers the descriptor under serId.
  virtual result_t RegisterMetaInfo(std::uint32_t serId, const SerObjDescriptor* descriptor) = 0;
  // Registers the descriptor under its own serialization id.
  virtual result_t RegisterMetaInfo(const SerObjDescriptor* descriptor) = 0;

 protected:
  ~IMetaInfoProvider() = default;
};

}  // namespace oxa
