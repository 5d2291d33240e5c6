// Chaining of further service locators onto a locator: a lookup that the locator's own
// services do not answer is passed to the chained locators in order of addition.
#pragma once

#include "oxa/iservice_locator.h"

namespace oxa {

class IServiceLocatorRegistry : public IObject {
 public:
  OXA_INTERFACE_ID(0xd7afc705u);

  // Chains locator (one reference kept); 0x80000067 when it is chained already.
  virtual result_t Add(IServiceLocator* locator) = 0;
  // Unchains every occurrence of locator; 0x8000004c when it was not chained.
  virtual result_t Remove(IServiceLocator* locator) = 0;

 protected:
  ~IServiceLocatorRegistry() = default;
};

}  // namespace oxa
