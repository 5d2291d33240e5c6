#include "oxa/system/posix_thread.h"

#include <errno.h>

#include <new>

#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/posix_result.h"
#include "oxa/system/sync/lock_traits.h"

namespace oxa::posix {

result_t Thread::Start(Thread** thread, ThreadRunnableBase* runnable) noexcept {
  *thread = nullptr;
  Thread* block = nullptr;
  try {
    block = new Thread(runnable);
  } catch (const std::bad_alloc&) {
    runnable->Release();
    return eOutOfMemory;
  } catch (...) {
    // The block's mutex could not be made.
    const result_t rc = ResultFromCurrentException();
    runnable->Release();
    return rc;
  }
  int error = pthread_cond_init(&block->m_finishedCondition, nullptr);
  if (error == 0) {
    block->m_conditionMade = true;
    error = pthread_create(&block->m_thread, nullptr, &Thread::Main, block);
  }
  if (error != 0) {
    block->m_runnable = nullptr;
    delete block;
    runnable->Release();
    return ResultFromErrno(error);
  }
  *thread = block;
  return sOk;
}

Thread::~Thread() {
  if (m_conditionMade) pthread_cond_destroy(&m_finishedCondition);
}

void* Thread::Main(void* arg) noexcept {
  auto* self = static_cast<Thread*>(arg);
  self->m_exitValue = self->m_runnable->Run();
  self->m_runnable->Release();
  self->m_runnable = nullptr;
  try {
    sync::ScopedLock guard(self->m_lock.native());
    self->m_finished = true;
    pthread_cond_broadcast(&self->m_finishedCondition);
  } catch (...) {
  }
  self->LetGo();
  return nullptr;
}

void Thread::Join() noexcept {
  if (!m_joinable || pthread_equal(m_thread, pthread_self())) return;
  pthread_join(m_thread, nullptr);
  m_joinable = false;
}

bool Thread::Finished() noexcept {
  try {
    sync::ScopedLock guard(m_lock.native());
    return m_finished;
  } catch (...) {
    return false;
  }
}

void Thread::Release() noexcept {
  if (m_joinable) {
    pthread_detach(m_thread);
    m_joinable = false;
  }
  LetGo();
}

void Thread::LetGo() noexcept {
  if (!m_shared.exchange(false, std::memory_order_acq_rel)) delete this;
}

}  // namespace oxa::posix
