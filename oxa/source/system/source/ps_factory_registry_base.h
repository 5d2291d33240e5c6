// The common proxy/stub factory registry: a table sorted by interface id whose entries
// hold a factory, or a creator that makes the factory on the first request for it.
// Module tables and the process-wide registry derive from it.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "oxa/ipsfactory_registry2.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/rtl/vector.h"
#include "oxa/system/sync/rw_lock.h"

namespace oxa {

// Makes a new proxy/stub factory each time it is called.
using PSFactoryCreator = result_t (*)(IServiceLocator* locator, IPSFactory** out);

class PSFactoryRegistryBase : public IPSFactoryRegistry2,
                              public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  // Takes the allocator, the tracer and the locator (a missing one throws
  // GetInterfaceException). The lock is created by InitLock.
  explicit PSFactoryRegistryBase(IServiceLocator* locator);
  virtual ~PSFactoryRegistryBase();
  PSFactoryRegistryBase(const PSFactoryRegistryBase&) = delete;
  PSFactoryRegistryBase& operator=(const PSFactoryRegistryBase&) = delete;

  // Keeps one reference to factory (null is stored too); 0x8000004d when iid is present.
  result_t RegisterFactory(iid_t iid, IPSFactory* factory) override;
  // 0x8000004c when iid is absent.
  result_t UnregisterFactory(iid_t iid) override;
  // The factory of iid with one reference; an entry without one gets it from its creator
  // (whose failure is returned; 0x8000006a when it has none); 0x8000004c when absent.
  result_t GetFactory(iid_t iid, IPSFactory** out) override;
  // The registered ids in ascending order.
  result_t GetFactoryIds(types::vector_t<std::uint32_t>& ids) override;

 protected:
  // Creates the read-write lock; the mapped errno when it cannot.
  result_t InitLock();
  // Adds an entry whose factory creator makes on first request; 0x8000004d when iid is
  // present.
  result_t RegisterCreator(iid_t iid, PSFactoryCreator creator);

  // Guards the table; derived registries guard their own lists with it as well.
  pthread_rwlock_t& Lock() noexcept { return m_lock.native(); }

 private:
  struct Entry {
    iid_t iid;
    PSFactoryCreator creator;  // may be null
    IPSFactory* factory;       // one reference, may be null
  };

  result_t Insert(iid_t iid, PSFactoryCreator creator, IPSFactory* factory);

  types::vector_t<Entry> m_entries;  // sorted by interface id, each id at most once
  sync::RwLock m_lock;
};

}  // namespace oxa
