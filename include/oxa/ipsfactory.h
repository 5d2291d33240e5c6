// Maker of the proxy and the stub of one remotable interface. The registries below only
// store and hand out these objects; the remoting layer creates and uses them.
#pragma once

#include "oxa/rtl/iobject.h"

namespace oxa {

class IPSFactory : public IObject {
 public:
  OXA_INTERFACE_ID(0x9c6d308au);

 protected:
  ~IPSFactory() = default;
};

}  // namespace oxa
