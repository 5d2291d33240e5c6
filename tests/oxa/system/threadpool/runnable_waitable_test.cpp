// The task wrapper: its states, cancellation, waits and interface answers.
#include "runnable_waitable.h"

#include <gtest/gtest.h>

#include <thread>

#include "threadpool_fixture.h"

namespace oxa::threadpool {
namespace {

using testing::CountingTask;
using testing::Gate;
using testing::Task;

TEST(RunnableWaitableTest, CancelAnswersByState) {
  enum Stage { kQueued, kCancelled, kRunning, kFinished, kCompleted };
  const struct {
    Stage stage;
    result_t cancel;
    std::int32_t stateAfter;
  } cases[] = {
      {kQueued, sOk, RunnableWaitable::kCancelled},
      {kCancelled, sOk, RunnableWaitable::kCancelled},
      {kFinished, eInvalidState, RunnableWaitable::kFinished},
      {kCompleted, eInvalidState, RunnableWaitable::kCompleted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.stage));
    std::atomic<int> runs{0};
    auto task = CountingTask(&runs);
    RunnableWaitable* w = RunnableWaitable::Create(task.get(), nullptr);
    ASSERT_NE(w, nullptr);
    if (c.stage == kCancelled) ASSERT_EQ(w->Cancel(), sOk);
    if (c.stage >= kFinished) {
      ASSERT_TRUE(w->TryTake());
      ASSERT_EQ(w->RunTask(0), sOk);
    }
    if (c.stage == kCompleted) w->Complete();
    EXPECT_EQ(w->Cancel(), c.cancel);
    EXPECT_EQ(w->state(), c.stateAfter);
    if (c.stateAfter == RunnableWaitable::kCancelled) {
      EXPECT_FALSE(w->TryTake()) << "a cancelled task is never taken";
      EXPECT_EQ(w->key(), nullptr);
      EXPECT_EQ(w->Wait(), sOk);
      EXPECT_EQ(runs.load(), 0);
    }
    w->Release();
  }
}

TEST(RunnableWaitableTest, CancelWhileRunningIsRefused) {
  Gate gate;
  auto task = testing::BlockingTask(gate);
  RunnableWaitable* w = RunnableWaitable::Create(task.get(), nullptr);
  ASSERT_TRUE(w->TryTake());
  std::thread worker([&] { w->RunTask(0); });
  ASSERT_TRUE(testing::WaitUntil([&] { return task->started.load(); }));
  EXPECT_EQ(w->Cancel(), eInvalidState);
  EXPECT_EQ(w->TimedWait(0), eTimeout);
  gate.Open();
  worker.join();
  w->Complete();
  EXPECT_EQ(w->Wait(), sOk);
  EXPECT_EQ(w->TimedWait(0), sOk);
  w->Release();
}

TEST(RunnableWaitableTest, EveryWaiterIsReleasedByTheCompletion) {
  auto task = CountingTask();
  RunnableWaitable* w = RunnableWaitable::Create(task.get(), nullptr);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i)
    waiters.emplace_back([&] {
      EXPECT_EQ(w->Wait(), sOk);
      released.fetch_add(1);
    });
  ASSERT_TRUE(w->TryTake());
  ASSERT_EQ(w->RunTask(0), sOk);
  w->Complete();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(released.load(), 4);
  w->Release();
}

TEST(RunnableWaitableTest, RunResultOfAThrowingTaskAndOfAnUntakenWrapper) {
  auto thrower = Task::Make([](std::int32_t) { throw 42; });
  RunnableWaitable* w = RunnableWaitable::Create(thrower.get(), nullptr);
  EXPECT_EQ(w->RunTask(0), eInvalidState) << "not taken by a worker";
  ASSERT_TRUE(w->TryTake());
  EXPECT_EQ(w->RunTask(0), eUnexpected);
  EXPECT_EQ(w->state(), RunnableWaitable::kFinished);
  EXPECT_EQ(w->key(), nullptr);
  w->Release();
}

TEST(RunnableWaitableTest, AnswersOnlyTheControllerInterface) {
  auto task = CountingTask();
  RunnableWaitable* w = RunnableWaitable::Create(task.get(), nullptr);
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(w->QueryInterface(0, &out), eNoInterface);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(w->QueryInterface(iid_of<IAsyncOperationController>, nullptr), eInvalidArgument);
  ASSERT_EQ(w->QueryInterface(iid_of<IAsyncOperationController>, &out), sOk);
  EXPECT_EQ(out, static_cast<IAsyncOperationController*>(w));
  EXPECT_EQ(w->Release(), 1u);
  EXPECT_EQ(w->Release(), 0u);
}

TEST(RunnableWaitableTest, WrapperHoldsTheTaskUntilItEnds) {
  auto task = CountingTask();
  RunnableWaitable* w = RunnableWaitable::Create(task.get(), nullptr);
  EXPECT_EQ(task->AddRef(), 3u) << "test, wrapper and this call";
  task->Release();
  ASSERT_TRUE(w->TryTake());
  w->RunTask(0);
  EXPECT_EQ(task->AddRef(), 2u) << "released once it has run";
  task->Release();
  w->Release();
}

}  // namespace
}  // namespace oxa::threadpool
