#include "thread_manager.h"

#include "oxa/system/sync/lock_traits.h"
#include "thread_pool2.h"
#include "thread_provider.h"

namespace oxa::threadpool {

ThreadManager::ThreadManager(IServiceLocator* locator) : ObjectRootEx(locator) {}

ThreadManager::~ThreadManager() {
  // The workers call back into this object, so they must be gone before its parts go.
  Shutdown();
}

result_t ThreadManager::Init(const ThreadManagerSettings* settings) {
  if (!settings) return eInvalidArgument;
  if (settings->maximumThreads > kMaxThreadLimit) return eInsufficientResources;
  sync::ScopedLock lock(m_managerMutex.native());
  // A started cache is not started again: its workers would outlive the new launcher's
  // accounting.
  if (m_launcher || IsStopping()) return eInvalidState;
  if (const result_t r = StartCache(GetServiceLocator(), &m_taskQueue, nullptr, nullptr); OXA_FAILED(r)) return r;
  m_idleTimeout.store(settings->idleTimeout);
  m_maximumThreads.store(settings->maximumThreads);
  return sOk;
}

result_t ThreadManager::Shutdown() {
  sync::ScopedLock lock(m_managerMutex.native());
  return StopCache();
}

result_t ThreadManager::Execute(IRunnable* task) {
  if (!task) return eInvalidArgument;
  RunnableWaitable* wrapper = RunnableWaitable::Create(task, m_holder);
  if (!wrapper) return eOutOfMemory;

  IdleSlot* slot = nullptr;
  ThreadLauncher_System* launcher = nullptr;
  bool grew = false;
  bool stopping = false;
  {
    sync::ScopedLock lock(m_cacheMutex.native());
    if (IsStopping()) {
      stopping = true;
    } else {
      slot = ClaimIdleSlotLocked();
      if (!slot && m_threadCount.IncrementBelow(static_cast<std::int32_t>(m_maximumThreads.load()))) {
        grew = true;
        wrapper->AddRef();  // the pending list's reference
        m_pending.push_back(wrapper);
        launcher = AcquireLauncherLocked();
      }
    }
  }

  result_t result = sOk;
  if (stopping) {
    result = eInvalidState;
  } else if (slot) {
    slot->HandOver(wrapper);
  } else if (grew) {
    result = StartWorker(launcher);
    if (OXA_FAILED(result)) {
      m_threadCount.DecrementAbove(-1);
      // A worker that took the task meanwhile runs it: then the submission succeeded.
      if (wrapper->Cancel() != sOk) result = sOk;
    }
  } else {
    result = eInsufficientResources;
  }
  wrapper->Release();
  return result;
}

void ThreadManager::FetchOrPark(WorkerContext* context, bool slotReady) noexcept {
  RunnableWaitable* taken = nullptr;
  bool exit = false;
  {
    sync::ScopedLock lock(m_cacheMutex.native());
    std::int32_t dropped = 0;
    taken = TakePendingLocked(dropped);
    if (!taken) {
      if (IsStopping() || !slotReady)
        exit = true;
      else
        ParkLocked(context->slot);
    }
  }
  context->CompleteCurrent();
  if (taken) {
    context->current = taken;
    context->action = WorkerContext::kRunTask;
  } else if (exit) {
    ExitWorker(context);
  } else {
    context->waitTime = m_idleTimeout.load();
    context->action = WorkerContext::kWaitWithTimeout;
  }
}

result_t ThreadManager::GetNextTask(WorkerContext* context) {
  FetchOrPark(context, context->PrepareSlot());
  return sOk;
}

result_t ThreadManager::OnWakeUp(IdleSlot* slot, WorkerContext* context) {
  if (slot && slot->task) {
    RunnableWaitable* handed = slot->task;
    slot->task = nullptr;
    if (handed->TryTake()) {
      context->current = handed;
      context->action = WorkerContext::kRunTask;
      return sOk;
    }
    handed->Release();  // cancelled after the hand-over
  }
  FetchOrPark(context, slot != nullptr);
  return sOk;
}

result_t ThreadManager::OnIdleTimeout(IdleSlot*, WorkerContext* context) {
  RetireOrWait(context, 0);
  return sOk;
}

result_t ThreadManager::OnWaitFailed(IdleSlot*, WorkerContext* context) {
  RetireOrWait(context, 0);
  return sOk;
}

result_t ThreadManager::OnThreadStart(WorkerContext*) { return sOk; }

result_t ThreadManager::OnThreadLost() {
  m_lostThreads.fetch_add(1);
  m_threadCount.DecrementAbove(-1);
  return sOk;
}

result_t ThreadManager::OnThreadExit(WorkerContext*) {
  ReapPreviousThread();
  return sOk;
}

const char* ThreadManager::GetName() { return "ThreadManager"; }

result_t ThreadManager::CreateThreadProvider(std::uint32_t threadCount, bool noWait, IThreadProvider** provider) {
  if (!provider) return eInvalidArgument;
  *provider = nullptr;
  if (threadCount > kMaxThreadLimit) return eInsufficientResources;
  ThreadProviderObject* object = nullptr;
  result_t r = ThreadProviderObject::Create(GetServiceLocator(), &object);
  if (OXA_FAILED(r) || !object) return OXA_FAILED(r) ? r : eUnexpected;
  r = object->Start(this, m_holder, threadCount, !noWait);
  if (OXA_FAILED(r)) {
    object->Release();
    return r;
  }
  *provider = static_cast<IThreadProvider*>(object);
  return r;
}

result_t ThreadManager::CreateThreadPool(const ThreadPoolSettings* settings, IThreadPoolContext* context,
                                         IThreadPool2** pool) {
  if (!pool) return eInvalidArgument;
  *pool = nullptr;
  ThreadPool2Object* object = nullptr;
  result_t r = ThreadPool2Object::Create(GetServiceLocator(), &object);
  if (OXA_FAILED(r) || !object) return OXA_FAILED(r) ? r : eUnexpected;
  r = object->Start(settings, context, this, m_holder);
  if (OXA_FAILED(r)) {
    object->Release();
    return r;
  }
  *pool = static_cast<IThreadPool2*>(object);
  return r;
}

}  // namespace oxa::threadpool
