// What the three pool-like thread sources (the general pool, the first-in first-out pool
// and the thread provider) share on top of the thread cache: workers borrowed from a
// thread provider, a task count with waiters on zero, the worker loop's decisions, the
// reservation of workers at creation, and the stop.
//
// Derived supplies its decisions as non-virtual members (found at compile time; the
// defaults here apply when it has none):
//   IThreadPoolContext* ContextGenerator()      generator installed on each worker
//   void OnTakenLocked(taken, finished)         a worker took `taken` after `finished`
//   bool RetireAboveMaximum()                   retire a worker above the maximum
//   void NextIdleAction(WorkerContext*)         how a worker without a task waits
//   std::int32_t IdleFloor()                    floor for idle-timeout retirement
//   const char* Name()                          the source's name
// Workers reach the source only through the m_taskQueue member and these non-virtual
// calls, never through the source's own virtual table.
#pragma once

#include <cstdint>

#include "counters.h"
#include "oxa/ithread_pool_context.h"
#include "oxa/system/sync/lock_traits.h"
#include "oxa/system/sync/recursive_mutex.h"
#include "task_queue.h"
#include "thread_cache.h"
#include "thread_launcher_runnable.h"

namespace oxa::threadpool {

template <class Derived>
class PoolCache : public ThreadCache<SignalCounter<TaskCounter_Tag>, ThreadLauncher_Runnable> {
 public:
  // Admitted tasks not yet finished, plus workers being started.
  std::int32_t TaskCount() const noexcept { return m_tasks.load(); }

  // The task queue of the pool's workers.
  result_t OnThreadStart(WorkerContext* context) { return context->InstallGenerator(derived()->ContextGenerator()); }

  result_t OnThreadLost() {
    m_lostThreads.fetch_add(1);
    m_tasks.Subtract(1);
    m_threadCount.DecrementAbove(-1);
    return sOk;
  }

  result_t GetNextTask(WorkerContext* context) {
    if (derived()->RetireAboveMaximum()) {
      context->CompleteCurrent();
      m_tasks.Subtract(1);
      RetireNow(context);
      return sOk;
    }
    FetchOrPark(context, context->PrepareSlot(), true);
    return sOk;
  }

  result_t OnWakeUp(IdleSlot* slot, WorkerContext* context) {
    if (slot && slot->task) {
      RunnableWaitable* handed = slot->task;
      slot->task = nullptr;
      if (handed->TryTake()) {
        context->current = handed;
        context->action = WorkerContext::kRunTask;
        return sOk;
      }
      // Cancelled after the hand-over: it gives back its unit and is dropped.
      {
        sync::ScopedLock lock(m_cacheMutex.native());
        derived()->OnTakenLocked(nullptr, handed);
      }
      handed->Release();
      m_tasks.Subtract(1);
    }
    if (derived()->RetireAboveMaximum()) {
      RetireNow(context);
      return sOk;
    }
    FetchOrPark(context, slot != nullptr, false);
    return sOk;
  }

  result_t OnIdleTimeout(IdleSlot*, WorkerContext* context) {
    RetireOrWait(context, derived()->IdleFloor());
    return sOk;
  }

  result_t OnWaitFailed(IdleSlot*, WorkerContext* context) {
    RetireOrWait(context, 0);
    return sOk;
  }

  // The worker's thread belongs to the provider, which reaps it.
  result_t OnThreadExit(WorkerContext*) { return sOk; }

  const char* GetName() { return derived()->Name(); }

 protected:
  PoolCache() = default;
  ~PoolCache() override = default;

  // Default decisions.
  IThreadPoolContext* ContextGenerator() noexcept { return nullptr; }
  void OnTakenLocked(RunnableWaitable*, RunnableWaitable*) noexcept {}
  bool RetireAboveMaximum() noexcept { return false; }

  // Starts the cache over provider with the holder given (null: a new one).
  result_t StartPool(IServiceLocator* locator, IThreadProvider* provider, LocatorHolder* holder) noexcept {
    return StartCache(locator, &m_taskQueue, provider, holder);
  }

  // Stops the pool (once): wakes idle workers and waits until every worker body returned.
  result_t StopPool() noexcept {
    sync::ScopedLock lock(m_poolMutex.native());
    return StopCache();
  }

  // Starts n workers as a chain and, with wait, returns once each has reached its first
  // GetNextTask. 0x8000006c when some worker could not start.
  result_t Reserve(std::uint32_t n, bool wait) noexcept {
    if (n == 0) return sOk;
    const std::int32_t lostBefore = m_lostThreads.load();
    const auto count = static_cast<std::int32_t>(n);
    m_tasks.Add(count);
    m_threadCount.add(count);
    ThreadLauncher_Runnable* launcher = nullptr;
    {
      sync::ScopedLock lock(m_cacheMutex.native());
      launcher = AcquireLauncherLocked();
    }
    const result_t r = StartWorker(launcher, count - 1);
    if (OXA_FAILED(r)) {
      m_threadCount.add(-count);
      m_tasks.Subtract(count);
      return r;
    }
    if (wait) m_tasks.WaitForZero();
    return m_lostThreads.load() != lostBefore ? eInsufficientResources : sOk;
  }

  // Starts one worker for a task just queued: adds its start unit (given back by the
  // worker's first GetNextTask), starts it and undoes both on failure.
  result_t StartQueuedWorker(ThreadLauncher_Runnable* launcher) noexcept {
    m_tasks.Add(1);
    const result_t r = StartWorker(launcher);
    if (OXA_FAILED(r)) {
      m_threadCount.DecrementAbove(-1);
      m_tasks.Subtract(1);
    }
    return r;
  }

  // A wrapper whose worker could not be started: cancels it; if that succeeds the wrapper
  // leaves the pending list and gives back its task unit at once (true). False when a
  // worker took the task meanwhile.
  bool WithdrawQueued(RunnableWaitable* wrapper) noexcept {
    if (wrapper->Cancel() != sOk) return false;
    bool unlinked = false;
    {
      sync::ScopedLock lock(m_cacheMutex.native());
      if (wrapper->linked()) {
        m_pending.erase(wrapper);
        unlinked = true;
      }
    }
    // Unless a worker dropped it meanwhile (and gave back its unit), the list's reference
    // and the task's unit go now.
    if (unlinked) {
      wrapper->Release();
      m_tasks.Subtract(1);
    }
    return true;
  }

  // Moves every pending wrapper aside, cancels each and gives back their units.
  void CancelPending() noexcept {
    PendingList aside;
    {
      sync::ScopedLock lock(m_cacheMutex.native());
      m_pending.splice_to(aside);
    }
    std::int32_t count = 0;
    while (RunnableWaitable* wrapper = aside.pop_front()) {
      wrapper->Cancel();
      wrapper->Release();
      ++count;
    }
    m_tasks.Subtract(count);
  }

  // The worker ends now; its slot is not listed.
  void RetireNow(WorkerContext* context) noexcept {
    context->FreeSlot();
    context->action = WorkerContext::kExit;
    // A task queued while this worker was told to retire must still find a worker: wake
    // an idle one, which retires in turn or takes the task.
    IdleSlot* next = nullptr;
    {
      sync::ScopedLock lock(m_cacheMutex.native());
      if (!m_pending.empty()) next = ClaimIdleSlotLocked();
    }
    if (next) next->HandOver(nullptr);
  }

  TaskQueueAdapter<PoolCache> m_taskQueue{this};
  sync::RecursiveMutex m_poolMutex;

 private:
  Derived* derived() noexcept { return static_cast<Derived*>(this); }

  // Takes a pending task or parks the slot; completes the finished task; sets the action.
  void FetchOrPark(WorkerContext* context, bool slotReady, bool finishing) noexcept {
    RunnableWaitable* taken = nullptr;
    std::int32_t dropped = 0;
    bool exit = false;
    {
      sync::ScopedLock lock(m_cacheMutex.native());
      taken = TakePendingLocked(dropped);
      derived()->OnTakenLocked(taken, context->current);
      if (!taken) {
        if (IsStopping() || !slotReady)
          exit = true;
        else
          ParkLocked(context->slot);
      }
    }
    // The finished task completes before its unit goes, so whoever waits for the count to
    // reach zero finds every task completed.
    context->CompleteCurrent();
    m_tasks.Subtract(dropped + (finishing ? 1 : 0));
    if (taken) {
      context->current = taken;
      context->action = WorkerContext::kRunTask;
    } else if (exit) {
      ExitWorker(context);
    } else {
      derived()->NextIdleAction(context);
    }
  }
};

}  // namespace oxa::threadpool
