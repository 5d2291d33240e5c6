// The settings word of an XML storage node; a child takes the word of the node that opened
// or created it.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"

namespace oxa {

// Bit 0: the node's own text is written as a CDATA section when it needs escaping (and
// does not contain "]]>"). Other bits are kept and change nothing.
inline constexpr std::uint32_t kXmlStorageCDataText = 0x1u;

class IXmlStorageSettings : public IObject {
 public:
  OXA_INTERFACE_ID(0x7ce0c413u);

  virtual result_t GetSettings(std::uint32_t* flags) = 0;
  virtual result_t SetSettings(std::uint32_t flags) = 0;

 protected:
  ~IXmlStorageSettings() = default;
};

}  // namespace oxa
