// The framework's timer service: runs a task once after a delay or repeatedly with a
// period. A task is identified by the address of its IRunnable object; the timer keeps
// at most one schedule per task object, and scheduling a task again replaces it.
#pragma once

#include <cstdint>

#include "oxa/irunnable.h"
#include "oxa/rtl/iobject.h"

namespace oxa {

// Class ids of the two timer classes: one runs its tasks on the thread pool of the
// service locator, the other makes a private pool.
inline constexpr clsid_t kClsidTimerWithServiceLocatorThreadPool = 0x0bd71eb0u;
inline constexpr clsid_t kClsidTimerWithOwnThreadPool = 0x002849bcu;

class ITimer : public IObject {
 public:
  OXA_INTERFACE_ID(0xccd50778u);

  // Runs task once, delayMs after the call.
  virtual result_t Set(IRunnable* task, std::uint32_t delayMs) = 0;
  // Runs task every periodMs, the first run one period after the call, until cancelled.
  // Repeats come at least a millisecond apart (period 0: the first run at once).
  virtual result_t SetPeriodic(IRunnable* task, std::uint32_t periodMs) = 0;
  // Runs task every periodMs as long as the next run falls within limitMs of the call;
  // the first run always happens (limit 0, or a limit shorter than the period: one run).
  virtual result_t SetPeriodicUntil(IRunnable* task, std::uint32_t periodMs, std::uint32_t limitMs) = 0;
  // Drops the task's schedule: 0, or 1 when it was not scheduled. A run already handed
  // to the pool still happens.
  virtual result_t Cancel(IRunnable* task) = 0;
  // Drops the schedule, then withdraws the task's run from the pool (0) or waits until
  // that run has ended (1). Must not be called from inside that run.
  virtual result_t CancelAndWait(IRunnable* task) = 0;

 protected:
  ~ITimer() = default;
};

}  // namespace oxa
