// The proxy/stub factory registry of one remoting test process: a stand-alone registry
// with the factories of the given tables, served by the process's locator. Header-only
// and free of test-framework macros, so that fuzz targets use it too.
#pragma once

#include <initializer_list>

#include "oxa/ipsfactory_registry.h"
#include "oxa/remoting/ps_factory.h"
#include "oxa/rtl/object.h"
#include "remoting_process.h"
#include "standalone_ps_factory_registry.h"

namespace oxa::remote_test {

// Registers a factory registry with the tables' factories in process's locator; the
// registry is returned and must outlive the process's use of it.
inline objptr_t<IPSFactoryRegistry> ServePSFactories(RemotingProcess& process,
                                                     std::initializer_list<const remoting::PSCreatorTable*> tables) {
  Object<PSFactoryRegistry, LocatorObjectFactory>* made = nullptr;
  if (Object<PSFactoryRegistry, LocatorObjectFactory>::Create(&process.locator, &made) < 0 || !made) return {};
  objptr_t<IPSFactoryRegistry> factories = objptr_t<IPSFactoryRegistry>::adopt(made);
  for (const remoting::PSCreatorTable* table : tables) {
    objptr_t<IPSFactory> factory;
    remoting::CreatePSFactory(&process.locator, *table, factory.receive_typed());
    factories->RegisterFactory(table->iid, factory.get());
  }
  process.locator.services.push_back({iid_of<IPSFactoryRegistry>, factories.get()});
  return factories;
}

}  // namespace oxa::remote_test
