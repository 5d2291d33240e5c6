#include "root_service_locator.h"

#include <algorithm>
#include <ios>

#include "alloc_std.h"
#include "oxa/iallocator_factory.h"
#include "oxa/ifactory_registry.h"
#include "oxa/imeta_info_provider.h"
#include "oxa/ipsfactory_registry.h"
#include "oxa/iservice_registry.h"
#include "oxa/isync_factory.h"
#include "oxa/ithread_manager_construct.h"
#include "oxa/ithread_pool.h"
#include "oxa/ithread_pool_factory.h"
#include "oxa/ithread_provider.h"
#include "oxa/itimer.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/object_client.h"
#include "oxa/rtl/trace_stream.h"
#include "oxa/system/sync/lock_traits.h"
#include "oxa/thread_manager_settings.h"
#include "oxa/thread_pool_params.h"
#include "root_threadpool_context.h"
#include "tracer/tracer_impl.h"

namespace oxa::services {

namespace {

// The file recorded by failed construction steps and checks; the lines are fixed per step.
constexpr const char* kFile = "oxa/source/system/source/root_service_locator";

// Interface ids of the services the locator makes itself (owned by the serialization
// classes, which keep their interfaces' headers).
constexpr iid_t kIidBinarySerializer = 0x239fc1dbu;
constexpr iid_t kIidStorageSerializer = 0x16fb48d6u;
constexpr iid_t kIidXmlStorageFactory = 0x570372fau;
constexpr iid_t kIidXmlStorageFactory2 = 0x47eaa67du;
constexpr clsid_t kClsidBinarySerializer = 0x7bbedf0du;
constexpr clsid_t kClsidStorageSerializer = 0x79131e29u;
constexpr clsid_t kClsidXmlStorageFactory = 0x624d978fu;
constexpr clsid_t kClsidXmlStorageFactory2 = 0x6332d8fdu;

struct BuiltInService {
  iid_t iid;
  clsid_t clsid;
  ClassIdTable table;
  const char* name;
  // False while this build of the module does not contain the class; the entry keeps its
  // place in the order of creation and is passed over.
  bool available;
};

// The services made at start, in the order of creation. Each is registered in the
// built-in services registry under its class id with its one interface id, and its class
// factory in the factory registry.
constexpr BuiltInService kBuiltIns[] = {
    {kIidBinarySerializer, kClsidBinarySerializer, GetSerializationObjectFactory,
     "OXA Binary Serializer", true},
    {kIidStorageSerializer, kClsidStorageSerializer, GetSerializationObjectFactory,
     "OXA Storage Serializer", true},
    {kIidXmlStorageFactory, kClsidXmlStorageFactory, GetSerializationObjectFactory,
     "OXA XML Storage Factory", true},
    {kIidXmlStorageFactory2, kClsidXmlStorageFactory2, GetSerializationObjectFactory,
     "OXA XML Storage Factory 2", true},
    {iid_of<IThreadPool>, kClsidThreadPool1, GetCoreServicesObjectFactory, "OXA ThreadPool1", true},
    {iid_of<ISyncFactory>, kClsidSyncFactory, GetCoreServicesObjectFactory,
     "OXA Sync objects Factory", true},
    {iid_of<IAllocatorFactory>, kClsidAllocatorFactory, GetCoreServicesObjectFactory,
     "OXA Allocators Factory", true},
};
constexpr std::size_t kThreadPool1Index = 4;

// The thread-pool service's limits while the locator runs: one worker stays, the others
// leave after a minute idle.
constexpr std::uint32_t kPoolMinimumThreads = 1;
constexpr std::uint32_t kPoolMaxIdleTimeout = 60000;

// The process's thread manager.
constexpr std::uint32_t kManagerMaximumThreads = 10000000;
constexpr std::uint32_t kManagerIdleTimeout = 60000;

void Check(result_t r, std::int32_t line) {
  if (r < 0) throw CheckResultFailedException(kFile, line, r);
}

result_t CheckFailed(std::int32_t line) noexcept {
  try {
    throw CheckFailedException(kFile, line);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

}  // namespace

RootServiceLocator::RootServiceLocator(IServiceLocator* parent) : m_parent(parent) {}

RootServiceLocator::~RootServiceLocator() {
  // The registries go in the order proxy/stub, built-in, registered, factory; each
  // releases its entries.
  m_psRegistry.Clear();
  m_builtins.Clear();
  m_services.Clear();
  m_factoryRegistry.Clear();
  std::vector<IServiceLocator*> chained;
  chained.swap(m_chained);
  for (IServiceLocator* locator : chained) locator->Release();
  m_threadManager.reset();
  m_tracer.reset();
  m_allocator.reset();
}

result_t RootServiceLocator::FinishConstruction() {
  try {
    Check(m_chainedLock.Init(), 66);
    Check(m_metaInfoRegistrar.Init(), 79);

    if (m_parent) {
      Check(m_parent->GetInterface(iid_of<IAllocator>, 0, m_allocator.receive()), 70);
      Check(m_parent->GetInterface(iid_of<ITracer>, 0, m_tracer.receive()), 71);
    } else {
      Object<AllocStd, SimpleObjectFactory>* allocator = nullptr;
      Check(Object<AllocStd, SimpleObjectFactory>::Create(nullptr, &allocator), 75);
      m_allocator = objptr_t<IAllocator>::adopt(allocator);

      // The tracer takes its allocator from this locator, whose allocator is set now.
      Object<tracer::TracerImpl, SimpleObjectFactory>* tracer = nullptr;
      Check(CreateObject(this, &tracer), 76);
      m_tracer = objptr_t<ITracer>::adopt(tracer);
    }

    Check(m_factoryRegistry.Init(this), 80);
    Check(m_builtins.Init(this), 81);
    Check(m_services.Init(this), 82);
    Check(m_psRegistry.Init(this), 83);
    Check(StartServices(), 84);
    m_state.store(kRunning, std::memory_order_release);
    return sOk;
  } catch (...) {
    const result_t r = ResultFromCurrentException();
    // The services made so far hold references to this locator; they must go now, or the
    // failed locator would never be destroyed.
    if (m_chainedLock.ready()) Shutdown();
    return r;
  }
}

result_t RootServiceLocator::StartServices() {
  {
    objptr_t<IObjectFactory> factory;
    result_t r = GetCoreServicesObjectFactory(this, kClsidThreadManager, factory.receive_typed());
    if (r < 0) return r;
    objptr_t<IThreadManagerConstruct> construct;
    r = factory->CreateInstance(this, iid_of<IThreadManagerConstruct>, construct.receive());
    if (r < 0) return r;
    ThreadManagerSettings settings;
    settings.maximumThreads = kManagerMaximumThreads;
    settings.idleTimeout = kManagerIdleTimeout;
    r = construct->Init(&settings);
    if (r < 0) return r;
    objptr_t<IThreadManager> manager;
    r = construct->QueryInterface(iid_of<IThreadManager>, manager.receive());
    if (r < 0) return r;
    sync::ScopedWriteLock guard(m_chainedLock.native());
    m_threadManager = std::move(manager);
  }

  for (std::size_t i = 0; i < std::size(kBuiltIns); ++i) {
    const BuiltInService& s = kBuiltIns[i];
    if (!s.available) continue;
    objptr_t<IObject> service;
    result_t r = CreateService(s.table, s.iid, s.clsid, s.name, true, &service);
    if (r < 0) return r;
    if (i == kThreadPool1Index) {
      objptr_t<IThreadPool> pool = query_interface_cast<IThreadPool>(service.get());
      ThreadPoolParams params;
      r = pool->GetParams(&params);
      if (r < 0) return r;
      params.MinimumThreads = kPoolMinimumThreads;
      params.MaxIdleTimeout = kPoolMaxIdleTimeout;
      r = pool->InitWithContext(&params, &RootThreadpoolContext::Instance());
      if (r < 0) return r;
    }
  }

  objptr_t<IObjectFactory> timerFactory;
  result_t r = GetCoreServicesObjectFactory(this, kClsidTimerWithOwnThreadPool,
                                            timerFactory.receive_typed());
  if (r >= 0) r = m_factoryRegistry.RegisterClassFactory(kClsidTimerWithOwnThreadPool, timerFactory.get());
  if (r < 0) {
    m_builtins.Clear();
    return r;
  }
  return sOk;
}

result_t RootServiceLocator::CreateService(ClassIdTable table, iid_t iid, clsid_t clsid,
                                           const char* name, bool registerFactory,
                                           objptr_t<IObject>* out) {
  objptr_t<IObjectFactory> factory;
  objptr_t<IObject> service;
  result_t r = table(this, clsid, factory.receive_typed());
  if (r >= 0) r = factory->CreateInstance(this, iid, service.receive());
  if (r >= 0) {
    // Registration results are not checked: a service that cannot be registered is
    // simply not found later.
    if (registerFactory) m_factoryRegistry.RegisterClassFactory(clsid, factory.get());
    m_builtins.RegisterService(clsid, &iid, &iid + 1, service.get());
    if (out) *out = std::move(service);
    return r;
  }

  ITracer* tracer = m_tracer.get();
  char* buffer = nullptr;
  if (tracer && tracer->CreateMessage(ITracer::kError, &buffer, 512) == 0) {
    detail::TraceStream s(tracer, buffer, 512);
    s << "RootServiceLocator\tCreateServiceInstance(): Can't create service '" << name
      << "' instance: 0x" << detail::setw(8) << detail::setfill('0') << std::hex
      << static_cast<std::uint32_t>(r);
    s.Commit();
  }
  return r;
}

result_t RootServiceLocator::EnsureTimer() {
  std::int32_t state = m_timerState.load(std::memory_order_acquire);
  if (state == 1) return sOk;
  if (state == 2) return eFail;
  sync::ScopedLock guard(m_timerMutex.native());
  state = m_timerState.load(std::memory_order_acquire);
  if (state == 1) return sOk;
  if (state == 2) return eFail;
  const result_t r = CreateService(GetCoreServicesObjectFactory, iid_of<ITimer>,
                                   kClsidTimerWithOwnThreadPool, "OXA Timer", false, nullptr);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  m_timerState.exchange(r >= 0 ? 1 : 2, std::memory_order_seq_cst);
  return r;
}

objptr_t<IObject> RootServiceLocator::HeldMember(iid_t iid) {
  sync::ScopedReadLock guard(m_chainedLock.native());
  if (iid == iid_of<ITracer>) return objptr_t<IObject>(m_tracer.get());
  return objptr_t<IObject>(m_threadManager.get());
}

result_t RootServiceLocator::GetInterface(iid_t iid, clsid_t clsid, void** out) {
  if (!out) return CheckFailed(0);
  switch (iid) {
    case iid_of<IFactoryRegistry>:
      return m_factoryRegistry.QueryInterface(iid, out);
    case iid_of<IServiceRegistry>:
      return m_services.QueryInterface(iid, out);
    case iid_of<IPSFactoryRegistry>:
      return m_psRegistry.QueryInterface(iid, out);
    case iid_of<IAllocator>:
      if (!m_allocator) break;
      return m_allocator->QueryInterface(iid, out);
    case iid_of<ITracer>:
    case iid_of<IThreadManager>:
    case iid_of<IThreadProvider>:
    case iid_of<IThreadPoolFactory>: {
      // Shutdown releases these; the lock keeps the member alive while it is queried.
      objptr_t<IObject> member = HeldMember(iid);
      if (!member) {
        *out = nullptr;
        return eInvalidState;
      }
      return member->QueryInterface(iid, out);
    }
    case iid_of<IMetaInfoProvider>:
      return m_metaInfoRegistrar.QueryInterface(iid, out);
    case iid_of<IServiceLocatorRegistry>:
      *out = static_cast<IServiceLocatorRegistry*>(this);
      static_cast<IServiceLocatorRegistry*>(this)->AddRef();
      return sOk;
    default:
      break;
  }

  if (State() > kClearingRegistries) {
    *out = nullptr;
    return eInvalidState;
  }

  result_t r = m_builtins.Find(iid, clsid, out);
  if (r != eNoInterface) return r;

  if (iid == iid_of<ITimer>) {
    r = EnsureTimer();
    if (r < 0) {
      *out = nullptr;
      return r;
    }
    r = m_builtins.Find(iid, clsid, out);
    return r == eNoInterface ? NotFoundAnswer(out) : r;
  }

  {
    sync::ScopedReadLock guard(m_chainedLock.native());
    r = eNoInterface;
    for (IServiceLocator* locator : m_chained) {
      r = locator->GetInterface(iid, clsid, out);
      if (r != eNoInterface) break;
    }
    if (r == eNoInterface) r = m_services.Find(iid, clsid, out);
  }
  if (r != eNoInterface) return r;
  return NotFoundAnswer(out);
}

result_t RootServiceLocator::NotFoundAnswer(void** out) const {
  // A lookup that passed the state check can race a Shutdown that clears the services it
  // was about to find: once the shutdown has gone that far, say so instead of claiming
  // that no such service exists.
  *out = nullptr;
  return State() > kClearingRegistries ? eInvalidState : eNoInterface;
}

result_t RootServiceLocator::Add(IServiceLocator* locator) {
  if (!locator) return CheckFailed(160);
  if (State() > kRunning) return eInvalidState;
  try {
    sync::ScopedWriteLock guard(m_chainedLock.native());
    if (std::find(m_chained.begin(), m_chained.end(), locator) != m_chained.end())
      return eAlreadyDone;
    m_chained.push_back(locator);
    locator->AddRef();
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t RootServiceLocator::Remove(IServiceLocator* locator) {
  if (!locator) return CheckFailed(182);
  if (State() > kClearingRegistries) return eInvalidState;
  try {
    std::size_t removed = 0;
    {
      sync::ScopedWriteLock guard(m_chainedLock.native());
      auto kept = std::remove(m_chained.begin(), m_chained.end(), locator);
      removed = static_cast<std::size_t>(m_chained.end() - kept);
      m_chained.erase(kept, m_chained.end());
    }
    // The references go after the lock.
    for (std::size_t i = 0; i < removed; ++i) locator->Release();
    return removed != 0 ? sOk : eNotFound;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t RootServiceLocator::Shutdown() {
  try {
    m_state.store(kClearingRegistries, std::memory_order_release);
    m_factoryRegistry.Clear();
    m_services.Clear();
    m_psRegistry.Clear();

    m_state.store(kReleasingServices, std::memory_order_release);
    std::vector<IServiceLocator*> chained;
    {
      sync::ScopedWriteLock guard(m_chainedLock.native());
      chained.swap(m_chained);
    }
    for (IServiceLocator* locator : chained) locator->Release();

    // Idle workers of the thread-pool service end at once.
    objptr_t<IThreadPool> pool;
    if (m_builtins.Find(iid_of<IThreadPool>, 0, pool.receive()) >= 0 && pool) {
      ThreadPoolParams params;
      if (pool->GetParams(&params) >= 0) {
        params.MinimumThreads = 0;
        params.MaxIdleTimeout = 0;
        pool->SetParams(&params);
      }
    }
    pool.reset();
    m_builtins.Clear();

    objptr_t<IThreadManager> manager;
    objptr_t<ITracer> tracer;
    {
      sync::ScopedWriteLock guard(m_chainedLock.native());
      manager = std::move(m_threadManager);
      tracer = std::move(m_tracer);
    }
    manager.reset();
    tracer.reset();
    m_state.store(kShutDown, std::memory_order_release);
    return sOk;
  } catch (...) {
    // Only a lock that cannot be taken gets here; the locator counts as shut down.
    m_state.store(kShutDown, std::memory_order_release);
    return ResultFromCurrentException();
  }
}

}  // namespace oxa::services
