#include "pool_cache.h"

#include "oxa/system/sync/lock_traits.h"

namespace oxa::threadpool {

result_t PoolCache::StartPool(IServiceLocator* locator, IThreadProvider* provider, LocatorHolder* holder) noexcept {
  return StartCache(locator, this, provider, holder);
}

result_t PoolCache::StopPool() noexcept {
  sync::ScopedLock lock(m_poolMutex.native());
  return StopCache();
}

result_t PoolCache::OnThreadStart(WorkerContext* context) {
  return context->InstallGenerator(ContextGenerator());
}

result_t PoolCache::OnThreadLost() {
  m_lostThreads.fetch_add(1);
  m_tasks.Subtract(1);
  m_threadCount.DecrementAbove(-1);
  return sOk;
}

result_t PoolCache::OnThreadExit(WorkerContext*) {
  // The worker's thread belongs to the provider, which reaps it.
  return sOk;
}

void PoolCache::RetireNow(WorkerContext* context) noexcept {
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

void PoolCache::FetchOrPark(WorkerContext* context, bool slotReady, bool finishing) noexcept {
  RunnableWaitable* taken = nullptr;
  std::int32_t dropped = 0;
  bool exit = false;
  {
    sync::ScopedLock lock(m_cacheMutex.native());
    taken = TakePendingLocked(dropped);
    OnTakenLocked(taken, context->current);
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
    NextIdleAction(context);
  }
}

result_t PoolCache::GetNextTask(WorkerContext* context) {
  if (RetireAboveMaximum()) {
    context->CompleteCurrent();
    m_tasks.Subtract(1);
    RetireNow(context);
    return sOk;
  }
  FetchOrPark(context, context->PrepareSlot(), true);
  return sOk;
}

result_t PoolCache::OnWakeUp(IdleSlot* slot, WorkerContext* context) {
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
      OnTakenLocked(nullptr, handed);
    }
    handed->Release();
    m_tasks.Subtract(1);
  }
  if (RetireAboveMaximum()) {
    RetireNow(context);
    return sOk;
  }
  FetchOrPark(context, slot != nullptr, false);
  return sOk;
}

result_t PoolCache::OnIdleTimeout(IdleSlot*, WorkerContext* context) {
  RetireOrWait(context, IdleFloor());
  return sOk;
}

result_t PoolCache::OnWaitFailed(IdleSlot*, WorkerContext* context) {
  RetireOrWait(context, 0);
  return sOk;
}

result_t PoolCache::StartQueuedWorker(ThreadLauncher_Runnable* launcher) noexcept {
  m_tasks.Add(1);  // the start unit, given back by the worker's first GetNextTask
  const result_t r = StartWorker(launcher);
  if (OXA_FAILED(r)) {
    m_threadCount.DecrementAbove(-1);
    m_tasks.Subtract(1);
  }
  return r;
}

bool PoolCache::WithdrawQueued(RunnableWaitable* wrapper) noexcept {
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

void PoolCache::CancelPending() noexcept {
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

result_t PoolCache::Reserve(std::uint32_t n, bool wait) noexcept {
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

}  // namespace oxa::threadpool
