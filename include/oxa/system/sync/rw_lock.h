// A pthread read-write lock owned by the object that holds it. It is made by Init, which
// objects call from their second construction step so that a failure becomes the result
// of their creation, and destroyed with its holder when it was made.
#pragma once

#include <pthread.h>

#include "oxa/rtl/posix_result.h"
#include "oxa/rtl/result_codes.h"

namespace oxa::sync {

class RwLock {
 public:
  RwLock() = default;
  ~RwLock() {
    if (m_ready) pthread_rwlock_destroy(&m_lock);
  }
  RwLock(const RwLock&) = delete;
  RwLock& operator=(const RwLock&) = delete;

  // Makes the lock (once); the mapped errno when it cannot be made.
  result_t Init() noexcept {
    if (m_ready) return sOk;
    const int error = pthread_rwlock_init(&m_lock, nullptr);
    if (error != 0) return posix::ResultFromErrno(error);
    m_ready = true;
    return sOk;
  }
  // Whether Init has made the lock.
  bool ready() const noexcept { return m_ready; }

  pthread_rwlock_t& native() noexcept { return m_lock; }

 private:
  pthread_rwlock_t m_lock{};
  bool m_ready = false;
};

}  // namespace oxa::sync
