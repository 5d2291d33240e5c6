#include "thread_provider.h"

#include "oxa/system/sync/lock_traits.h"

namespace oxa::threadpool {

ThreadProvider::ThreadProvider(IServiceLocator* locator) : ObjectRootEx(locator) {}

ThreadProvider::~ThreadProvider() { StopPool(); }

result_t ThreadProvider::Start(IThreadProvider* manager, LocatorHolder* holder, std::uint32_t keptWorkers,
                               bool wait) noexcept {
  m_keptWorkers = keptWorkers;
  if (const result_t r = StartPool(GetServiceLocator(), manager, holder); OXA_FAILED(r)) return r;
  return Reserve(keptWorkers, wait);
}

result_t ThreadProvider::Shutdown() { return StopPool(); }

std::int32_t ThreadProvider::IdleFloor() noexcept { return static_cast<std::int32_t>(m_keptWorkers); }

void ThreadProvider::NextIdleAction(WorkerContext* context) noexcept {
  if (ThreadCount() > static_cast<std::int32_t>(m_keptWorkers))
    RetireOrWait(context, static_cast<std::int32_t>(m_keptWorkers));
  else
    context->action = WorkerContext::kWaitForSignal;
}

result_t ThreadProvider::Execute(IRunnable* task) {
  if (!task) return eInvalidArgument;
  RunnableWaitable* wrapper = RunnableWaitable::Create(task, m_holder);
  if (!wrapper) return eOutOfMemory;
  m_tasks.Add(1);

  enum { kStopping, kHandOver, kStart, kFull } decision;
  IdleSlot* slot = nullptr;
  ThreadLauncher_Runnable* launcher = nullptr;
  {
    sync::ScopedLock lock(m_cacheMutex.native());
    if (IsStopping()) {
      decision = kStopping;
    } else if ((slot = ClaimIdleSlotLocked()) != nullptr) {
      decision = kHandOver;
    } else if (m_threadCount.IncrementBelow(static_cast<std::int32_t>(kMaxThreadLimit))) {
      decision = kStart;
      wrapper->AddRef();  // the pending list's reference
      m_pending.push_back(wrapper);
      launcher = AcquireLauncherLocked();
    } else {
      decision = kFull;
    }
  }

  result_t result = sOk;
  switch (decision) {
    case kStopping:
      m_tasks.Subtract(1);
      result = eInvalidState;
      break;
    case kHandOver:
      slot->HandOver(wrapper);
      break;
    case kStart:
      result = StartQueuedWorker(launcher);
      // When a worker took the task meanwhile, it runs: the submission succeeded.
      if (OXA_FAILED(result) && !WithdrawQueued(wrapper)) result = sOk;
      break;
    case kFull:
      m_tasks.Subtract(1);
      result = eInsufficientResources;
      break;
  }
  wrapper->Release();
  return result;
}

}  // namespace oxa::threadpool
