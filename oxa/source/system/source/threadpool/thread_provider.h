// A thread source that runs every task at once on a worker borrowed from the thread
// manager (queuing only while a worker starts). It keeps a fixed number of idle workers
// without time limit; surplus workers end as soon as they run out of work.
#pragma once

#include <cstdint>

#include "oxa/ishutdown.h"
#include "oxa/ithread_provider.h"
#include "oxa/rtl/object.h"
#include "pool_cache.h"

namespace oxa::threadpool {

class ThreadProvider : public IThreadProvider, public IShutdown, public PoolCache<ThreadProvider>,
                       public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = interface_list<IThreadProvider, IShutdown>;
  using creation_policy = SelfDestroyObjectFactory;

  explicit ThreadProvider(IServiceLocator* locator);
  ~ThreadProvider() override;

  // Starts the provider over manager with keptWorkers reserved workers; with wait, returns
  // once they run.
  result_t Start(IThreadProvider* manager, LocatorHolder* holder, std::uint32_t keptWorkers, bool wait) noexcept;

  // IThreadProvider
  result_t Execute(IRunnable* task) override;
  // IShutdown
  result_t Shutdown() override;

  // The last Release destroys the provider at once (its workers have ended by then).
  void SelfDestroy(ObjectDeleter deleter) noexcept { deleter(); }

 private:
  friend class PoolCache<ThreadProvider>;

  void NextIdleAction(WorkerContext* context) noexcept;
  std::int32_t IdleFloor() noexcept;
  const char* Name() noexcept { return "ThreadProvider"; }

  std::uint32_t m_keptWorkers = 0;
};

using ThreadProviderObject = Object<ThreadProvider, SelfDestroyObjectFactory>;

}  // namespace oxa::threadpool
