// The root of a process's services: the allocator, the tracer, the thread manager, the
// registries of class factories, services and proxy/stub factories, the built-in services
// made at start and the timer made on first demand. Hosts chain their own locators onto
// it and register their own services in it.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "oxa/iallocator.h"
#include "oxa/iobject_factory.h"
#include "oxa/iservice_locator.h"
#include "oxa/iservice_locator_registry.h"
#include "oxa/ishutdown.h"
#include "oxa/ithread_manager.h"
#include "oxa/itracer.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/serialization/serobj_sync_registrar.h"
#include "oxa/system/sync/recursive_mutex.h"
#include "oxa/system/sync/rw_lock.h"
#include "class_id_tables.h"
#include "ps_factory_registry.h"
#include "root_factory_registry.h"
#include "root_services_registry.h"

namespace oxa::services {

class RootServiceLocator : public IServiceLocator,
                           public IServiceLocatorRegistry,
                           public IShutdown,
                           public ObjectRootEx<NoServiceStrategy> {
 public:
  // IServiceLocatorRegistry is reached only through GetInterface.
  using interfaces = interface_list<IServiceLocator, IShutdown>;
  static constexpr bool kConstructWithLocator = true;

  // States of the locator's life.
  static constexpr std::int32_t kConstructed = 0;
  static constexpr std::int32_t kRunning = 2;
  static constexpr std::int32_t kClearingRegistries = 3;
  static constexpr std::int32_t kReleasingServices = 4;
  static constexpr std::int32_t kShutDown = 5;

  // parent may be null; with one, the allocator and the tracer are the parent's.
  explicit RootServiceLocator(IServiceLocator* parent);
  ~RootServiceLocator();
  RootServiceLocator(const RootServiceLocator&) = delete;
  RootServiceLocator& operator=(const RootServiceLocator&) = delete;

  // Second construction step: locks, allocator and tracer, registries, then the thread
  // manager and the built-in services. Any failure is returned and no locator exists.
  result_t FinishConstruction();

  // Fixed members first (in any state), then the built-in services, the timer on demand,
  // the chained locators in order of addition and the registered services; the first
  // answer other than 0x80000001 wins.
  result_t GetInterface(iid_t iid, clsid_t clsid, void** out) override;
  result_t Add(IServiceLocator* locator) override;
  result_t Remove(IServiceLocator* locator) override;
  // Clears the registries, unchains the locators, releases the built-in services, the
  // thread manager and the tracer. Always 0; a second call does nothing more.
  result_t Shutdown() override;

  std::int32_t State() const noexcept { return m_state.load(std::memory_order_acquire); }

  // The allocator whose memory holds this object (null: the heap). Taken by the creation
  // policy when the object goes.
  objptr_t<IAllocator> m_memoryAllocator;

 private:
  // The answer of a lookup that found nothing: 0x80000001, or 0x8000006a once Shutdown has
  // released the services.
  result_t NotFoundAnswer(void** out) const;
  result_t StartServices();
  result_t CreateService(ClassIdTable table, iid_t iid, clsid_t clsid, const char* name,
                         bool registerFactory, objptr_t<IObject>* out);
  result_t EnsureTimer();
  // The member for a fixed id that Shutdown releases, with one reference, or null.
  objptr_t<IObject> HeldMember(iid_t iid);

  objptr_t<IServiceLocator> m_parent;
  // The process's descriptor map (IMetaInfoProvider, 0xfe7da4e6).
  AutoObject<SerobjSyncRegistrar> m_metaInfoRegistrar;
  objptr_t<IAllocator> m_allocator;
  objptr_t<ITracer> m_tracer;
  objptr_t<IThreadManager> m_threadManager;
  std::vector<IServiceLocator*> m_chained;  // one reference each, in order of addition
  sync::RwLock m_chainedLock;  // guards m_chained; made by FinishConstruction
  std::atomic<std::int32_t> m_timerState{0};  // 0 not tried, 1 created, 2 failed
  sync::RecursiveMutex m_timerMutex;
  std::atomic<std::int32_t> m_state{kConstructed};
  AutoObject<RootFactoryRegistry> m_factoryRegistry;
  AutoObject<RootServicesRegistry> m_services;   // what hosts register
  AutoObject<RootServicesRegistry> m_builtins;   // what the locator made itself
  AutoObject<service::PSFactoryRegistry> m_psRegistry;
};

}  // namespace oxa::services
