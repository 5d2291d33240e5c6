#include "timer.h"

#include <algorithm>
#include <exception>
#include <new>

#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/trace_stream.h"
#include "oxa/system/sync/lock_traits.h"
#include "timer_clock.h"

namespace oxa::services {

namespace {

constexpr const char* kTracePrefix = "oxa_tim\t";
// The source recorded by the construction failures.
constexpr const char* kTimerSource = "oxa/source/system/source/timer";

}  // namespace

template <class... Pieces>
void Timer::Trace(ITracer::TraceLevel level, const Pieces&... pieces) const noexcept {
  ITracer* tracer = GetTracer();
  if (!tracer) return;
  char* buffer = nullptr;
  if (tracer->CreateMessage(level, &buffer, 512) != 0 || !buffer) return;
  oxa::detail::TraceStream s(tracer, buffer, 512);
  s << kTracePrefix;
  ((s << pieces), ...);
  s.Commit();
}

std::uint64_t Timer::TraceId(const IRunnable* task) const noexcept {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(task) ^
                                    reinterpret_cast<std::uintptr_t>(this));
}

// ---- Wrapper -------------------------------------------------------------------------

result_t detail::TimerTaskWrapper::Run(std::int32_t threadContext) {
  IRunnable* task = m_task.get();
  result_t result = sOk;
  try {
    if (task) result = task->Run(threadContext);
  } catch (...) {
    // The run is completed before the exception goes on to the pool.
    m_timer->CompleteRun(this);
    throw;
  }
  m_timer->CompleteRun(this);
  return result;
}

// ---- Construction and destruction ----------------------------------------------------

Timer::Timer(IServiceLocator* locator) : ObjectRootEx(locator), m_schedule(GetAllocator()) {
  result_t rc = m_event.Open();
  if (Failed(rc)) throw SystemException(kTimerSource, 190, rc, u"Can't create timer event");
  auto* body = oxa::detail::ThreadRunnableMemFn<Timer>::Create(this, &Timer::ThreadMain);
  if (!body) throw SystemException(kTimerSource, 194, eOutOfMemory, u"Can't create timer thread");
  rc = posix::Thread::Start(&m_thread, body);
  if (Failed(rc)) throw SystemException(kTimerSource, 194, rc, u"Can't create timer thread");
  Trace(ITracer::kInfo, "Timer initialized");
}

Timer::~Timer() {
  Trace(ITracer::kDebug, "Timer::~Timer");
  try {
    sync::ScopedLock guard(m_lock.native());
    m_stopping = true;
    m_event.Signal();
    m_schedule.Clear();
  } catch (...) {
  }
  if (m_thread) m_thread->Join();
  // Every run already in the pool ends before the timer goes; runs that complete now
  // find the timer stopping and start nothing new.
  if (m_pool) m_pool->WaitForAllTasks();
  Trace(ITracer::kInfo, "Timer destroyed");
  m_inFlight.clear();
  m_pool = nullptr;
  m_event.Close();
  if (m_thread) m_thread->Release();
}

// ---- Scheduling ----------------------------------------------------------------------

result_t Timer::Set(IRunnable* task, std::uint32_t delayMs) { return ScheduleTask(task, delayMs, 0, detail::ScheduleKind::Once); }

result_t Timer::SetPeriodic(IRunnable* task, std::uint32_t periodMs) {
  return ScheduleTask(task, periodMs, 0, detail::ScheduleKind::Forever);
}

result_t Timer::SetPeriodicUntil(IRunnable* task, std::uint32_t periodMs, std::uint32_t limitMs) {
  return ScheduleTask(task, periodMs, limitMs, limitMs == 0 ? detail::ScheduleKind::Once : detail::ScheduleKind::Until);
}

result_t Timer::ScheduleTask(IRunnable* task, std::uint32_t delayMs, std::uint32_t limitMs, detail::ScheduleKind kind) {
  // A null task would crash the pool thread that runs it.
  if (!task) return eInvalidArgument;
  try {
    const std::uint64_t now = detail::TimerNow();
    const detail::ScheduleTimes times = detail::ComputeScheduleTimes(now, delayMs, limitMs, kind);
    const std::uint64_t due = times.due;

    sync::ScopedLock guard(m_lock.native());
    m_schedule.Schedule(task, times.period, times.end, due);
    if (m_deadline == detail::kNoTime || due < m_deadline || m_deadline < now) m_event.Signal();
    return sOk;
  } catch (const std::bad_alloc&) {
    return eOutOfMemory;
  } catch (...) {
    return eFail;
  }
}

result_t Timer::CancelLocked(IRunnable* task) {
  if (!m_schedule.Remove(task)) {
    Trace(ITracer::kInfo, "Cancel: task not found ", "count:", static_cast<std::uint64_t>(m_schedule.MapCount()),
          ",", static_cast<std::uint64_t>(m_schedule.OrderCount()));
    return sFalse;
  }
  Trace(ITracer::kDebug, "Wakeup thread ", "count:", static_cast<std::uint64_t>(m_schedule.MapCount()), ",",
        static_cast<std::uint64_t>(m_schedule.OrderCount()));
  // The thread computes its deadline again.
  m_event.Signal();
  return sOk;
}

result_t Timer::Cancel(IRunnable* task) {
  if (!task) return eInvalidArgument;
  Trace(ITracer::kInfo, "Cancel:", "(", TraceId(task), ")");
  try {
    // The caller's task stays alive while the schedule's reference goes under the lock.
    objptr_t<IRunnable> hold(task);
    sync::ScopedLock guard(m_lock.native());
    return CancelLocked(task);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t Timer::CancelAndWait(IRunnable* task) {
  if (!task) return eInvalidArgument;
  Trace(ITracer::kInfo, "CancelAndWait:", "(", TraceId(task), ")");
  objptr_t<IRunnable> hold(task);
  objptr_t<IRunnable> wrapper;
  result_t result;
  try {
    sync::ScopedLock guard(m_lock.native());
    result = CancelLocked(task);
    auto entry = FindInFlight(task);
    if (entry != m_inFlight.end()) {
      wrapper = entry->queued ? entry->queued : entry->finishing;
      m_inFlight.erase(entry);
      Trace(ITracer::kDebug, "Cancel running task ", "(", TraceId(task), ")");
    }
  } catch (...) {
    return ResultFromCurrentException();
  }
  if (!wrapper) return result;
  Trace(ITracer::kInfo, "Cancel task in threadpool");
  result = m_pool->CancelTask(wrapper.get());
  if (result == sFalse) {
    // Running, finished, or not held by the pool: wait until the run has ended.
    m_pool->WaitForTask(wrapper.get());
  }
  return result;
}

// ---- In-flight runs ------------------------------------------------------------------

std::vector<detail::InFlightTask>::iterator Timer::InFlightPlace(IRunnable* task) {
  return std::lower_bound(m_inFlight.begin(), m_inFlight.end(), task, [](const detail::InFlightTask& e, IRunnable* t) {
    return std::less<IRunnable*>()(e.task, t);
  });
}

std::vector<detail::InFlightTask>::iterator Timer::FindInFlight(IRunnable* task) {
  auto it = InFlightPlace(task);
  return (it != m_inFlight.end() && it->task == task) ? it : m_inFlight.end();
}

void Timer::RemoveInFlight(IRunnable* task) {
  auto it = FindInFlight(task);
  if (it != m_inFlight.end()) m_inFlight.erase(it);
}

void Timer::Dispatch(IRunnable* task, bool finalRun, bool haveEntry) {
  if (m_stopping) return;
  if (!haveEntry) {
    auto it = InFlightPlace(task);
    if (it != m_inFlight.end() && it->task == task) {
      if (it->queued) {
        // Still queued or running: a final run follows once it has completed; a repeat
        // is dropped.
        if (finalRun) it->missed = true;
        return;
      }
    } else {
      detail::InFlightTask entry;
      entry.task = task;
      m_inFlight.insert(it, std::move(entry));
    }
  }

  detail::TimerTaskWrapperObject* wrapper = nullptr;
  if (Failed(detail::TimerTaskWrapperObject::Create(nullptr, &wrapper, this, task))) {
    Trace(ITracer::kError, "Cannot create timer task wrapper, possibly memory exhausted");
    RemoveInFlight(task);
    return;
  }
  objptr_t<IRunnable> run = objptr_t<IRunnable>::adopt(wrapper);
  const result_t rc = m_pool ? m_pool->AddTask(run.get(), 0) : eNotInitialized;
  if (Failed(rc)) {
    Trace(ITracer::kError, "Cannot start timer task ", "(", TraceId(task), ")", ": err=", static_cast<int>(rc));
    RemoveInFlight(task);
    return;
  }
  auto entry = FindInFlight(task);
  if (entry != m_inFlight.end()) entry->queued = std::move(run);
}

void Timer::CompleteRun(detail::TimerTaskWrapper* wrapperImpl) noexcept {
  auto* wrapper = static_cast<detail::TimerTaskWrapperObject*>(wrapperImpl);
  IRunnable* self = wrapper;
  objptr_t<IRunnable> task = wrapper->TakeTask();
  if (!task) return;
  try {
    {
      sync::ScopedLock guard(m_lock.native());
      auto entry = FindInFlight(task.get());
      if (entry == m_inFlight.end()) return;  // the task reference goes after the lock
      entry->finishing = objptr_t<IRunnable>(self);
      // A run dispatched after this one was withdrawn keeps its own place.
      if (entry->queued.get() == self) entry->queued = nullptr;
      if (entry->missed && !m_stopping) {
        Trace(ITracer::kDebug, "Add missed timer task to threadpool ", "(", TraceId(task.get()), ")");
        entry->missed = false;
        Dispatch(task.get(), true, true);
        return;
      }
    }
    // The task's last reference may go here, outside the lock.
    IRunnable* key = task.get();
    task = nullptr;
    sync::ScopedLock guard(m_lock.native());
    auto entry = FindInFlight(key);
    if (entry == m_inFlight.end()) return;
    if (entry->queued) {
      if (entry->finishing.get() == self) entry->finishing = nullptr;
    } else {
      m_inFlight.erase(entry);
    }
  } catch (...) {
    // Only a failing lock ends up here; nothing more can be done for this run.
  }
}

// ---- Timer thread --------------------------------------------------------------------

unsigned int Timer::ThreadMain() {
  pthread_mutex_t& lock = m_lock.native();
  bool locked = false;
  auto take = [&] {
    sync::MutexTraits::Lock(lock);
    locked = true;
  };
  auto drop = [&] {
    locked = false;
    sync::MutexTraits::Unlock(lock);
  };
  try {
    take();
    while (!m_stopping) {
      const std::uint64_t now = detail::TimerNow();
      detail::FiredTask fired;
      if (m_schedule.FireDue(now, fired)) {
        Dispatch(fired.task, fired.final, false);
        // Between rounds the lock is let go, so that callers are not held off while many
        // records come due; the schedule's reference to a task after its final run goes
        // here, outside the lock.
        drop();
        fired.reference = nullptr;
        take();
        continue;
      }
      m_deadline = m_schedule.NextDue();
      const std::uint64_t deadline = m_deadline;
      drop();
      std::optional<std::uint32_t> timeout;
      if (deadline != detail::kNoTime) timeout = detail::WaitMillisecondsFor(deadline - now);
      const result_t rc = m_event.Wait(timeout);
      take();
      if (Failed(rc)) {
        Trace(ITracer::kError, "Wait failed: ", static_cast<int>(rc));
        break;
      }
    }
    drop();
  } catch (const std::exception& e) {
    Trace(ITracer::kError, "Timer thread exception", e.what());
  }
  if (locked) pthread_mutex_unlock(&lock);
  Trace(ITracer::kInfo, "Timer thread finished");
  return 0;
}

}  // namespace oxa::services
