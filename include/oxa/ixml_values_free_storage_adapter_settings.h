// The flags of a values-free adapter, inherited by every adapter it creates.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"

namespace oxa {

// Bit 0: create nodes without the "empty" marker (they read back as values); OpenNode by
// name then also finds value nodes when the adapter works from its caches.
inline constexpr std::uint32_t kValuesFreeNoEmptyMarker = 0x1u;

class IXmlValuesFreeStorageAdapterSettings : public IObject {
 public:
  OXA_INTERFACE_ID(0x730b16dbu);

  virtual result_t GetFlags(std::uint32_t* flags) = 0;
  virtual result_t SetFlags(std::uint32_t flags) = 0;

 protected:
  ~IXmlValuesFreeStorageAdapterSettings() = default;
};

}  // namespace oxa
