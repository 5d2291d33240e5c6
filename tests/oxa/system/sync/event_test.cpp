#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "oxa/rtl/result_codes.h"
#include "oxa/system/event.h"
#include "oxa/system/sync/timed_condition_wait.h"

namespace oxa {
namespace {

using detail::Event;

TEST(TimedConditionWaitTest, DeadlinesCarryWholeSecondsOutOfTheNanoseconds) {
  struct Case {
    timespec now;
    std::uint32_t milliseconds;
    timespec deadline;
  };
  const Case cases[] = {
      {{10, 600000000}, 1500, {12, 100000000}},  // 0.6 s past a second + 1.5 s
      {{10, 0}, 0, {10, 0}},
      {{10, 0}, 1000, {11, 0}},
      {{10, 999999999}, 1, {11, 999999}},
      {{10, 400000000}, 600, {11, 0}},  // exactly a whole second is carried too
      {{0, 999000000}, 4294967295u, {4294968, 294000000}},
  };
  for (const Case& c : cases) {
    const timespec d = posix::DeadlineAfter(c.now, c.milliseconds);
    EXPECT_EQ(d.tv_sec, c.deadline.tv_sec) << c.now.tv_sec << "." << c.now.tv_nsec << " + " << c.milliseconds;
    EXPECT_EQ(d.tv_nsec, c.deadline.tv_nsec) << c.now.tv_sec << "." << c.now.tv_nsec << " + " << c.milliseconds;
  }
}

TEST(TimedConditionWaitTest, AnUnsignalledWaitEndsWithFalseAfterItsTime) {
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t condition;
  ASSERT_EQ(posix::InitMonotonicCondition(condition), sOk);
  pthread_mutex_lock(&mutex);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(posix::TimedConditionWait(condition, mutex, 30), sFalse);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  EXPECT_EQ(posix::TimedConditionWait(condition, mutex, 0), sFalse);
  pthread_mutex_unlock(&mutex);
  pthread_cond_destroy(&condition);
}

// The reset modes: a manual-reset event stays signalled for every later wait, an
// auto-reset event is consumed by the first.
TEST(EventTest, ResetModes) {
  for (const bool autoReset : {false, true}) {
    SCOPED_TRACE(autoReset ? "auto reset" : "manual reset");
    Event event;
    ASSERT_EQ(event.Create(autoReset), sOk);
    EXPECT_EQ(event.Wait(0), sFalse);
    EXPECT_EQ(event.Wait(5), sFalse);

    EXPECT_EQ(event.Set(), sOk);
    EXPECT_EQ(event.Wait(0), sOk);
    EXPECT_EQ(event.Wait(0), autoReset ? sFalse : sOk);

    EXPECT_EQ(event.Set(), sOk);
    EXPECT_EQ(event.Wait(), sOk);
    EXPECT_EQ(event.Wait(0), autoReset ? sFalse : sOk);
  }
}

TEST(EventTest, ASecondCreateKeepsTheConditionAndChangesTheMode) {
  Event event;
  ASSERT_EQ(event.Create(false), sOk);
  ASSERT_EQ(event.Create(true), sOk);
  EXPECT_EQ(event.Set(), sOk);
  EXPECT_EQ(event.Wait(0), sOk);
  EXPECT_EQ(event.Wait(0), sFalse);
}

// Without its condition nobody can be woken: a wait answers at once instead of blocking.
TEST(EventTest, WithoutCreateAWaitAnswersAtOnce) {
  Event event;
  EXPECT_EQ(event.Wait(0), eNotInitialized);
  EXPECT_EQ(event.Wait(), eNotInitialized);
  EXPECT_EQ(event.Set(), sOk);
  EXPECT_EQ(event.Wait(), sOk);
  EXPECT_EQ(event.Wait(0), sOk);
}

// One Set wakes every waiter of a manual-reset event, timed and untimed.
TEST(EventTest, ASetFromAnotherThreadWakesEveryWaiter) {
  Event event;
  ASSERT_EQ(event.Create(false), sOk);
  std::atomic<int> woken{0};
  std::atomic<int> started{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&, i] {
      ++started;
      const result_t r = (i % 2 == 0) ? event.Wait() : event.Wait(60000);
      if (r == sOk) ++woken;
    });
  }
  while (started.load() < 4) std::this_thread::yield();
  std::thread setter([&] { EXPECT_EQ(event.Set(), sOk); });
  setter.join();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(woken.load(), 4);
}

// An auto-reset event hands each Set to one waiter.
TEST(EventTest, AnAutoResetEventReleasesOneWaiterPerSet) {
  Event event;
  ASSERT_EQ(event.Create(true), sOk);
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&] {
      if (event.Wait() == sOk) ++woken;
    });
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(event.Set(), sOk);
    // The next Set waits until a waiter has taken this one.
    while (woken.load() <= i) std::this_thread::yield();
  }
  for (auto& t : waiters) t.join();
  EXPECT_EQ(woken.load(), 3);
  EXPECT_EQ(event.Wait(0), sFalse);
}

}  // namespace
}  // namespace oxa
