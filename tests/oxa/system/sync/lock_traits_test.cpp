#include <gtest/gtest.h>

#include <errno.h>
#include <pthread.h>

#include <thread>

#include "oxa/rtl/exception.h"
#include "oxa/system/sync/lock_traits.h"
#include "oxa/system/sync/recursive_mutex.h"

namespace oxa {
namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#else
constexpr bool kThreadSanitizer = false;
#endif

// The result of a try-lock call made on another thread.
template <class F>
int OnOtherThread(F f) {
  int r = -1;
  std::thread([&] { r = f(); }).join();
  return r;
}

TEST(LockTraitsTest, GuardsHoldTheirLockForTheirScope) {
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  {
    sync::ScopedLock guard(mutex);
    EXPECT_EQ(OnOtherThread([&] { return pthread_mutex_trylock(&mutex); }), EBUSY);
  }
  EXPECT_EQ(OnOtherThread([&] {
              const int r = pthread_mutex_trylock(&mutex);
              if (r == 0) pthread_mutex_unlock(&mutex);
              return r;
            }),
            0);
  pthread_mutex_destroy(&mutex);

  pthread_rwlock_t rwlock = PTHREAD_RWLOCK_INITIALIZER;
  auto tryRead = [&] {
    const int r = pthread_rwlock_tryrdlock(&rwlock);
    if (r == 0) pthread_rwlock_unlock(&rwlock);
    return r;
  };
  auto tryWrite = [&] {
    const int r = pthread_rwlock_trywrlock(&rwlock);
    if (r == 0) pthread_rwlock_unlock(&rwlock);
    return r;
  };
  {
    sync::ScopedReadLock guard(rwlock);
    EXPECT_EQ(OnOtherThread(tryRead), 0);
    EXPECT_EQ(OnOtherThread(tryWrite), EBUSY);
  }
  {
    sync::ScopedWriteLock guard(rwlock);
    EXPECT_EQ(OnOtherThread(tryRead), EBUSY);
  }
  EXPECT_EQ(OnOtherThread(tryWrite), 0);
  pthread_rwlock_destroy(&rwlock);
}

TEST(LockTraitsTest, RecursiveMutexMayBeTakenTwiceByOneThread) {
  sync::RecursiveMutex mutex;
  {
    sync::ScopedLock outer(mutex.native());
    sync::ScopedLock inner(mutex.native());
    EXPECT_EQ(OnOtherThread([&] { return pthread_mutex_trylock(&mutex.native()); }), EBUSY);
  }
  EXPECT_EQ(OnOtherThread([&] {
              const int r = pthread_mutex_trylock(&mutex.native());
              if (r == 0) pthread_mutex_unlock(&mutex.native());
              return r;
            }),
            0);
}

// A failing lock call throws the mapped errno with line 58, a failing unlock with line 63.
// (ThreadSanitizer reports the deliberate misuse itself, so this runs in the other builds.)
TEST(LockTraitsTest, FailuresThrowTheMappedCode) {
  if (kThreadSanitizer) GTEST_SKIP() << "deliberate mutex misuse";
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
  pthread_mutex_t mutex;
  ASSERT_EQ(pthread_mutex_init(&mutex, &attr), 0);
  pthread_mutexattr_destroy(&attr);

  // Unlocking a mutex this thread does not hold: EPERM.
  try {
    sync::MutexTraits::Unlock(mutex);
    ADD_FAILURE() << "no exception";
  } catch (const CheckResultFailedException& e) {
    EXPECT_EQ(e.Code(), eAccessDenied);
    EXPECT_EQ(e.Line(), 63);
  }

  // Locking it twice: EDEADLK, which has no entry of its own.
  sync::MutexTraits::Lock(mutex);
  try {
    sync::MutexTraits::Lock(mutex);
    ADD_FAILURE() << "no exception";
  } catch (const CheckResultFailedException& e) {
    EXPECT_EQ(e.Code(), ePlatformUnspecified);
    EXPECT_EQ(e.Line(), 58);
  }
  sync::MutexTraits::Unlock(mutex);
  pthread_mutex_destroy(&mutex);
}

}  // namespace
}  // namespace oxa
