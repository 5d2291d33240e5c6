// Lock traits and scoped guards over platform mutexes and read-write locks.
//
// Every component takes its pthread mutexes and read-write locks through these guards, so
// that a failing lock call never goes unnoticed: a failed lock throws
// CheckResultFailedException with the mapped errno, and a failed unlock does the same from
// the guard's destructor, which ends the process (a lock that cannot be released leaves the
// component in a state nothing can recover from).
#pragma once

#include <pthread.h>

#include "oxa/rtl/exception.h"
#include "oxa/rtl/posix_result.h"

namespace oxa::sync {

namespace detail {

// The lines recorded in the exceptions of failed lock and unlock calls.
inline constexpr int kLockFailedLine = 58;
inline constexpr int kUnlockFailedLine = 63;

// Throws the failure of a lock call that returned error (non-zero).
[[noreturn]] inline void ThrowLockFailure(int error, int line) {
  throw CheckResultFailedException(__FILE__, line, posix::LockResultFromErrno(error));
}

inline void CheckLock(int error) {
  if (error != 0) ThrowLockFailure(error, kLockFailedLine);
}

inline void CheckUnlock(int error) {
  if (error != 0) ThrowLockFailure(error, kUnlockFailedLine);
}

}  // namespace detail

// Exclusive locking of a pthread mutex.
struct MutexTraits {
  using lock_type = pthread_mutex_t;
  static void Lock(pthread_mutex_t& m) { detail::CheckLock(pthread_mutex_lock(&m)); }
  static void Unlock(pthread_mutex_t& m) { detail::CheckUnlock(pthread_mutex_unlock(&m)); }
};

// Shared and exclusive locking of a pthread read-write lock.
struct RWLockTraits {
  using lock_type = pthread_rwlock_t;
  static void ReadLock(pthread_rwlock_t& l) { detail::CheckLock(pthread_rwlock_rdlock(&l)); }
  static void WriteLock(pthread_rwlock_t& l) { detail::CheckLock(pthread_rwlock_wrlock(&l)); }
  static void ReadUnlock(pthread_rwlock_t& l) { detail::CheckUnlock(pthread_rwlock_unlock(&l)); }
  static void WriteUnlock(pthread_rwlock_t& l) { detail::CheckUnlock(pthread_rwlock_unlock(&l)); }
};

// Holds a mutex from construction to destruction.
class ScopedLock {
 public:
  explicit ScopedLock(pthread_mutex_t& m) : m_(m) { MutexTraits::Lock(m_); }
  ~ScopedLock() { MutexTraits::Unlock(m_); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  pthread_mutex_t& m_;
};

// Holds a read-write lock for reading from construction to destruction.
class ScopedReadLock {
 public:
  explicit ScopedReadLock(pthread_rwlock_t& l) : l_(l) { RWLockTraits::ReadLock(l_); }
  ~ScopedReadLock() { RWLockTraits::ReadUnlock(l_); }
  ScopedReadLock(const ScopedReadLock&) = delete;
  ScopedReadLock& operator=(const ScopedReadLock&) = delete;

 private:
  pthread_rwlock_t& l_;
};

// Holds a read-write lock for writing from construction to destruction.
class ScopedWriteLock {
 public:
  explicit ScopedWriteLock(pthread_rwlock_t& l) : l_(l) { RWLockTraits::WriteLock(l_); }
  ~ScopedWriteLock() { RWLockTraits::WriteUnlock(l_); }
  ScopedWriteLock(const ScopedWriteLock&) = delete;
  ScopedWriteLock& operator=(const ScopedWriteLock&) = delete;

 private:
  pthread_rwlock_t& l_;
};

}  // namespace oxa::sync
