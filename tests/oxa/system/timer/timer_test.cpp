#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "oxa/iobject_factory.h"
#include "oxa/itimer.h"
#include "oxa/system/timer_factory.h"
#include "timer_fakes.h"

namespace {

using oxa::objptr_t;
using timer_test::CountingTask;

objptr_t<oxa::ITimer> MakeTimer(oxa::IServiceLocator* locator, oxa::clsid_t clsid, oxa::result_t* result = nullptr) {
  objptr_t<oxa::IObjectFactory> factory;
  EXPECT_EQ(oxa::services::GetTimerObjectFactory(clsid, factory.receive_typed()), 0);
  objptr_t<oxa::ITimer> timer;
  const oxa::result_t r = factory->CreateInstance(locator, oxa::iid_of<oxa::ITimer>, timer.receive());
  if (result) *result = r;
  return timer;
}

// Timer logic over a monotonic clock the test moves and a pool whose tasks the test runs.
class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    timer = MakeTimer(&locator, oxa::kClsidTimerWithServiceLocatorThreadPool);
    ASSERT_TRUE(timer);
  }
  void TearDown() override {
    timer = nullptr;
    EXPECT_EQ(locator.allocator.live.load(), 0);
  }

  timer_test::FakePool& pool() { return locator.pool; }

  timer_test::FakeMonotonicClock clock;
  oxa::datetime::ScopedClockProvider clockScope{clock};
  timer_test::FakeLocator locator;
  objptr_t<oxa::ITimer> timer;
};

TEST_F(TimerTest, ANullTaskIsRefused) {
  EXPECT_EQ(timer->Set(nullptr, 0), oxa::eInvalidArgument);
  EXPECT_EQ(timer->SetPeriodic(nullptr, 10), oxa::eInvalidArgument);
  EXPECT_EQ(timer->SetPeriodicUntil(nullptr, 10, 100), oxa::eInvalidArgument);
  EXPECT_EQ(timer->Cancel(nullptr), oxa::eInvalidArgument);
  EXPECT_EQ(timer->CancelAndWait(nullptr), oxa::eInvalidArgument);
  EXPECT_EQ(pool().added.load(), 0);
}

TEST_F(TimerTest, AOneShotRunsOnceWhenTheClockReachesItsTime) {
  CountingTask task;
  ASSERT_EQ(timer->Set(&task, 30), 0);
  // The clock stands still: nothing is due however long the thread waits.
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  EXPECT_EQ(pool().Queued(), 0u);

  clock.AdvanceMs(30);
  ASSERT_TRUE(pool().WaitQueued(1));
  pool().RunAll();
  EXPECT_EQ(task.runs.load(), 1);
  EXPECT_EQ(timer->Cancel(&task), oxa::sFalse);  // the schedule ended with its run
  EXPECT_TRUE(task.SettlesToOneReference());
}

TEST_F(TimerTest, APeriodicTaskRepeatsUntilCancelled) {
  CountingTask task;
  ASSERT_EQ(timer->SetPeriodic(&task, 10), 0);
  for (int i = 1; i <= 3; ++i) {
    clock.AdvanceMs(10);
    ASSERT_TRUE(pool().WaitQueued(1));
    pool().RunAll();
    EXPECT_EQ(task.runs.load(), i);
  }
  EXPECT_EQ(timer->Cancel(&task), 0);
  EXPECT_EQ(timer->Cancel(&task), oxa::sFalse);
  EXPECT_TRUE(task.SettlesToOneReference());
}

TEST_F(TimerTest, PeriodicUntilEndsWithTheRunThatLeavesTheWindow) {
  struct Case {
    std::uint32_t period;
    std::uint32_t limit;
    int runs;
  };
  for (const Case& c : {Case{10, 35, 3}, Case{10, 0, 1}, Case{100, 50, 1}}) {
    CountingTask task;
    ASSERT_EQ(timer->SetPeriodicUntil(&task, c.period, c.limit), 0);
    for (int i = 0; i < c.runs; ++i) {
      clock.AdvanceMs(c.period);
      ASSERT_TRUE(pool().WaitQueued(1));
      pool().RunAll();
    }
    EXPECT_EQ(task.runs.load(), c.runs) << c.limit;
    // After the last run no schedule is left.
    EXPECT_EQ(timer->Cancel(&task), oxa::sFalse) << c.limit;
  }
}

TEST_F(TimerTest, AFinalRunThatComesWhileTheTaskIsInFlightRunsRightAfterIt) {
  // Equal due times fire in address order: the second task shows that the first one's
  // second firing has been handled.
  CountingTask tasks[2];
  ASSERT_EQ(timer->Set(&tasks[0], 0), 0);
  ASSERT_TRUE(pool().WaitQueued(1));
  ASSERT_EQ(timer->Set(&tasks[0], 0), 0);
  ASSERT_EQ(timer->Set(&tasks[1], 0), 0);
  ASSERT_TRUE(pool().WaitQueued(2));
  EXPECT_EQ(pool().added.load(), 2);  // the second run of tasks[0] waits for the first

  pool().RunAll();
  EXPECT_EQ(tasks[0].runs.load(), 2);
  EXPECT_EQ(tasks[1].runs.load(), 1);
  EXPECT_EQ(locator.tracer.Count("oxa_tim\tAdd missed timer task to threadpool ("), 1);
}

TEST_F(TimerTest, CancelAndWaitWithdrawsAQueuedRun) {
  CountingTask task;
  ASSERT_EQ(timer->SetPeriodic(&task, 0), 0);
  ASSERT_TRUE(pool().WaitQueued(1));
  EXPECT_EQ(timer->CancelAndWait(&task), 0);
  EXPECT_EQ(pool().Queued(), 0u);
  pool().RunAll();
  EXPECT_EQ(task.runs.load(), 0);
  EXPECT_EQ(locator.tracer.Count("oxa_tim\tCancel task in threadpool"), 1);
}

TEST_F(TimerTest, CancelAndWaitOfARunningTaskReturnsAfterTheRun) {
  CountingTask task;
  std::atomic<bool> entered{false};
  std::atomic<bool> release{false};
  std::atomic<bool> finished{false};
  task.body = [&] {
    entered = true;
    while (!release) std::this_thread::yield();
    finished = true;
  };
  ASSERT_EQ(timer->Set(&task, 0), 0);
  ASSERT_TRUE(pool().WaitQueued(1));
  std::thread worker([&] { pool().RunNext(false); });
  while (!entered) std::this_thread::yield();

  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release = true;
  });
  EXPECT_EQ(timer->CancelAndWait(&task), oxa::sFalse);
  EXPECT_TRUE(finished.load());
  releaser.join();
  worker.join();
}

TEST_F(TimerTest, CancelLeavesARunAlreadyInThePool) {
  CountingTask task;
  EXPECT_EQ(timer->Cancel(&task), oxa::sFalse);
  EXPECT_EQ(locator.tracer.Count("oxa_tim\tCancel: task not found count:0,0"), 1);
  ASSERT_EQ(timer->SetPeriodic(&task, 0), 0);
  ASSERT_TRUE(pool().WaitQueued(1));
  EXPECT_EQ(timer->Cancel(&task), 0);
  pool().RunAll();
  EXPECT_EQ(task.runs.load(), 1);
}

TEST_F(TimerTest, ARunThePoolRefusesIsLostAndTraced) {
  pool().failAdd = oxa::eInsufficientResources;
  CountingTask task;
  ASSERT_EQ(timer->Set(&task, 0), 0);
  // Wait (bounded) until the pool has refused the run.
  for (int i = 0; i < 10000 && locator.tracer.Count(": err=") == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // A new schedule is dispatched again: the refused run left nothing in flight.
  pool().failAdd = 0;
  ASSERT_EQ(timer->Set(&task, 0), 0);
  ASSERT_TRUE(pool().WaitQueued(1));
  EXPECT_EQ(locator.tracer.Count(": err=-2147483540"), 1);
  pool().RunAll();
  EXPECT_EQ(task.runs.load(), 1);
}

TEST_F(TimerTest, DestructionRunsWhatThePoolHoldsAndDropsTheSchedules) {
  CountingTask queued, scheduled;
  ASSERT_EQ(timer->Set(&queued, 0), 0);
  ASSERT_EQ(timer->SetPeriodic(&scheduled, 1000), 0);
  ASSERT_TRUE(pool().WaitQueued(1));
  timer = nullptr;
  EXPECT_EQ(pool().waitsForAll.load(), 1);
  EXPECT_EQ(queued.runs.load(), 1);
  EXPECT_EQ(scheduled.runs.load(), 0);
  EXPECT_TRUE(queued.SettlesToOneReference());
  EXPECT_TRUE(scheduled.SettlesToOneReference());
  EXPECT_EQ(locator.tracer.Count("oxa_tim\tTimer destroyed"), 1);
  EXPECT_EQ(locator.tracer.Count("oxa_tim\tTimer thread finished"), 1);
}

TEST(TimerFactoryTest, EachClassIdHasOneFactoryThatMakesDistinctTimers) {
  objptr_t<oxa::IObjectFactory> first, second, own;
  ASSERT_EQ(oxa::services::GetTimerObjectFactory(oxa::kClsidTimerWithServiceLocatorThreadPool, first.receive_typed()), 0);
  ASSERT_EQ(oxa::services::GetTimerObjectFactory(oxa::kClsidTimerWithServiceLocatorThreadPool, second.receive_typed()), 0);
  ASSERT_EQ(oxa::services::GetTimerObjectFactory(oxa::kClsidTimerWithOwnThreadPool, own.receive_typed()), 0);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_NE(first.get(), own.get());
  oxa::IObjectFactory* none = reinterpret_cast<oxa::IObjectFactory*>(1);
  EXPECT_EQ(oxa::services::GetTimerObjectFactory(0x12345678, &none), oxa::eNotImplemented);
  EXPECT_EQ(none, nullptr);

  timer_test::FakeLocator locator;
  objptr_t<oxa::ITimer> a, b;
  ASSERT_EQ(first->CreateInstance(&locator, oxa::iid_of<oxa::ITimer>, a.receive()), 0);
  ASSERT_EQ(first->CreateInstance(&locator, oxa::iid_of<oxa::ITimer>, b.receive()), 0);
  EXPECT_NE(a.get(), b.get());
  objptr_t<oxa::IObject> facet;
  EXPECT_EQ(a->QueryInterface(0, facet.receive()), 0);
  EXPECT_EQ(a->QueryInterface(0x0bad44eb, facet.receive()), oxa::eNoInterface);
  EXPECT_EQ(facet.get(), nullptr);
}

TEST(TimerFactoryTest, ALocatorWithoutAThreadPoolGivesNoTimer) {
  timer_test::FakeLocator locator;
  locator.offerPool = false;
  oxa::result_t result = 0;
  auto timer = MakeTimer(&locator, oxa::kClsidTimerWithServiceLocatorThreadPool, &result);
  EXPECT_EQ(result, oxa::eNoInterface);
  EXPECT_FALSE(timer);
  EXPECT_EQ(locator.tracer.Count("Exception during object construction: GetInterfaceException"), 1);
  EXPECT_EQ(locator.allocator.live.load(), 0);
}

// Real time, real threads: generous margins only.
TEST(TimerSmokeTest, TasksRunOnTheirPoolAtAboutTheirTime) {
  timer_test::FakeLocator locator;
  locator.pool.StartWorkers(2);
  auto timer = MakeTimer(&locator, oxa::kClsidTimerWithServiceLocatorThreadPool);
  ASSERT_TRUE(timer);
  CountingTask once, periodic;
  const auto start = std::chrono::steady_clock::now();
  std::atomic<std::int64_t> ranAfterMs{-1};
  once.body = [&] {
    ranAfterMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  };
  ASSERT_EQ(timer->Set(&once, 50), 0);
  ASSERT_EQ(timer->SetPeriodic(&periodic, 10), 0);
  for (int i = 0; i < 500 && (once.runs < 1 || periodic.runs < 3); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(once.runs.load(), 1);
  EXPECT_GE(ranAfterMs.load(), 50);
  EXPECT_GE(periodic.runs.load(), 3);
  EXPECT_GE(timer->CancelAndWait(&periodic), 0);
  timer = nullptr;
  locator.pool.StopWorkers();
  EXPECT_TRUE(periodic.SettlesToOneReference());
  EXPECT_TRUE(once.SettlesToOneReference());
}

// Many threads scheduling, cancelling and waiting at once over a pool with workers.
TEST(TimerStressTest, ConcurrentSchedulingCancellingAndRunsStayConsistent) {
  timer_test::FakeLocator locator;
  locator.pool.StartWorkers(4);
  auto timer = MakeTimer(&locator, oxa::kClsidTimerWithServiceLocatorThreadPool);
  ASSERT_TRUE(timer);
  constexpr int kThreads = 4;
  constexpr int kTasks = 8;
  std::vector<CountingTask> tasks(kThreads * kTasks);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 400; ++i) {
        CountingTask& task = tasks[t * kTasks + i % kTasks];
        oxa::result_t r = 0;
        switch (i % 5) {
          case 0: r = timer->Set(&task, 0); break;
          case 1: r = timer->SetPeriodic(&task, 1); break;
          case 2: r = timer->SetPeriodicUntil(&task, 1, 3); break;
          case 3: r = timer->Cancel(&task) >= 0 ? 0 : -1; break;
          case 4: r = timer->CancelAndWait(&task) >= 0 ? 0 : -1; break;
        }
        if (r != 0) ++failures;
      }
      for (int k = 0; k < kTasks; ++k) timer->CancelAndWait(&tasks[t * kTasks + k]);
    });
  }
  for (auto& thread : threads) thread.join();
  timer = nullptr;
  locator.pool.StopWorkers();
  EXPECT_EQ(failures.load(), 0);
  for (const auto& task : tasks) EXPECT_TRUE(task.SettlesToOneReference());
  EXPECT_EQ(locator.allocator.live.load(), 0);
}

}  // namespace
