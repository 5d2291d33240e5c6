// A first-in first-out pool over the thread manager: AddTask hands back the task's
// controller, the limits can change while the pool runs, and the minimum number of
// workers can be started at creation.
#pragma once

#include <atomic>
#include <cstdint>

#include "oxa/ishutdown.h"
#include "oxa/ithread_pool2.h"
#include "oxa/ithread_pool2_settings.h"
#include "oxa/ithread_pool_context.h"
#include "oxa/rtl/object.h"
#include "pool_cache.h"

namespace oxa::threadpool {

class ThreadPool2 : public IThreadPool2, public IThreadPool2Settings, public IShutdown, public PoolCache<ThreadPool2>,
                    public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = interface_list<IThreadPool2, IThreadPool2Settings, IShutdown>;
  using creation_policy = SelfDestroyObjectFactory;

  explicit ThreadPool2(IServiceLocator* locator);
  ~ThreadPool2() override;

  // Checks and stores settings, starts the cache over manager and reserves the minimum
  // workers (waiting for them unless asyncReservation is set).
  result_t Start(const ThreadPoolSettings* settings, IThreadPoolContext* context, IThreadProvider* manager,
                 LocatorHolder* holder) noexcept;

  // IThreadPool2
  result_t AddTask(IRunnable* task, IAsyncOperationController** controller) override;
  result_t WaitForAllTasks() override;
  result_t CancelAllTasks() override;
  // IThreadPool2Settings
  result_t SetSettings(const ThreadPoolSettings* settings) override;
  result_t GetSettings(ThreadPoolSettings* settings) override;
  // IShutdown
  result_t Shutdown() override;

  void SelfDestroy(ObjectDeleter deleter) noexcept { deleter(); }

 private:
  friend class PoolCache<ThreadPool2>;

  IThreadPoolContext* ContextGenerator() noexcept { return m_context.get(); }
  bool RetireAboveMaximum() noexcept;
  void NextIdleAction(WorkerContext* context) noexcept;
  std::int32_t IdleFloor() noexcept;
  const char* Name() noexcept { return "ThreadPool2"; }

  // Stores valid settings (caller holds the cache mutex or is the creator).
  void StoreSettings(const ThreadPoolSettings& settings) noexcept;

  objptr_t<IThreadPoolContext> m_context;
  std::atomic<std::uint32_t> m_minimumThreads{0};
  std::atomic<std::uint32_t> m_maximumThreads{0};
  std::atomic<std::uint32_t> m_taskLimit{0};
  std::atomic<std::uint32_t> m_idleTimeout{0};
  ThreadPoolSettings m_settings;
};

using ThreadPool2Object = Object<ThreadPool2, SelfDestroyObjectFactory>;

}  // namespace oxa::threadpool
