// The owner of one native thread that runs a thread runnable.
//
// Release waits for the thread to end, so whatever the runnable uses may go once it has
// returned. When the last reference to the owner is dropped by the runnable itself, Release
// runs on the thread it would wait for: it then detaches the thread instead, and the
// thread's control block goes with whichever of the two lets go last.
#pragma once

#include "oxa/rtl/result_codes.h"
#include "oxa/system/posix_thread.h"
#include "oxa/system/thread_runnable.h"

namespace oxa::detail {

class Thread {
 public:
  Thread() noexcept = default;
  ~Thread() { Release(); }
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts a thread that runs runnable; the runnable belongs to the thread from the call
  // on and is released on every failure. 0; eInvalidState when this object already holds
  // a thread; otherwise the code of the failed start (0x80000041 without memory, also for
  // a null runnable, which is what a runnable's Create gives then; the mapped errno of a
  // failing pthread call).
  result_t Start(ThreadRunnableBase* runnable) noexcept {
    if (!runnable) return eOutOfMemory;
    if (m_state) {
      runnable->Release();
      return eInvalidState;
    }
    return posix::Thread::Start(&m_state, runnable);
  }

  // True from a successful Start until Release.
  bool Started() const noexcept { return m_state != nullptr; }

  // Waits until the thread has ended (detaches it when called on the thread itself) and
  // lets go of it; without a thread it does nothing.
  void Release() noexcept {
    if (!m_state) return;
    m_state->Join();
    m_state->Release();
    m_state = nullptr;
  }

 private:
  posix::Thread* m_state = nullptr;
};

}  // namespace oxa::detail
