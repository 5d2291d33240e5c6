// The event every thread source waits on: a recursive mutex, a condition variable and a
// signalled flag. Set wakes the waiters; a waiter that sees the flag consumes it, so one
// Set releases one Wait.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "oxa/rtl/result_codes.h"

namespace oxa::threadpool {

class AutoResetEvent {
 public:
  AutoResetEvent() noexcept = default;
  ~AutoResetEvent();
  AutoResetEvent(const AutoResetEvent&) = delete;
  AutoResetEvent& operator=(const AutoResetEvent&) = delete;

  // Creates the mutex, then the condition; a failing call gives its mapped errno code.
  result_t Create() noexcept;
  bool created() const noexcept { return created_; }

  result_t Set() noexcept;
  result_t Reset() noexcept;
  // Waits until signalled, then clears the flag.
  result_t Wait() noexcept;
  // As Wait, but gives eTimeout when the flag is not set within timeoutMs. The deadline is
  // taken once on the monotonic clock, so clock changes and spurious wake-ups neither
  // stretch nor shorten the wait.
  result_t TimedWait(std::uint32_t timeoutMs) noexcept;

 private:
  pthread_mutex_t mutex_;
  pthread_cond_t cond_;
  bool autoReset_ = true;
  bool signalled_ = false;
  bool created_ = false;
};

}  // namespace oxa::threadpool
