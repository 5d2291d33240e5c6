// The services module's proxy/stub factory registry: the entries of its two remotable
// interfaces, IMailer (0x5488d38a) and IProxySettingsProvider (0xdd4c14c3). A host adds it
// to its process-wide registry.
#pragma once

#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/source/system/source/ps_factory_registry_base.h"

namespace ostrin {

class OstrinPSFactoryRegistry : public oxa::PSFactoryRegistryBase {
 public:
  using interfaces = oxa::interface_list<oxa::IPSFactoryRegistry2, oxa::IPSFactoryRegistry>;
  using creation_policy = oxa::LocatorObjectFactory;

  explicit OstrinPSFactoryRegistry(oxa::IServiceLocator* locator);

  // Second construction step: creates the lock and registers the two entries in order;
  // an id present already (0x8000004d) stops the registration.
  oxa::result_t FinishConstruction();
};

}  // namespace ostrin
