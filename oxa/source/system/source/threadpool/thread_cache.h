// The machinery every thread source shares: the pending task list, the idle worker list,
// thread counting, and the start and stop of the source's workers.
//
// TaskCounter is NoCounter for the manager and SignalCounter for the pools; Launcher is
// ThreadLauncher_System (OS threads) or ThreadLauncher_Runnable (tasks of a thread
// provider). Lock order: the owner's mutex, then the cache mutex, then an event's mutex.
// No lock is held while a task runs, a worker starts or a wrapper completes.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <utility>

#include "auto_reset_event.h"
#include "counters.h"
#include "idle_slot.h"
#include "locator_holder.h"
#include "oxa/iservice_locator.h"
#include "oxa/ithread_provider.h"
#include "oxa/system/sync/lock_traits.h"
#include "oxa/system/sync/recursive_mutex.h"
#include "runnable_waitable.h"
#include "task_queue.h"
#include "worker_context.h"

namespace oxa::threadpool {

// Largest number of workers and of admitted tasks of any source.
inline constexpr std::uint32_t kMaxThreadLimit = 0x1000000u;

template <class TaskCounter, class Launcher>
class ThreadCache {
 public:
  ThreadCache() = default;
  ThreadCache(const ThreadCache&) = delete;
  ThreadCache& operator=(const ThreadCache&) = delete;

  // The owner stops the cache (StopCache) in its own destructor, while its task queue
  // still exists; what is left is cleaned up here.
  virtual ~ThreadCache() {
    if (m_leftover) m_leftover->Release();
    DrainPending();
    FreeIdleSlots();
    if (m_launcher) m_launcher->Release();
    if (m_holder) m_holder->Release();
  }

  // Workers that exist or are being started.
  std::int32_t ThreadCount() const noexcept { return m_threadCount.load(); }
  // Workers whose start failed.
  std::int32_t LostThreadCount() const noexcept { return m_lostThreads.load(); }
  bool IsStopping() const noexcept { return m_stopping.load() != 0; }
  // Workers waiting in the idle list (abandoned slots not counted).
  std::int32_t IdleWorkerCount() noexcept {
    sync::ScopedLock lock(m_cacheMutex.native());
    std::int32_t n = 0;
    for (IdleSlot* slot = m_idle.front(); slot; slot = m_idle.next(slot))
      if (slot->state.load() == IdleSlot::kIdle) ++n;
    return n;
  }

 protected:
  // Starts the cache: threads-finished event, locator holder (the given one adopted or a
  // new one), launcher over queue (and provider for the runnable launcher). A cache that
  // was started or stopped before gives 0x8000006a.
  result_t StartCache(IServiceLocator* locator, ITaskQueue* queue, IThreadProvider* provider,
                      LocatorHolder* holder) noexcept {
    if (result_t r = m_threadsFinished.Create(); OXA_FAILED(r)) return r;
    if (result_t r = m_tasks.Create(); OXA_FAILED(r)) return r;
    if (!m_holder) {
      if (holder) {
        holder->AddRef();
        m_holder = holder;
      } else {
        m_holder = LocatorHolder::Create(locator);
        if (!m_holder) return eOutOfMemory;
      }
    }
    Launcher* launcher = nullptr;
    if (result_t r = Launcher::Create(locator, queue, provider, m_holder, &ThreadCache::OnLauncherGone, this,
                                      &launcher);
        OXA_FAILED(r))
      return r;
    {
      sync::ScopedLock lock(m_cacheMutex.native());
      // A cache that was stopped (or already started) is not started again.
      if (m_stopping.load() || m_launcher) {
        launcher->Release();
        return eInvalidState;
      }
      m_launcher = launcher;
    }
    return sOk;
  }

  // Stops the cache: sets stopping, wakes every idle worker without a task, releases the
  // launcher and waits until every worker body has returned. Workers empty the pending
  // list before they exit. The owner serialises calls with its own mutex.
  result_t StopCache() noexcept {
    Launcher* launcher = nullptr;
    {
      sync::ScopedLock lock(m_cacheMutex.native());
      if (m_stopping.exchange(1) != 0) return sOk;
      while (IdleSlot* slot = m_idle.pop_front()) {
        if (slot->TrySwap(IdleSlot::kIdle, IdleSlot::kClaimed))
          slot->HandOver(nullptr);
        else
          delete slot;  // abandoned by its worker
      }
      launcher = m_launcher;
      m_launcher = nullptr;
    }
    if (launcher) {
      launcher->Release();
      m_threadsFinished.Wait();
      // Set before the event: the event's mutex orders it before this read.
      if (IObject* leftover = std::exchange(m_leftover, nullptr)) leftover->Release();
    }
    JoinLastExited();
    return sOk;
  }

  // The launcher with an added reference, or null once the cache stops. The caller holds
  // the cache mutex.
  Launcher* AcquireLauncherLocked() noexcept {
    if (m_stopping.load() || !m_launcher) return nullptr;
    m_launcher->AddRef();
    return m_launcher;
  }

  // Starts one worker through launcher and drops the reference AcquireLauncherLocked gave.
  static result_t StartWorker(Launcher* launcher, std::int32_t pendingStarts = 0) noexcept {
    if (!launcher) return eInvalidState;
    if (pendingStarts > 0) launcher->AddPendingStarts(pendingStarts);
    result_t r = launcher->Start();
    if (OXA_FAILED(r) && pendingStarts > 0) launcher->AddPendingStarts(-pendingStarts);
    launcher->Release();
    return r;
  }

  // Takes idle slots from the front of the idle list until one is claimed (Idle ->
  // Claimed); abandoned slots met on the way are freed. Caller holds the cache mutex.
  IdleSlot* ClaimIdleSlotLocked() noexcept {
    while (IdleSlot* slot = m_idle.pop_front()) {
      if (slot->TrySwap(IdleSlot::kIdle, IdleSlot::kClaimed)) return slot;
      delete slot;
    }
    return nullptr;
  }

  // Takes the first queued wrapper of the pending list (Queued -> Taken); cancelled
  // wrappers met on the way lose the list's reference and are counted in dropped.
  // Caller holds the cache mutex.
  RunnableWaitable* TakePendingLocked(std::int32_t& dropped) noexcept {
    while (RunnableWaitable* wrapper = m_pending.pop_front()) {
      if (wrapper->TryTake()) return wrapper;
      wrapper->Release();
      ++dropped;
    }
    return nullptr;
  }

  // Puts the worker's slot at the front of the idle list. Caller holds the cache mutex.
  void ParkLocked(IdleSlot* slot) noexcept {
    slot->task = nullptr;
    slot->state.store(IdleSlot::kIdle);
    m_idle.push_front(slot);
  }

  // After a timed-out or failed idle wait: lets the worker end if the thread count can be
  // lowered above floor and its slot is still Idle (the slot is then abandoned and stays
  // listed); otherwise the worker waits for its signal without time limit.
  void RetireOrWait(WorkerContext* context, std::int32_t floor) noexcept {
    sync::ScopedLock lock(m_cacheMutex.native());
    IdleSlot* slot = context->slot;
    if (!slot) {
      m_threadCount.DecrementAbove(-1);
      context->action = WorkerContext::kExit;
      return;
    }
    if (m_stopping.load()) {
      if (slot->TrySwap(IdleSlot::kIdle, IdleSlot::kAbandoned)) {
        m_threadCount.DecrementAbove(-1);
        context->slot = nullptr;
        context->action = WorkerContext::kExit;
      } else {
        context->action = WorkerContext::kWaitForSignal;
      }
      return;
    }
    if (!m_threadCount.DecrementAbove(floor)) {
      context->action = WorkerContext::kWaitForSignal;
      return;
    }
    if (slot->TrySwap(IdleSlot::kIdle, IdleSlot::kAbandoned)) {
      context->slot = nullptr;
      context->action = WorkerContext::kExit;
    } else {
      // A dispatcher claimed the slot meanwhile and is about to set the event.
      m_threadCount.add(1);
      context->action = WorkerContext::kWaitForSignal;
    }
  }

  // A worker that leaves without a listed slot: thread count -1, slot freed.
  void ExitWorker(WorkerContext* context) noexcept {
    m_threadCount.DecrementAbove(-1);
    context->FreeSlot();
    context->action = WorkerContext::kExit;
  }

  // The worker's OS thread has ended its body: join the thread that ended before it.
  void ReapPreviousThread() noexcept {
    const pthread_t previous = m_lastExited.exchange(pthread_self());
    if (previous != pthread_t{}) pthread_join(previous, nullptr);
  }

  void JoinLastExited() noexcept {
    const pthread_t last = m_lastExited.exchange(pthread_t{});
    if (last != pthread_t{}) pthread_join(last, nullptr);
  }

  // Cancels and drops every wrapper left in the pending list.
  void DrainPending() noexcept {
    PendingList left;
    {
      sync::ScopedLock lock(m_cacheMutex.native());
      m_pending.splice_to(left);
    }
    while (RunnableWaitable* wrapper = left.pop_front()) {
      wrapper->Cancel();
      wrapper->Release();
    }
  }

  void FreeIdleSlots() noexcept {
    sync::ScopedLock lock(m_cacheMutex.native());
    while (IdleSlot* slot = m_idle.pop_front()) {
      // Only abandoned slots can be left once every worker has ended.
      delete slot;
    }
  }

  static void OnLauncherGone(void* argument, IObject* leftover) noexcept {
    auto* cache = static_cast<ThreadCache*>(argument);
    cache->m_leftover = leftover;
    cache->m_threadsFinished.Set();
  }

  TaskCounter m_tasks;
  SimpleCounter<ThreadCounter_Tag> m_threadCount;
  PendingList m_pending;
  IdleList m_idle;
  LocatorHolder* m_holder = nullptr;
  Launcher* m_launcher = nullptr;
  std::atomic<pthread_t> m_lastExited{pthread_t{}};
  sync::RecursiveMutex m_cacheMutex;
  AutoResetEvent m_threadsFinished;
  std::atomic<std::int32_t> m_lostThreads{0};
  std::atomic<std::int32_t> m_stopping{0};
  // What the launcher left to release once its workers were gone.
  IObject* m_leftover = nullptr;
};

}  // namespace oxa::threadpool
