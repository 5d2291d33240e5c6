// This module's table of the proxy/stub factories of its own remotable interfaces; a
// host adds it to the process-wide registry so that connections find those factories.
#pragma once

#include "oxa/rtl/interface_list.h"
#include "ps_factory_registry_base.h"

class OxaServicePSFactoryRegistry : public oxa::PSFactoryRegistryBase {
 public:
  using interfaces = oxa::interface_list<oxa::IPSFactoryRegistry2, oxa::IPSFactoryRegistry>;

  explicit OxaServicePSFactoryRegistry(oxa::IServiceLocator* locator);

  // Second construction step: creates the lock and registers the table's creators in
  // order; an id present twice (0x8000004d) stops the registration.
  oxa::result_t FinishConstruction();
};
