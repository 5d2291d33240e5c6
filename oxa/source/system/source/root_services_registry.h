// A registry of service objects by (interface id, class id). The root service locator
// keeps two: the one that hosts fill through IServiceRegistry, and the one that holds
// the services the locator made itself.
#pragma once

#include <vector>

#include "oxa/iservice_registry.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/system/sync/rw_lock.h"

namespace oxa {
class IServiceLocator;
}

namespace oxa::services {

class RootServicesRegistry : public IServiceRegistry, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IServiceRegistry>;

  RootServicesRegistry() = default;
  ~RootServicesRegistry();
  RootServicesRegistry(const RootServicesRegistry&) = delete;
  RootServicesRegistry& operator=(const RootServicesRegistry&) = delete;

  result_t RegisterService(clsid_t clsid, const iid_t* begin, const iid_t* end,
                           IObject* service) override;
  result_t UnregisterService(clsid_t clsid) override;

  // Creates the lock; the registry is usable afterwards. The locator is not used.
  virtual result_t Init(IServiceLocator* locator);

  // The service registered for iid under clsid (0: the one with the smallest class id),
  // queried for iid into *out; 0x80000001 when nothing matches. The query runs under the
  // registry's read lock.
  result_t Find(iid_t iid, clsid_t clsid, void** out);
  // Empties the registry; the references of the entries are released after the lock.
  void Clear();

 private:
  struct Entry {
    iid_t iid;
    clsid_t clsid;
    IObject* service;  // one reference per entry
  };

  std::vector<Entry> m_entries;  // sorted by interface id, then class id, unsigned order
  sync::RwLock m_lock;
};

}  // namespace oxa::services
