// The root service locator's own registry of proxy/stub factories by interface id.
#pragma once

#include <cstdint>
#include <map>

#include "oxa/ipsfactory_registry.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/system/sync/recursive_mutex.h"

namespace oxa {
class IServiceLocator;
}

namespace oxa::service {

class PSFactoryRegistry : public IPSFactoryRegistry, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IPSFactoryRegistry>;

  // Creates the mutex (throws SystemException when it cannot); usable at once.
  PSFactoryRegistry() = default;
  ~PSFactoryRegistry();
  PSFactoryRegistry(const PSFactoryRegistry&) = delete;
  PSFactoryRegistry& operator=(const PSFactoryRegistry&) = delete;

  // 0x80000067 when iid has a factory already.
  result_t RegisterFactory(iid_t iid, IPSFactory* factory) override;
  // 0x80000067 when iid has no factory.
  result_t UnregisterFactory(iid_t iid) override;
  // 0x8000004c when iid has no factory; 0x80000046 for a null out.
  result_t GetFactory(iid_t iid, IPSFactory** out) override;

  // Nothing to do: the registry is usable from construction.
  virtual result_t Init(IServiceLocator* locator);
  // Empties the registry; the factories are released after the mutex.
  void Clear();

 private:
  sync::RecursiveMutex m_mutex;
  std::map<std::uint32_t, IPSFactory*> m_factories;  // one reference each
};

}  // namespace oxa::service
