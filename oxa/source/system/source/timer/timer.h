// The framework's timer service. One thread watches the clock and hands every due run of
// a task to a thread pool, so that a slow task never holds up another.
#pragma once

#include <cstdint>
#include <vector>

#include "oxa/iobject_factory.h"
#include "oxa/irunnable.h"
#include "oxa/ithread_pool.h"
#include "oxa/itimer.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/system/pipe_event.h"
#include "oxa/system/posix_thread.h"
#include "oxa/system/sync/recursive_mutex.h"
#include "timer_schedule.h"

namespace oxa::services {

class Timer;

namespace detail {

// One run of a task handed to the pool: runs the task, then tells the timer that the run
// has completed.
class TimerTaskWrapper : public IRunnable, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IRunnable>;

  TimerTaskWrapper(Timer* timer, IRunnable* task) noexcept : m_timer(timer), m_task(task) {}

  result_t Run(std::int32_t threadContext) override;

  // Hands over the wrapper's reference to the task (null the second time).
  objptr_t<IRunnable> TakeTask() noexcept { return std::move(m_task); }

 private:
  Timer* m_timer;
  objptr_t<IRunnable> m_task;
};

using TimerTaskWrapperObject = Object<TimerTaskWrapper, SimpleObjectFactory>;

// A task that the timer has handed to the pool and whose run has not completed.
struct InFlightTask {
  IRunnable* task = nullptr;           // the key (no reference of its own)
  objptr_t<IRunnable> queued;          // the wrapper in the pool (queued or running)
  objptr_t<IRunnable> finishing;       // the wrapper of the run that is completing
  bool missed = false;                 // a final run was asked for while one was in flight
};

}  // namespace detail

class Timer : public ITimer, public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = interface_list<ITimer>;
  using creation_policy = LocatorObjectFactory;

  class TimerWithServiceLocatorThreadPoolCreator;
  class TimerWithOwnThreadPoolCreator;

  // Opens the wake-up event and starts the timer thread; throws SystemException when
  // either fails.
  explicit Timer(IServiceLocator* locator);
  // Stops the thread and waits for every run already handed to the pool.
  ~Timer();

  // ITimer
  result_t Set(IRunnable* task, std::uint32_t delayMs) override;
  result_t SetPeriodic(IRunnable* task, std::uint32_t periodMs) override;
  result_t SetPeriodicUntil(IRunnable* task, std::uint32_t periodMs, std::uint32_t limitMs) override;
  result_t Cancel(IRunnable* task) override;
  result_t CancelAndWait(IRunnable* task) override;

  // The pool that runs the tasks; set once by the creator.
  void SetThreadPool(objptr_t<IThreadPool> pool) noexcept { m_pool = std::move(pool); }

  // Completion of a run, called by the wrapper on a pool thread.
  void CompleteRun(detail::TimerTaskWrapper* wrapper) noexcept;

 private:
  result_t ScheduleTask(IRunnable* task, std::uint32_t delayMs, std::uint32_t limitMs, detail::ScheduleKind kind);
  // Under the lock: Cancel without its first trace.
  result_t CancelLocked(IRunnable* task);
  unsigned int ThreadMain();
  // Under the lock: hands one run of task to the pool. haveEntry: the caller has already
  // found the task's in-flight entry (a missed run that follows a completed one).
  void Dispatch(IRunnable* task, bool finalRun, bool haveEntry);
  // The in-flight table is sorted by task address.
  std::vector<detail::InFlightTask>::iterator InFlightPlace(IRunnable* task);
  std::vector<detail::InFlightTask>::iterator FindInFlight(IRunnable* task);
  void RemoveInFlight(IRunnable* task);
  std::uint64_t TraceId(const IRunnable* task) const noexcept;
  template <class... Pieces>
  void Trace(ITracer::TraceLevel level, const Pieces&... pieces) const noexcept;

  bool m_stopping = false;
  detail::TimerSchedule m_schedule;
  std::uint64_t m_deadline = detail::kNoTime;
  posix::PipeEvent m_event;
  sync::RecursiveMutex m_lock;
  posix::Thread* m_thread = nullptr;
  objptr_t<IThreadPool> m_pool;
  std::vector<detail::InFlightTask> m_inFlight;
};

// Creates the timer and sets the locator's thread pool (IThreadPool) as its pool.
class Timer::TimerWithServiceLocatorThreadPoolCreator {
 public:
  static constexpr clsid_t kClsid = kClsidTimerWithServiceLocatorThreadPool;
  static result_t CreateInstance(IServiceLocator* locator, iid_t iid, void** out) noexcept;
};

// Creates the timer with a private ThreadPool1 (1 to 64 workers).
class Timer::TimerWithOwnThreadPoolCreator {
 public:
  static constexpr clsid_t kClsid = kClsidTimerWithOwnThreadPool;
  static result_t CreateInstance(IServiceLocator* locator, iid_t iid, void** out) noexcept;
};

}  // namespace oxa::services
