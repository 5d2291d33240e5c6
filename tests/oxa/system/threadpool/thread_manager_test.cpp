// The thread manager: lifecycle codes, reuse and retirement of workers, limits, throwing
// tasks and shutdown.
#include "thread_manager.h"

#include <gtest/gtest.h>

#include <set>

#include "oxa/ishutdown.h"
#include "oxa/ithread_manager_construct.h"
#include "threadpool_fixture.h"

namespace oxa::threadpool {
namespace {

using testing::BlockingTask;
using testing::CountingTask;
using testing::FakeLocator;
using testing::Gate;
using testing::Task;
using testing::WaitUntil;

using ManagerObject = Object<ThreadManager, LocatorObjectFactory>;

class ThreadManagerTest : public ::testing::Test {
 protected:
  // A manager created but not initialised.
  void Create() {
    ManagerObject* object = nullptr;
    ASSERT_EQ(CreateObject(&locator_, &object), sOk);
    manager_ = object;
  }
  void Start(std::uint32_t maximumThreads, std::uint32_t idleTimeout) {
    Create();
    ThreadManagerSettings settings{maximumThreads, idleTimeout};
    ASSERT_EQ(manager_->Init(&settings), sOk);
  }
  void TearDown() override {
    if (manager_) manager_->Release();
  }

  FakeLocator locator_;
  ManagerObject* manager_ = nullptr;
};

TEST_F(ThreadManagerTest, LifecycleResultCodes) {
  Create();
  auto task = CountingTask();
  ThreadManagerSettings tooMany{0x1000001u, 0};
  ThreadManagerSettings good{4, 1000};

  EXPECT_EQ(manager_->Execute(task.get()), eInsufficientResources) << "before Init no thread may start";
  EXPECT_EQ(manager_->Init(nullptr), eInvalidArgument);
  EXPECT_EQ(manager_->Init(&tooMany), eInsufficientResources);
  EXPECT_EQ(manager_->Init(&good), sOk);
  EXPECT_EQ(manager_->Init(&good), eInvalidState) << "a started manager is not started again";
  EXPECT_EQ(manager_->Execute(nullptr), eInvalidArgument);
  EXPECT_EQ(manager_->Execute(task.get()), sOk);
  EXPECT_TRUE(WaitUntil([&] { return task->runs.load() == 1; }));
  EXPECT_EQ(manager_->Shutdown(), sOk);
  EXPECT_EQ(manager_->Execute(task.get()), eInvalidState);
  EXPECT_EQ(manager_->Shutdown(), sOk) << "a second Shutdown returns at once";
  EXPECT_EQ(manager_->ThreadCount(), 0);
}

TEST_F(ThreadManagerTest, AnswersItsInterfaces) {
  Start(2, 0);
  IObject* primary = static_cast<IThreadManager*>(manager_);
  const struct {
    iid_t iid;
    bool primaryFacet;
  } answered[] = {{0, true},
                  {iid_of<IThreadProvider>, true},
                  {iid_of<IThreadManager>, true},
                  {iid_of<IThreadManagerConstruct>, false},
                  {iid_of<IThreadPoolFactory>, false},
                  {iid_of<IShutdown>, false}};
  for (const auto& c : answered) {
    void* out = nullptr;
    ASSERT_EQ(manager_->QueryInterface(c.iid, &out), sOk) << std::hex << c.iid;
    ASSERT_NE(out, nullptr);
    if (c.primaryFacet) {
      EXPECT_EQ(out, primary) << std::hex << c.iid;
    }
    static_cast<IObject*>(primary)->Release();
  }
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(manager_->QueryInterface(0x12345678u, &out), eNoInterface);
  EXPECT_EQ(out, nullptr);
}

TEST_F(ThreadManagerTest, IdleWorkerTakesTheNextTaskWithoutANewThread) {
  Start(8, 60000);
  std::mutex mutex;
  std::set<std::thread::id> threads;
  auto record = [&](std::int32_t value) {
    EXPECT_EQ(value, 0) << "manager workers run tasks with context value 0";
    std::lock_guard<std::mutex> lock(mutex);
    threads.insert(std::this_thread::get_id());
  };
  for (int i = 0; i < 5; ++i) {
    auto task = Task::Make(record);
    ASSERT_EQ(manager_->Execute(task.get()), sOk);
    ASSERT_TRUE(WaitUntil([&] { return manager_->IdleWorkerCount() == 1; }));
  }
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_EQ(manager_->ThreadCount(), 1);
}

TEST_F(ThreadManagerTest, IdleWorkersEndAfterTheIdleTimeout) {
  for (std::uint32_t idleTimeout : {0u, 20u}) {
    SCOPED_TRACE(idleTimeout);
    Start(8, idleTimeout);
    Gate gate;
    std::vector<objptr_t<Task>> tasks;
    for (int i = 0; i < 3; ++i) {
      tasks.push_back(BlockingTask(gate));
      ASSERT_EQ(manager_->Execute(tasks.back().get()), sOk);
    }
    ASSERT_TRUE(WaitUntil([&] { return tasks[0]->started && tasks[1]->started && tasks[2]->started; }));
    EXPECT_EQ(manager_->ThreadCount(), 3);
    gate.Open();
    EXPECT_TRUE(WaitUntil([&] { return manager_->ThreadCount() == 0; }));
    manager_->Release();
    manager_ = nullptr;
  }
}

TEST_F(ThreadManagerTest, RefusesATaskWhenEveryWorkerIsBusyAtTheLimit) {
  Start(1, 60000);
  Gate gate;
  auto blocking = BlockingTask(gate);
  auto second = CountingTask();
  ASSERT_EQ(manager_->Execute(blocking.get()), sOk);
  ASSERT_TRUE(WaitUntil([&] { return blocking->started.load(); }));
  EXPECT_EQ(manager_->Execute(second.get()), eInsufficientResources);
  gate.Open();
  ASSERT_TRUE(WaitUntil([&] { return manager_->IdleWorkerCount() == 1; }));
  EXPECT_EQ(manager_->Execute(second.get()), sOk);
  EXPECT_TRUE(WaitUntil([&] { return second->runs.load() == 1; }));
}

TEST_F(ThreadManagerTest, ThrowingTaskIsTracedAndTheWorkerGoesOn) {
  Start(1, 60000);
  auto thrower = Task::Make([](std::int32_t) { throw std::runtime_error("task failure"); });
  auto next = CountingTask();
  ASSERT_EQ(manager_->Execute(thrower.get()), sOk);
  ASSERT_TRUE(WaitUntil([&] { return manager_->IdleWorkerCount() == 1; }));
  EXPECT_TRUE(locator_.tracer.Has(ITracer::kError, "ThreadProcedure caught an exception from the runnable task"));
  ASSERT_EQ(manager_->Execute(next.get()), sOk) << "the one worker is still there";
  EXPECT_TRUE(WaitUntil([&] { return next->runs.load() == 1; }));
  EXPECT_EQ(manager_->ThreadCount(), 1);
}

TEST_F(ThreadManagerTest, ShutdownWaitsForEveryRunningTask) {
  Start(16, 60000);
  std::atomic<int> finished{0};
  for (int i = 0; i < 12; ++i) {
    auto task = Task::Make([&](std::int32_t) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      finished.fetch_add(1);
    });
    ASSERT_EQ(manager_->Execute(task.get()), sOk);
  }
  EXPECT_EQ(manager_->Shutdown(), sOk);
  EXPECT_EQ(finished.load(), 12);
  EXPECT_EQ(manager_->ThreadCount(), 0);
}

TEST_F(ThreadManagerTest, ReleaseWithoutShutdownStopsTheWorkers) {
  Start(4, 60000);
  std::atomic<int> finished{0};
  auto task = Task::Make([&](std::int32_t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    finished.fetch_add(1);
  });
  ASSERT_EQ(manager_->Execute(task.get()), sOk);
  manager_->Release();
  manager_ = nullptr;
  EXPECT_EQ(finished.load(), 1);
}

}  // namespace
}  // namespace oxa::threadpool
