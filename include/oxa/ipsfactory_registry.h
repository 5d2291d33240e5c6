// Registry of proxy/stub factories by interface id, through which the remoting layer
// finds how to marshal an interface.
#pragma once

#include "oxa/ipsfactory.h"

namespace oxa {

class IPSFactoryRegistry : public IObject {
 public:
  OXA_INTERFACE_ID(0x75d05098u);

  // Keeps one reference to factory under iid.
  virtual result_t RegisterFactory(iid_t iid, IPSFactory* factory) = 0;
  virtual result_t UnregisterFactory(iid_t iid) = 0;
  // Stores the factory of iid with one reference in *out; 0x8000004c when there is none.
  virtual result_t GetFactory(iid_t iid, IPSFactory** out) = 0;

 protected:
  ~IPSFactoryRegistry() = default;
};

}  // namespace oxa
