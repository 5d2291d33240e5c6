// The proxy/stub factory creators of the interfaces that the core services module carries
// across connections: the service locator, the scheduler, the asynchronous operation
// controller and the seven disk-access interfaces, in the order the module's table
// registers them.
#pragma once

#include <array>

#include "oxa/ipsfactory.h"
#include "oxa/iservice_locator.h"

namespace oxa::remoting {

struct PSFactoryCreatorEntry {
  iid_t iid;
  // Makes a new factory object of the interface (one reference in *out).
  result_t (*creator)(IServiceLocator* locator, IPSFactory** out);
};

extern const std::array<PSFactoryCreatorEntry, 10> kCoreServicePSFactoryCreators;

}  // namespace oxa::remoting
