// The process-wide source of operating-system threads. Tasks run on threads kept in a
// cache: a finished worker waits idle for the next task and ends after the idle timeout,
// so bursts of work reuse threads. The manager also creates thread providers and
// first-in first-out pools, whose workers are themselves tasks run on its threads.
#pragma once

#include <atomic>
#include <cstdint>

#include "oxa/ishutdown.h"
#include "oxa/ithread_manager.h"
#include "oxa/ithread_manager_construct.h"
#include "oxa/ithread_pool_factory.h"
#include "oxa/rtl/object.h"
#include "oxa/system/sync/recursive_mutex.h"
#include "task_queue.h"
#include "thread_cache.h"
#include "thread_launcher_system.h"

namespace oxa::threadpool {

class ThreadManager : public IThreadManager,
                      public IThreadPoolFactory,
                      public IThreadManagerConstruct,
                      public IShutdown,
                      public ThreadCache<NoCounter<TaskCounter_Tag>, ThreadLauncher_System>,
                      public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = interface_list<IThreadManager, facet<IThreadProvider, IThreadManager>, IThreadPoolFactory,
                                    IThreadManagerConstruct, IShutdown>;
  using creation_policy = LocatorObjectFactory;
  static constexpr clsid_t kClsid = kClsidThreadManager;

  explicit ThreadManager(IServiceLocator* locator);
  ~ThreadManager() override;

  // IThreadProvider
  result_t Execute(IRunnable* task) override;
  // IThreadManager
  result_t CreateThreadProvider(std::uint32_t threadCount, bool noWait, IThreadProvider** provider) override;
  // IThreadPoolFactory
  result_t CreateThreadPool(const ThreadPoolSettings* settings, IThreadPoolContext* context,
                            IThreadPool2** pool) override;
  // IThreadManagerConstruct
  result_t Init(const ThreadManagerSettings* settings) override;
  // IShutdown
  result_t Shutdown() override;

  // The task queue of the manager's workers (reached through m_taskQueue).
  result_t OnThreadStart(WorkerContext* context);
  result_t OnThreadLost();
  result_t GetNextTask(WorkerContext* context);
  result_t OnWakeUp(IdleSlot* slot, WorkerContext* context);
  result_t OnIdleTimeout(IdleSlot* slot, WorkerContext* context);
  result_t OnWaitFailed(IdleSlot* slot, WorkerContext* context);
  result_t OnThreadExit(WorkerContext* context);
  const char* GetName();

 private:
  // Takes a pending task or parks the worker's slot; sets the worker's next action.
  void FetchOrPark(WorkerContext* context, bool slotReady) noexcept;

  TaskQueueAdapter<ThreadManager> m_taskQueue{this};
  std::atomic<std::uint32_t> m_maximumThreads{0};
  std::atomic<std::uint32_t> m_idleTimeout{0};
  sync::RecursiveMutex m_managerMutex;
};

}  // namespace oxa::threadpool
