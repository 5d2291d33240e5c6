// Class factory: a module's oxaGetObjectFactory hands out one per class id.
#pragma once

#include "oxa/iservice_locator.h"

namespace oxa {

class IObjectFactory : public IObject {
 public:
  OXA_INTERFACE_ID(0x80077a33u);
  virtual result_t CreateInstance(IServiceLocator* locator, iid_t iid, void** out) = 0;

 protected:
  ~IObjectFactory() = default;
};

}  // namespace oxa
