// A native thread that runs one thread runnable.
//
// The thread's control block is shared by the thread and its owner; whichever lets go
// second frees it, so the owner may drop its handle before or after the thread ends.
#pragma once

#include <pthread.h>

#include <atomic>

#include "oxa/rtl/result_codes.h"
#include "oxa/system/sync/recursive_mutex.h"
#include "oxa/system/thread_runnable.h"

namespace oxa::posix {

class Thread {
 public:
  // Starts a thread that runs runnable (Run, then Release). On success *thread is the
  // owner's handle and 0 is returned; otherwise the runnable is released and the code is
  // returned (0x80000041 without memory, the mapped errno of a failing pthread call;
  // EAGAIN gives 0x8000006c).
  static result_t Start(Thread** thread, ThreadRunnableBase* runnable) noexcept;

  // Waits until the thread has ended; later calls do nothing. Called on the thread
  // itself, which cannot wait for its own end, it does nothing (Release then detaches).
  void Join() noexcept;
  // True once the runnable has returned and been released.
  bool Finished() noexcept;
  // The owner lets go of the handle (a thread never joined is detached).
  void Release() noexcept;

  // The exit value of the runnable, valid after Join.
  unsigned int ExitValue() const noexcept { return m_exitValue; }

 private:
  explicit Thread(ThreadRunnableBase* runnable) : m_runnable(runnable) {}
  ~Thread();
  static void* Main(void* arg) noexcept;
  // Drops one side's share of the block; the second one frees it.
  void LetGo() noexcept;

  sync::RecursiveMutex m_lock;
  pthread_cond_t m_finishedCondition;
  bool m_conditionMade = false;
  bool m_finished = false;
  ThreadRunnableBase* m_runnable;
  bool m_joinable = true;
  std::atomic<bool> m_shared{true};
  pthread_t m_thread{};
  unsigned int m_exitValue = 0;
};

}  // namespace oxa::posix
