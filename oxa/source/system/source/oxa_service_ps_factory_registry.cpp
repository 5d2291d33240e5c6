#include "oxa_service_ps_factory_registry.h"

#include "oxa/remoting/core_ps_factories.h"

OxaServicePSFactoryRegistry::OxaServicePSFactoryRegistry(oxa::IServiceLocator* locator)
    : PSFactoryRegistryBase(locator) {}

oxa::result_t OxaServicePSFactoryRegistry::FinishConstruction() {
  oxa::result_t r = InitLock();
  if (r < 0) return r;
  // The factories of this module's remotable interfaces, made on first use.
  for (const oxa::remoting::PSFactoryCreatorEntry& row : oxa::remoting::kCoreServicePSFactoryCreators) {
    r = RegisterCreator(row.iid, row.creator);
    if (r < 0) return r;
  }
  return oxa::sOk;
}
