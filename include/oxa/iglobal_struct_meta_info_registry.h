// The process-wide descriptor registry: searches its own descriptors and every provider
// registered with it, in order of registration.
#pragma once

#include "oxa/istruct_meta_info_registry.h"
#include "oxa/rtl/iobject.h"

namespace oxa {

// Class id of oxa::services::MetaInfoRegistryImpl.
inline constexpr clsid_t kClsidMetaInfoRegistry = 0xd7f83506u;

class IGlobalStructMetaInfoRegistry : public IObject {
 public:
  OXA_INTERFACE_ID(0x9f0effd8u);
  // Appends the registry (one reference held); 0x8000004d when it is already registered.
  virtual result_t Register(IStructMetaInfoRegistry* registry) = 0;
  // Removes it; 0x8000004c when it is not registered.
  virtual result_t Unregister(IStructMetaInfoRegistry* registry) = 0;

 protected:
  ~IGlobalStructMetaInfoRegistry() = default;
};

}  // namespace oxa
