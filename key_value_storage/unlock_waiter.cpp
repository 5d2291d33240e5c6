#include "unlock_waiter.h"

#include <errno.h>
#include <time.h>

#include "oxa/rtl/posix_result.h"

namespace ostrin {

UnlockWaiter::UnlockWaiter() noexcept {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_mutex, &attr);
  pthread_mutexattr_destroy(&attr);
  // Deadlines on the monotonic clock: a change of the wall clock neither ends nor
  // stretches a wait.
  pthread_condattr_t conditionAttr;
  pthread_condattr_init(&conditionAttr);
  pthread_condattr_setclock(&conditionAttr, CLOCK_MONOTONIC);
  pthread_cond_init(&m_condition, &conditionAttr);
  pthread_condattr_destroy(&conditionAttr);
}

UnlockWaiter::~UnlockWaiter() {
  pthread_cond_destroy(&m_condition);
  pthread_mutex_destroy(&m_mutex);
}

void UnlockWaiter::Set() noexcept {
  pthread_mutex_lock(&m_mutex);
  m_signalled = true;
  pthread_cond_broadcast(&m_condition);
  pthread_mutex_unlock(&m_mutex);
}

oxa::result_t UnlockWaiter::Wait(int timeoutMs) noexcept {
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += timeoutMs / 1000;
  deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  oxa::result_t result = 0;
  pthread_mutex_lock(&m_mutex);
  while (!m_signalled) {
    const int error = pthread_cond_timedwait(&m_condition, &m_mutex, &deadline);
    if (m_signalled) break;
    if (error == ETIMEDOUT) {
      result = 1;
      break;
    }
    if (error != 0 && error != EINTR) {
      result = oxa::posix::ResultFromErrno(error);
      break;
    }
  }
  pthread_mutex_unlock(&m_mutex);
  return result;
}

void UnlockWaiter::Notify(void** waiters, int count) {
  for (int i = 0; i < count; ++i) static_cast<UnlockWaiter*>(waiters[i])->Set();
}

}  // namespace ostrin
