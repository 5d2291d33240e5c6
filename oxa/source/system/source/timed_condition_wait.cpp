#include "oxa/system/sync/timed_condition_wait.h"

#include <cerrno>

#include "oxa/rtl/posix_result.h"

namespace oxa::posix {

namespace {

constexpr long kNanosPerSecond = 1000000000L;

}  // namespace

result_t InitMonotonicCondition(pthread_cond_t& condition) noexcept {
  pthread_condattr_t attributes;
  int error = pthread_condattr_init(&attributes);
  if (error != 0) return ResultFromErrno(error);
  error = pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  if (error == 0) error = pthread_cond_init(&condition, &attributes);
  pthread_condattr_destroy(&attributes);
  return ResultFromErrno(error);
}

timespec DeadlineAfter(const timespec& now, std::uint32_t milliseconds) noexcept {
  timespec deadline = now;
  deadline.tv_sec += static_cast<time_t>(milliseconds / 1000u);
  deadline.tv_nsec += static_cast<long>(milliseconds % 1000u) * 1000000L;
  if (deadline.tv_nsec >= kNanosPerSecond) {
    deadline.tv_nsec -= kNanosPerSecond;
    deadline.tv_sec += 1;
  }
  return deadline;
}

result_t TimedConditionWait(pthread_cond_t& condition, pthread_mutex_t& mutex,
                            std::uint32_t milliseconds) noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const timespec deadline = DeadlineAfter(now, milliseconds);
  const int error = pthread_cond_timedwait(&condition, &mutex, &deadline);
  if (error == ETIMEDOUT || error == EINTR) return sFalse;
  return ResultFromErrno(error);
}

}  // namespace oxa::posix
