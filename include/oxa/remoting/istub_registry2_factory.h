// Makes stub registries of their own, whose handles are numbered from 1.
#pragma once

#include "oxa/remoting/istub_registry2.h"

namespace oxa::remoting {

class IStubRegistry2Factory : public IObject {
 public:
  OXA_INTERFACE_ID(0x1bb51671u);
  virtual result_t CreateStubRegistry(IStubRegistry2** out) = 0;

 protected:
  ~IStubRegistry2Factory() = default;
};

}  // namespace oxa::remoting
