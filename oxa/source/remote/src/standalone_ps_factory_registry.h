// The stand-alone proxy/stub factory registry of the remoting layer (class id
// 0xe082e34f): factory objects by interface id in an ordered map under a recursive mutex.
// Unlike the registries over oxa::PSFactoryRegistryBase it holds no creators, keeps the
// first factory of an id and answers 0 to a repeated registration or a removal of an
// absent id.
#pragma once

#include <cstdint>
#include <map>

#include "oxa/ipsfactory_registry.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/system/sync/recursive_mutex.h"

namespace oxa {

inline constexpr clsid_t kClsidPSFactoryRegistry = 0xe082e34fu;

class PSFactoryRegistry : public IPSFactoryRegistry, public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = interface_list<IPSFactoryRegistry>;
  // Made as Object<PSFactoryRegistry, LocatorObjectFactory>.
  using creation_policy = LocatorObjectFactory;

  // Takes the allocator, the tracer and the locator (a missing one throws
  // GetInterfaceException); the map is empty.
  explicit PSFactoryRegistry(IServiceLocator* locator);
  ~PSFactoryRegistry();
  PSFactoryRegistry(const PSFactoryRegistry&) = delete;
  PSFactoryRegistry& operator=(const PSFactoryRegistry&) = delete;

  // Keeps one reference when iid is absent; a registered factory stays. 0 in both cases.
  result_t RegisterFactory(iid_t iid, IPSFactory* factory) override;
  // Removes iid and releases its factory when present. 0 in both cases.
  result_t UnregisterFactory(iid_t iid) override;
  // 0x80000046 for a null out, 0x8000004c for an absent iid.
  result_t GetFactory(iid_t iid, IPSFactory** out) override;

 private:
  sync::RecursiveMutex m_mutex;
  std::map<std::uint32_t, IPSFactory*> m_factories;  // one reference each
};

}  // namespace oxa
