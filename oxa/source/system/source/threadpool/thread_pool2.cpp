#include "thread_pool2.h"

#include <algorithm>

#include "oxa/system/sync/lock_traits.h"

namespace oxa::threadpool {

namespace {

std::uint32_t QueueLength(std::uint32_t value) noexcept { return value == 0xffffffffu ? kMaxThreadLimit : value; }

bool ValidSettings(const ThreadPoolSettings* s) noexcept {
  return s && s->maximumThreads != 0 && s->maximumThreads >= s->minimumThreads &&
         s->maximumThreads <= kMaxThreadLimit && QueueLength(s->taskQueueMaxLength) <= kMaxThreadLimit;
}

std::uint32_t TaskLimit(const ThreadPoolSettings& s) noexcept {
  return std::min<std::uint32_t>(QueueLength(s.taskQueueMaxLength) + s.maximumThreads, kMaxThreadLimit);
}

}  // namespace

ThreadPool2::ThreadPool2(IServiceLocator* locator) : ObjectRootEx(locator) {}

ThreadPool2::~ThreadPool2() { StopPool(); }

void ThreadPool2::StoreSettings(const ThreadPoolSettings& settings) noexcept {
  m_settings = settings;
  m_minimumThreads.store(settings.minimumThreads);
  m_idleTimeout.store(settings.idleTimeout);
  m_maximumThreads.store(settings.maximumThreads);
  m_taskLimit.store(TaskLimit(settings));
}

result_t ThreadPool2::Start(const ThreadPoolSettings* settings, IThreadPoolContext* context, IThreadProvider* manager,
                            LocatorHolder* holder) noexcept {
  if (!ValidSettings(settings)) return eInvalidArgument;
  StoreSettings(*settings);
  if (const result_t r = StartPool(GetServiceLocator(), manager, holder); OXA_FAILED(r)) return r;
  m_context = objptr_t<IThreadPoolContext>(context);
  return Reserve(settings->minimumThreads, !settings->asyncReservation);
}

result_t ThreadPool2::Shutdown() { return StopPool(); }

std::int32_t ThreadPool2::IdleFloor() noexcept { return static_cast<std::int32_t>(m_minimumThreads.load()); }

bool ThreadPool2::RetireAboveMaximum() noexcept {
  return m_threadCount.DecrementAbove(static_cast<std::int32_t>(m_maximumThreads.load()));
}

void ThreadPool2::NextIdleAction(WorkerContext* context) noexcept {
  if (ThreadCount() > static_cast<std::int32_t>(m_minimumThreads.load())) {
    context->waitTime = m_idleTimeout.load();
    context->action = WorkerContext::kWaitWithTimeout;
  } else {
    context->action = WorkerContext::kWaitForSignal;
  }
}

result_t ThreadPool2::AddTask(IRunnable* task, IAsyncOperationController** controller) {
  if (controller) *controller = nullptr;
  if (!task) return eInvalidArgument;
  if (!m_tasks.AdmitBelow(static_cast<std::int32_t>(m_taskLimit.load()))) return eInsufficientResources;
  RunnableWaitable* wrapper = RunnableWaitable::Create(task, m_holder);
  if (!wrapper) {
    m_tasks.Subtract(1);
    return eOutOfMemory;
  }

  enum { kStopping, kHandOver, kRetireIdle, kStart, kQueued } decision = kQueued;
  IdleSlot* slot = nullptr;
  ThreadLauncher_Runnable* launcher = nullptr;
  std::int32_t before = 0;
  {
    sync::ScopedLock lock(m_cacheMutex.native());
    if (IsStopping()) {
      decision = kStopping;
    } else if ((slot = ClaimIdleSlotLocked()) != nullptr) {
      if (ThreadCount() <= static_cast<std::int32_t>(m_maximumThreads.load())) {
        decision = kHandOver;
      } else {
        // More workers than allowed: the idle one retires, a busy one takes the task.
        decision = kRetireIdle;
        wrapper->AddRef();
        m_pending.push_back(wrapper);
      }
    } else {
      if (m_threadCount.IncrementBelow(static_cast<std::int32_t>(m_maximumThreads.load()), &before)) {
        decision = kStart;
        launcher = AcquireLauncherLocked();
      }
      wrapper->AddRef();  // the pending list's reference
      m_pending.push_back(wrapper);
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
    case kRetireIdle:
      slot->HandOver(nullptr);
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
  if (OXA_SUCCEEDED(result) && controller) {
    *controller = wrapper;  // the local reference goes to the caller
  } else {
    wrapper->Release();
  }
  return result;
}

result_t ThreadPool2::WaitForAllTasks() { return m_tasks.WaitForZero(); }

result_t ThreadPool2::CancelAllTasks() {
  CancelPending();
  return sOk;
}

result_t ThreadPool2::GetSettings(ThreadPoolSettings* settings) {
  if (!settings) return eInvalidArgument;
  sync::ScopedLock lock(m_cacheMutex.native());
  *settings = m_settings;
  return sOk;
}

result_t ThreadPool2::SetSettings(const ThreadPoolSettings* settings) {
  if (!ValidSettings(settings)) return eInvalidArgument;
  {
    sync::ScopedLock lock(m_cacheMutex.native());
    if (settings->minimumThreads != m_settings.minimumThreads ||
        settings->asyncReservation != m_settings.asyncReservation)
      return eNotSupported;
    StoreSettings(*settings);
  }
  const auto maximum = static_cast<std::int32_t>(settings->maximumThreads);

  // Grow: one worker per waiting task, up to the new maximum. The number is fixed first:
  // each start adds a start unit to the task count until the worker runs.
  const std::int32_t wanted = std::min(maximum, m_tasks.load()) - ThreadCount();
  for (std::int32_t started = 0; started < wanted; ++started) {
    ThreadLauncher_Runnable* launcher = nullptr;
    {
      sync::ScopedLock lock(m_cacheMutex.native());
      if (m_pending.empty() || !m_threadCount.IncrementBelow(std::min(maximum, m_tasks.load()))) break;
      launcher = AcquireLauncherLocked();
    }
    if (OXA_FAILED(StartQueuedWorker(launcher))) break;
  }

  // Shrink: idle workers above the new maximum are woken without a task and retire; busy
  // ones retire when they finish their task.
  for (std::int32_t excess = ThreadCount() - maximum; excess > 0; --excess) {
    IdleSlot* slot = nullptr;
    {
      sync::ScopedLock lock(m_cacheMutex.native());
      slot = ClaimIdleSlotLocked();
    }
    if (!slot) break;
    slot->HandOver(nullptr);
  }
  return sOk;
}

}  // namespace oxa::threadpool
