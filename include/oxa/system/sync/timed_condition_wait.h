// Timed waits on a pthread condition variable, measured on the monotonic clock so that a
// change of the wall clock neither ends a wait early nor stretches it.
#pragma once

#include <pthread.h>

#include <cstdint>
#include <ctime>

#include "oxa/rtl/result_codes.h"

namespace oxa::posix {

// Initialises condition for TimedConditionWait (its timed waits read the monotonic clock).
// 0, or the mapped errno of the failing call.
result_t InitMonotonicCondition(pthread_cond_t& condition) noexcept;

// The moment milliseconds after now; nanoseconds that reach a whole second are carried
// into the seconds (1500 ms after 0.6 s past a second is 0.1 s past the second after next).
timespec DeadlineAfter(const timespec& now, std::uint32_t milliseconds) noexcept;

// One wait on condition (made by InitMonotonicCondition) with mutex held by the caller,
// for at most milliseconds from now (0 polls). 0 when woken (the caller checks its own
// flag: the wake-up may be spurious), 1 ("False") when the time ran out or a signal handler
// interrupted the wait, otherwise the mapped errno.
result_t TimedConditionWait(pthread_cond_t& condition, pthread_mutex_t& mutex,
                            std::uint32_t milliseconds) noexcept;

}  // namespace oxa::posix
