#include "oxa/system/event.h"

#include "oxa/rtl/posix_result.h"
#include "oxa/system/sync/timed_condition_wait.h"

namespace oxa::detail {

Event::~Event() {
  if (m_condition) pthread_cond_destroy(m_condition);
}

result_t Event::Create(bool autoReset) noexcept {
  const int error = pthread_mutex_lock(&m_mutex.native());
  if (error != 0) return posix::ResultFromErrno(error);
  m_autoReset = autoReset;
  result_t result = sOk;
  if (!m_condition) {
    result = posix::InitMonotonicCondition(m_conditionStorage);
    if (Succeeded(result)) m_condition = &m_conditionStorage;
  }
  pthread_mutex_unlock(&m_mutex.native());
  return result;
}

result_t Event::Set() noexcept {
  int error = pthread_mutex_lock(&m_mutex.native());
  if (error != 0) return posix::ResultFromErrno(error);
  m_signalled = true;
  if (m_condition) error = pthread_cond_broadcast(m_condition);
  pthread_mutex_unlock(&m_mutex.native());
  return posix::ResultFromErrno(error);
}

result_t Event::Wait(std::uint32_t milliseconds) noexcept {
  const int error = pthread_mutex_lock(&m_mutex.native());
  if (error != 0) return posix::ResultFromErrno(error);
  result_t result = sOk;
  while (!m_signalled) {
    // Each pass waits the whole time again: a spurious wake-up may lengthen the wait,
    // never shorten it.
    result = m_condition ? posix::TimedConditionWait(*m_condition, m_mutex.native(), milliseconds) : kNoCondition;
    if (result != sOk) break;
  }
  if (result == sOk && m_autoReset) m_signalled = false;
  pthread_mutex_unlock(&m_mutex.native());
  return result;
}

result_t Event::Wait() noexcept {
  int error = pthread_mutex_lock(&m_mutex.native());
  if (error != 0) return posix::ResultFromErrno(error);
  result_t result = sOk;
  while (!m_signalled) {
    if (!m_condition) {
      result = kNoCondition;
      break;
    }
    error = pthread_cond_wait(m_condition, &m_mutex.native());
    if (error != 0) {
      result = posix::ResultFromErrno(error);
      break;
    }
  }
  if (result == sOk && m_autoReset) m_signalled = false;
  pthread_mutex_unlock(&m_mutex.native());
  return result;
}

}  // namespace oxa::detail
