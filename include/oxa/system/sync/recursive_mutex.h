// A recursive pthread mutex owned by the object that holds it.
#pragma once

#include <pthread.h>

#include "oxa/rtl/exception.h"
#include "oxa/rtl/posix_result.h"

namespace oxa::sync {

class RecursiveMutex {
 public:
  // Throws SystemException with the mapped errno when the mutex cannot be made.
  RecursiveMutex() {
    pthread_mutexattr_t attr;
    int error = pthread_mutexattr_init(&attr);
    if (error == 0) {
      error = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
      if (error == 0) error = pthread_mutex_init(&m_, &attr);
      pthread_mutexattr_destroy(&attr);
    }
    if (error != 0) throw SystemException(__FILE__, __LINE__, posix::ResultFromErrno(error));
  }
  ~RecursiveMutex() { pthread_mutex_destroy(&m_); }
  RecursiveMutex(const RecursiveMutex&) = delete;
  RecursiveMutex& operator=(const RecursiveMutex&) = delete;

  pthread_mutex_t& native() noexcept { return m_; }

 private:
  pthread_mutex_t m_;
};

}  // namespace oxa::sync
