// The framework's general thread pool, named "ThreadPool1": task priorities, adding a task
// only once, waiting for or cancelling one task or all tasks, changing its parameters,
// and a per-worker thread context. Its workers are tasks of the thread manager.
#pragma once

#include <atomic>
#include <cstdint>

#include "oxa/ishutdown.h"
#include "oxa/ithread_pool.h"
#include "oxa/ithread_pool1_construct.h"
#include "oxa/itp_thread_context.h"
#include "oxa/rtl/object.h"
#include "pool_cache.h"

namespace oxa::services {

class ThreadPool : public IThreadPool,
                   public IShutdown,
                   public IThreadPool1Construct,
                   public threadpool::PoolCache<ThreadPool>,
                   public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = interface_list<IThreadPool, IThreadPool1Construct, IShutdown>;
  using creation_policy = LocatorObjectFactory;
  static constexpr clsid_t kClsid = kClsidThreadPool1;

  // Values of the init state.
  enum InitState : std::int32_t { kNew = 0, kInitialising = 1, kReady = 2, kFailed = 3 };

  explicit ThreadPool(IServiceLocator* locator);
  ~ThreadPool() override;

  // IThreadPool
  result_t InitWithContext(const ThreadPoolParams* params, ITPThreadContext* context) override;
  result_t GetParams(ThreadPoolParams* params) override;
  result_t SetParams(const ThreadPoolParams* params) override;
  result_t AddTask(IRunnable* task, std::int32_t priority) override;
  result_t AddTaskUnique(IRunnable* task, std::int32_t priority) override;
  result_t WaitForTask(IRunnable* task) override;
  result_t CancelTask(IRunnable* task) override;
  result_t GetTaskState(IRunnable* task, std::int32_t* state) override;
  result_t WaitForAllTasks() override;
  result_t CancelAllTasks() override;
  // IShutdown
  result_t Shutdown() override;
  // IThreadPool1Construct
  result_t Init(const ThreadPoolParams* params) override;

  std::int32_t init_state() const noexcept { return m_initState.load(); }

 private:
  friend class threadpool::PoolCache<ThreadPool>;

  IThreadPoolContext* ContextGenerator() noexcept { return m_generator.get(); }
  void OnTakenLocked(threadpool::RunnableWaitable* taken, threadpool::RunnableWaitable* finished) noexcept;
  void NextIdleAction(threadpool::WorkerContext* context) noexcept;
  std::int32_t IdleFloor() noexcept;
  const char* Name() noexcept { return "ThreadPool1"; }

  result_t Add(IRunnable* task, std::int32_t priority, bool unique) noexcept;
  result_t InitSteps(const ThreadPoolParams* params, ITPThreadContext* context) noexcept;
  // The wrapper of task in the pending or the running list (caller holds the cache mutex).
  threadpool::RunnableWaitable* FindLocked(IRunnable* task, bool* running) noexcept;

  threadpool::PendingList m_running;
  objptr_t<IThreadPoolContext> m_generator;
  ITPThreadContext* m_threadContext = nullptr;
  std::atomic<std::uint32_t> m_minimumThreads{0};
  std::atomic<std::uint32_t> m_maximumThreads{8};
  std::atomic<std::uint32_t> m_taskLimit{threadpool::kMaxThreadLimit};
  std::atomic<std::uint32_t> m_defaultThreadPriority{0};
  std::atomic<std::uint32_t> m_maxIdleTimeout{0};
  std::atomic<std::int32_t> m_initState{kNew};
};

using ThreadPoolObject = Object<ThreadPool, LocatorObjectFactory>;

}  // namespace oxa::services
