// An event that threads wait on: a recursive mutex, a condition variable and a signalled
// flag. Set wakes every waiter. A manual-reset event stays signalled once set, so every
// later wait returns at once; an auto-reset event is consumed by the wait that sees it.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "oxa/rtl/result_codes.h"
#include "oxa/system/sync/recursive_mutex.h"

namespace oxa::detail {

class Event {
 public:
  // Makes the mutex (SystemException when it cannot be made); not signalled, and without
  // its condition until Create.
  Event() = default;
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Makes the condition variable and sets the reset mode: 0, or the mapped errno (the
  // event then has no condition). A second call only changes the reset mode.
  result_t Create(bool autoReset) noexcept;

  // Signals the event and wakes every waiter: 0, or the mapped errno of the wake-up.
  result_t Set() noexcept;

  // Waits at most milliseconds (0 polls) for the event: 0 when it is signalled (an
  // auto-reset event is then cleared), 1 ("False") when the time ran out, otherwise the
  // code of the failing wait.
  result_t Wait(std::uint32_t milliseconds) noexcept;

  // Waits without a time limit: 0 once the event is signalled (cleared when auto-reset),
  // otherwise the code of the failing wait.
  result_t Wait() noexcept;

 private:
  // Without a condition nobody can be woken: a wait then answers at once.
  static constexpr result_t kNoCondition = eNotInitialized;

  sync::RecursiveMutex m_mutex;
  pthread_cond_t m_conditionStorage;
  pthread_cond_t* m_condition = nullptr;
  bool m_autoReset = false;
  bool m_signalled = false;
};

}  // namespace oxa::detail
