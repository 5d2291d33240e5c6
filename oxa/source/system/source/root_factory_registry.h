// The root service locator's registry of class factories by class id.
#pragma once

#include <vector>

#include "oxa/ifactory_registry.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/system/sync/rw_lock.h"

namespace oxa::services {

class RootFactoryRegistry : public IFactoryRegistry, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IFactoryRegistry>;

  RootFactoryRegistry() = default;
  // Clears the entries, then destroys the lock when it was created.
  ~RootFactoryRegistry();
  RootFactoryRegistry(const RootFactoryRegistry&) = delete;
  RootFactoryRegistry& operator=(const RootFactoryRegistry&) = delete;

  result_t RegisterClassFactory(clsid_t clsid, IObjectFactory* factory) override;
  result_t UnregisterClassFactory(clsid_t clsid) override;
  result_t GetClassFactory(clsid_t clsid, IObjectFactory** out) override;

  // Creates the lock; the registry is usable afterwards. The locator is not used.
  virtual result_t Init(IServiceLocator* locator);
  // Empties the registry; the references of the entries are released after the lock.
  void Clear();

 private:
  struct Entry {
    clsid_t clsid;
    IObjectFactory* factory;  // one reference
  };

  std::vector<Entry> m_entries;  // sorted by class id, unsigned order, one entry per id
  sync::RwLock m_lock;
};

}  // namespace oxa::services
