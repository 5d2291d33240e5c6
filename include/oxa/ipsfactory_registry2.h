// Proxy/stub factory registry that can list the interface ids it serves; the form in
// which module registries are added to the process-wide registry.
#pragma once

#include <cstdint>

#include "oxa/ipsfactory_registry.h"
#include "oxa/rtl/vector.h"

namespace oxa {

// Class id of this module's own table of proxy/stub factories.
inline constexpr clsid_t kClsidOxaServicePSFactoryRegistry = 0x2839fb5eu;

class IPSFactoryRegistry2 : public IPSFactoryRegistry {
 public:
  OXA_INTERFACE_ID(0xa96f285bu);

  // Replaces the content of ids with the interface ids this registry serves.
  virtual result_t GetFactoryIds(types::vector_t<std::uint32_t>& ids) = 0;

 protected:
  ~IPSFactoryRegistry2() = default;
};

}  // namespace oxa
