// What the three pool-like thread sources (the general pool, the first-in first-out pool
// and the thread provider) share on top of the thread cache: workers borrowed from a
// thread provider, a task count with waiters on zero, the worker loop's decisions, the
// reservation of workers at creation, and the stop.
#pragma once

#include <cstdint>

#include "counters.h"
#include "oxa/ithread_pool_context.h"
#include "oxa/system/sync/recursive_mutex.h"
#include "task_queue.h"
#include "thread_cache.h"
#include "thread_launcher_runnable.h"

namespace oxa::threadpool {

class PoolCache : public ITaskQueue, public ThreadCache<SignalCounter<TaskCounter_Tag>, ThreadLauncher_Runnable> {
 public:
  // Admitted tasks not yet finished, plus workers being started.
  std::int32_t TaskCount() const noexcept { return m_tasks.load(); }

  // ITaskQueue operations common to the pools.
  result_t OnThreadStart(WorkerContext* context) override;
  result_t OnThreadLost() override;
  result_t GetNextTask(WorkerContext* context) override;
  result_t OnWakeUp(IdleSlot* slot, WorkerContext* context) override;
  result_t OnIdleTimeout(IdleSlot* slot, WorkerContext* context) override;
  result_t OnWaitFailed(IdleSlot* slot, WorkerContext* context) override;
  result_t OnThreadExit(WorkerContext* context) override;

 protected:
  PoolCache() = default;
  ~PoolCache() override = default;

  // Starts the cache over provider with the holder given (null: a new one).
  result_t StartPool(IServiceLocator* locator, IThreadProvider* provider, LocatorHolder* holder) noexcept;
  // Stops the pool (once): wakes idle workers and waits until every worker body returned.
  result_t StopPool() noexcept;

  // Starts n workers as a chain and, with wait, returns once each has reached its first
  // GetNextTask. 0x8000006c when some worker could not start.
  result_t Reserve(std::uint32_t n, bool wait) noexcept;

  // Starts one worker for a task just queued: adds its start unit, starts it through the
  // launcher (acquired under the cache mutex) and undoes both on failure.
  result_t StartQueuedWorker(ThreadLauncher_Runnable* launcher) noexcept;

  // A wrapper whose worker could not be started: cancels it; if that succeeds the wrapper
  // leaves the pending list and gives back its task unit (returns true). False when a
  // worker took the task meanwhile.
  bool WithdrawQueued(RunnableWaitable* wrapper) noexcept;

  // Moves every pending wrapper aside, cancels each and gives back their units.
  void CancelPending() noexcept;

  // Hooks of the sources.
  // The generator installed on each worker (null for none).
  virtual IThreadPoolContext* ContextGenerator() noexcept { return nullptr; }
  // Under the cache mutex: a worker took `taken` (may be null) after finishing `finished`
  // (may be null).
  virtual void OnTakenLocked(RunnableWaitable* taken, RunnableWaitable* finished) noexcept {}
  // Whether a worker woken without a task, or done with one, must retire because the
  // source holds more workers than it may; lowers the thread count when it does.
  virtual bool RetireAboveMaximum() noexcept { return false; }
  // The worker has parked its slot without a task: decide how it waits.
  virtual void NextIdleAction(WorkerContext* context) noexcept = 0;
  // The floor above which an idle timeout lets a worker end.
  virtual std::int32_t IdleFloor() noexcept = 0;

  // The worker ends now although it may have a slot that is not listed.
  void RetireNow(WorkerContext* context) noexcept;

  sync::RecursiveMutex m_poolMutex;

 private:
  // Takes a pending task or parks the slot; completes the finished task; sets the action.
  void FetchOrPark(WorkerContext* context, bool slotReady, bool finishing) noexcept;
};

}  // namespace oxa::threadpool
