#include "auto_reset_event.h"

#include <cerrno>
#include <ctime>

#include "oxa/rtl/posix_result.h"

namespace oxa::threadpool {

namespace {

constexpr long kNanosPerSecond = 1000000000L;

timespec DeadlineAfter(std::uint32_t timeoutMs) noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  timespec deadline = now;
  deadline.tv_sec += static_cast<time_t>(timeoutMs / 1000u);
  deadline.tv_nsec += static_cast<long>(timeoutMs % 1000u) * 1000000L;
  if (deadline.tv_nsec >= kNanosPerSecond) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= kNanosPerSecond;
  }
  return deadline;
}

}  // namespace

AutoResetEvent::~AutoResetEvent() {
  if (created_) {
    pthread_cond_destroy(&cond_);
    pthread_mutex_destroy(&mutex_);
  }
}

result_t AutoResetEvent::Create() noexcept {
  if (created_) return sOk;
  pthread_mutexattr_t mattr;
  int error = pthread_mutexattr_init(&mattr);
  if (error != 0) return posix::ResultFromErrno(error);
  error = pthread_mutexattr_settype(&mattr, PTHREAD_MUTEX_RECURSIVE);
  if (error == 0) error = pthread_mutex_init(&mutex_, &mattr);
  pthread_mutexattr_destroy(&mattr);
  if (error != 0) return posix::ResultFromErrno(error);

  pthread_condattr_t cattr;
  error = pthread_condattr_init(&cattr);
  if (error == 0) {
    error = pthread_condattr_setclock(&cattr, CLOCK_MONOTONIC);
    if (error == 0) error = pthread_cond_init(&cond_, &cattr);
    pthread_condattr_destroy(&cattr);
  }
  if (error != 0) {
    pthread_mutex_destroy(&mutex_);
    return posix::ResultFromErrno(error);
  }
  signalled_ = false;
  created_ = true;
  return sOk;
}

result_t AutoResetEvent::Set() noexcept {
  int error = pthread_mutex_lock(&mutex_);
  if (error != 0) return posix::ResultFromErrno(error);
  signalled_ = true;
  error = pthread_cond_broadcast(&cond_);
  pthread_mutex_unlock(&mutex_);
  return error == 0 ? sOk : posix::ResultFromErrno(error);
}

result_t AutoResetEvent::Reset() noexcept {
  int error = pthread_mutex_lock(&mutex_);
  if (error != 0) return posix::ResultFromErrno(error);
  signalled_ = false;
  pthread_mutex_unlock(&mutex_);
  return sOk;
}

result_t AutoResetEvent::Wait() noexcept {
  int error = pthread_mutex_lock(&mutex_);
  if (error != 0) return posix::ResultFromErrno(error);
  while (!signalled_) {
    error = pthread_cond_wait(&cond_, &mutex_);
    if (error != 0) {
      pthread_mutex_unlock(&mutex_);
      return posix::ResultFromErrno(error);
    }
  }
  if (autoReset_) signalled_ = false;
  pthread_mutex_unlock(&mutex_);
  return sOk;
}

result_t AutoResetEvent::TimedWait(std::uint32_t timeoutMs) noexcept {
  const timespec deadline = DeadlineAfter(timeoutMs);
  int error = pthread_mutex_lock(&mutex_);
  if (error != 0) return posix::ResultFromErrno(error);
  result_t result = sOk;
  while (!signalled_) {
    error = pthread_cond_timedwait(&cond_, &mutex_, &deadline);
    if (error == ETIMEDOUT || error == EINTR) {
      // A signal that arrived together with the timeout still counts.
      if (!signalled_) result = eTimeout;
      break;
    }
    if (error != 0) {
      result = posix::ResultFromErrno(error);
      break;
    }
  }
  if (result == sOk && autoReset_) signalled_ = false;
  pthread_mutex_unlock(&mutex_);
  return result;
}

}  // namespace oxa::threadpool
