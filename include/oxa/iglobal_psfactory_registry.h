// The process-wide proxy/stub factory registry's list of module registries: a lookup
// that its own table does not answer is passed to the added registries in order.
#pragma once

#include "oxa/ipsfactory_registry2.h"

namespace oxa {

// Class id of the process-wide proxy/stub factory registry.
inline constexpr clsid_t kClsidPSFactoryRegistry = 0x59e90960u;

class IGlobalPSFactoryRegistry : public IObject {
 public:
  OXA_INTERFACE_ID(0x3e301f74u);

  // Adds registry (one reference kept); 0x8000004d when it is added already.
  virtual result_t Register(IPSFactoryRegistry2* registry) = 0;
  // Removes registry; 0x8000004c when it was not added.
  virtual result_t Unregister(IPSFactoryRegistry2* registry) = 0;

 protected:
  ~IGlobalPSFactoryRegistry() = default;
};

}  // namespace oxa
