// An event that a waiter clears when it wakes: Set marks it signalled and wakes the
// waiters; Wait returns once it is signalled and clears the mark. A Set that comes before
// the Wait is not lost.
#pragma once

#include <condition_variable>
#include <mutex>

namespace oxa::tracer {

class AutoResetEvent {
 public:
  void Set() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_signalled = true;
    m_condition.notify_all();
  }

  void Wait() {
    std::unique_lock<std::mutex> guard(m_mutex);
    m_condition.wait(guard, [this] { return m_signalled; });
    m_signalled = false;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_condition;
  bool m_signalled = false;
};

}  // namespace oxa::tracer
