#include "thread_pool.h"

#include <algorithm>

#include "oxa/ithread_manager.h"
#include "oxa/system/sync/lock_traits.h"
#include "thread_pool1_context_generator.h"

namespace oxa::services {

using threadpool::IdleSlot;
using threadpool::kMaxThreadLimit;
using threadpool::RunnableWaitable;
using threadpool::WorkerContext;

namespace {

std::uint32_t QueueLength(std::uint32_t value) noexcept { return value == 0xffffffffu ? kMaxThreadLimit : value; }

bool ValidParams(const ThreadPoolParams& p) noexcept {
  return !p.AllowTerminating && p.MaximumThreads != 0 && p.MaximumThreads >= p.MinimumThreads &&
         p.MaximumThreads <= kMaxThreadLimit && QueueLength(p.TasksQueueMaxLen) <= kMaxThreadLimit;
}

}  // namespace

ThreadPool::ThreadPool(IServiceLocator* locator) : ObjectRootEx(locator) {}

ThreadPool::~ThreadPool() {
  StopPool();
  // Nothing runs any more; the running list only links wrappers that workers released.
  while (m_running.pop_front()) {
  }
}

result_t ThreadPool::Init(const ThreadPoolParams* params) {
  return InitWithContext(params, &ThreadpoolContextNoWow64FsRedirection::Instance());
}

result_t ThreadPool::InitWithContext(const ThreadPoolParams* params, ITPThreadContext* context) {
  std::int32_t expected = kNew;
  if (!m_initState.compare_exchange_strong(expected, kInitialising)) return eInvalidState;
  const result_t r = InitSteps(params, context);
  m_initState.store(OXA_SUCCEEDED(r) ? kReady : kFailed);
  return r;
}

result_t ThreadPool::InitSteps(const ThreadPoolParams* params, ITPThreadContext* context) noexcept {
  if (params) {
    if (!ValidParams(*params)) return eInvalidArgument;
    m_minimumThreads.store(params->MinimumThreads);
    m_maximumThreads.store(params->MaximumThreads);
    m_taskLimit.store(std::min<std::uint32_t>(QueueLength(params->TasksQueueMaxLen) + params->MaximumThreads,
                                              kMaxThreadLimit));
    m_defaultThreadPriority.store(params->DefaultThreadPriority);
    m_maxIdleTimeout.store(params->MaxIdleTimeout);
  }
  objptr_t<IThreadManager> manager;
  if (const result_t r = GetServiceLocator()->GetInterface(iid_of<IThreadManager>, 0, manager.receive());
      OXA_FAILED(r))
    return r;
  m_threadContext = context;
  if (context) {
    ThreadPool1ContextGeneratorObject* generator = nullptr;
    if (const result_t r = ThreadPool1ContextGeneratorObject::Create(GetServiceLocator(), &generator, context);
        OXA_FAILED(r))
      return r;
    m_generator = objptr_t<IThreadPoolContext>::adopt(generator);
  }
  return StartPool(GetServiceLocator(), manager.get(), nullptr);
}

result_t ThreadPool::GetParams(ThreadPoolParams* params) {
  if (!params) return eInvalidArgument;
  sync::ScopedLock lock(m_cacheMutex.native());
  params->MinimumThreads = m_minimumThreads.load();
  params->MaximumThreads = m_maximumThreads.load();
  params->DefaultThreadPriority = m_defaultThreadPriority.load();
  params->AllowTerminating = false;
  params->TerminateTimeout = 0;
  params->YieldTimeout = 0;
  params->TasksQueueMaxLen = m_taskLimit.load();
  params->MaxIdleTimeout = m_maxIdleTimeout.load();
  return sOk;
}

result_t ThreadPool::SetParams(const ThreadPoolParams* params) {
  if (m_initState.load() != kReady) return eNotInitialized;
  if (!params || !ValidParams(*params)) return eInvalidArgument;
  sync::ScopedLock lock(m_cacheMutex.native());
  m_minimumThreads.store(params->MinimumThreads);
  m_maximumThreads.store(params->MaximumThreads);
  m_taskLimit.store(
      std::min<std::uint32_t>(QueueLength(params->TasksQueueMaxLen) + params->MaximumThreads, kMaxThreadLimit));
  m_defaultThreadPriority.store(params->DefaultThreadPriority);
  m_maxIdleTimeout.store(params->MaxIdleTimeout);
  return sOk;
}

result_t ThreadPool::AddTask(IRunnable* task, std::int32_t priority) { return Add(task, priority, false); }

result_t ThreadPool::AddTaskUnique(IRunnable* task, std::int32_t priority) { return Add(task, priority, true); }

RunnableWaitable* ThreadPool::FindLocked(IRunnable* task, bool* running) noexcept {
  for (RunnableWaitable* w = m_pending.front(); w; w = m_pending.next(w)) {
    if (w->key() == task) {
      if (running) *running = false;
      return w;
    }
  }
  for (RunnableWaitable* w = m_running.front(); w; w = m_running.next(w)) {
    if (w->key() == task) {
      if (running) *running = true;
      return w;
    }
  }
  return nullptr;
}

result_t ThreadPool::Add(IRunnable* task, std::int32_t priority, bool unique) noexcept {
  if (m_initState.load() != kReady) return eNotInitialized;
  if (!task) return eInvalidArgument;
  if (!m_tasks.AdmitBelow(static_cast<std::int32_t>(m_taskLimit.load()))) return eInsufficientResources;
  RunnableWaitable* wrapper = RunnableWaitable::Create(task, m_holder, priority);
  if (!wrapper) {
    m_tasks.Subtract(1);
    return eOutOfMemory;
  }

  enum { kStopping, kDuplicate, kHandOver, kStart, kQueued } decision = kQueued;
  IdleSlot* slot = nullptr;
  threadpool::ThreadLauncher_Runnable* launcher = nullptr;
  std::int32_t before = 0;
  {
    sync::ScopedLock lock(m_cacheMutex.native());
    if (IsStopping()) {
      decision = kStopping;
    } else if (unique && FindLocked(task, nullptr)) {
      decision = kDuplicate;
    } else if ((slot = ClaimIdleSlotLocked()) != nullptr) {
      decision = kHandOver;
      m_running.push_back(wrapper);
    } else {
      if (m_threadCount.IncrementBelow(static_cast<std::int32_t>(m_maximumThreads.load()), &before)) {
        decision = kStart;
        launcher = AcquireLauncherLocked();
      }
      // Higher priorities first; equal priorities in arrival order.
      RunnableWaitable* pos = m_pending.front();
      while (pos && pos->priority() >= priority) pos = m_pending.next(pos);
      wrapper->AddRef();  // the pending list's reference
      m_pending.insert_before(pos, wrapper);
    }
  }

  result_t result = sOk;
  switch (decision) {
    case kStopping:
      m_tasks.Subtract(1);
      result = eInvalidState;
      break;
    case kDuplicate:
      m_tasks.Subtract(1);
      result = sFalse;
      break;
    case kHandOver:
      slot->HandOver(wrapper);
      break;
    case kStart:
      if (OXA_FAILED(StartQueuedWorker(launcher))) {
        // With a worker left the task waits for it; otherwise it cannot run.
        if (before == 0 && WithdrawQueued(wrapper)) result = eInsufficientResources;
      }
      break;
    case kQueued:
      break;
  }
  wrapper->Release();
  return result;
}

void ThreadPool::OnTakenLocked(RunnableWaitable* taken, RunnableWaitable* finished) noexcept {
  if (finished && finished->linked()) m_running.erase(finished);
  if (taken) m_running.push_back(taken);
}

std::int32_t ThreadPool::IdleFloor() noexcept { return static_cast<std::int32_t>(m_minimumThreads.load()); }

void ThreadPool::NextIdleAction(WorkerContext* context) noexcept {
  if (m_threadContext) m_threadContext->OnIdle(context->contextValue);
  if (ThreadCount() > static_cast<std::int32_t>(m_minimumThreads.load())) {
    context->waitTime = m_maxIdleTimeout.load();
    context->action = WorkerContext::kWaitWithTimeout;
  } else {
    context->action = WorkerContext::kWaitForSignal;
  }
}

result_t ThreadPool::WaitForTask(IRunnable* task) {
  if (m_initState.load() != kReady) return eNotInitialized;
  if (!task) return eInvalidArgument;
  RunnableWaitable* wrapper = nullptr;
  {
    sync::ScopedLock lock(m_cacheMutex.native());
    wrapper = FindLocked(task, nullptr);
    if (wrapper) wrapper->AddRef();
  }
  if (!wrapper) return sOk;
  const result_t r = wrapper->Wait();
  wrapper->Release();
  return r;
}

result_t ThreadPool::CancelTask(IRunnable* task) {
  if (m_initState.load() != kReady) return eNotInitialized;
  if (!task) return eInvalidArgument;
  RunnableWaitable* wrapper = nullptr;
  {
    sync::ScopedLock lock(m_cacheMutex.native());
    bool running = false;
    wrapper = FindLocked(task, &running);
    if (!wrapper || running) return sFalse;
    wrapper->AddRef();
  }
  const result_t r = wrapper->Cancel() == sOk ? sOk : sFalse;
  wrapper->Release();
  return r;
}

result_t ThreadPool::GetTaskState(IRunnable* task, std::int32_t* state) {
  if (m_initState.load() != kReady) return eNotInitialized;
  if (!task || !state) return eInvalidArgument;
  sync::ScopedLock lock(m_cacheMutex.native());
  bool running = false;
  if (!FindLocked(task, &running))
    *state = kTaskNotInPool;
  else
    *state = running ? kTaskRunning : kTaskQueued;
  return sOk;
}

result_t ThreadPool::WaitForAllTasks() {
  if (m_initState.load() != kReady) return eNotInitialized;
  return m_tasks.WaitForZero();
}

result_t ThreadPool::CancelAllTasks() {
  if (m_initState.load() != kReady) return eNotInitialized;
  CancelPending();
  return m_tasks.WaitForZero();
}

result_t ThreadPool::Shutdown() { return StopPool(); }

}  // namespace oxa::services
