// The process-wide proxy/stub factory registry: a table of its own plus the module
// registries added to it, asked in order of addition when the table has no factory.
#pragma once

#include <cstdint>

#include "oxa/iglobal_psfactory_registry.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/vector.h"
#include "ps_factory_registry_base.h"

namespace oxa::services {

class PSFactoryRegistryImpl : public PSFactoryRegistryBase, public IGlobalPSFactoryRegistry {
 public:
  using interfaces =
      interface_list<facet<IPSFactoryRegistry2, PSFactoryRegistryBase>,
                     facet<IPSFactoryRegistry, PSFactoryRegistryBase>, IGlobalPSFactoryRegistry>;

  explicit PSFactoryRegistryImpl(IServiceLocator* locator);
  ~PSFactoryRegistryImpl() override;

  // Second construction step: creates the lock.
  result_t FinishConstruction();

  // Warns at level 500 when an added registry serves iid already; registers in any case.
  result_t RegisterFactory(iid_t iid, IPSFactory* factory) override;
  // The own table first, then the added registries in order of addition.
  result_t GetFactory(iid_t iid, IPSFactory** out) override;
  // The ids of the last added registry first, the own ids last.
  result_t GetFactoryIds(types::vector_t<std::uint32_t>& ids) override;

  // Adds registry (one reference); 0x8000004d when added already, 0x80000046 for null.
  result_t Register(IPSFactoryRegistry2* registry) override;
  // 0x8000004c when registry was not added.
  result_t Unregister(IPSFactoryRegistry2* registry) override;

 private:
  // True when an added registry has a factory for iid. Caller holds the read lock.
  bool AddedRegistryServes(iid_t iid);
  void WarnDuplicate(const char* operation, iid_t iid) noexcept;

  types::vector_t<IPSFactoryRegistry2*> m_registries;  // one reference each, in order of addition
};

}  // namespace oxa::services
