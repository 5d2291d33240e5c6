// The general pool ("ThreadPool1"): init states, parameters, limits, priorities, unique
// tasks, waiting and cancelling, thread contexts and shutdown.
#include "thread_pool.h"

#include <gtest/gtest.h>

#include "oxa/ishutdown.h"
#include "thread_manager.h"
#include "threadpool_fixture.h"

namespace oxa::services {
namespace {

using threadpool::ThreadManager;
using threadpool::testing::BlockingTask;
using threadpool::testing::CountingTask;
using threadpool::testing::FakeLocator;
using threadpool::testing::Gate;
using threadpool::testing::Task;
using threadpool::testing::WaitUntil;

using ManagerObject = Object<ThreadManager, LocatorObjectFactory>;

ThreadPoolParams Params(std::uint32_t minimum, std::uint32_t maximum, std::uint32_t queue = 0xffffffffu,
                        std::uint32_t idle = 60000) {
  ThreadPoolParams p;
  p.MinimumThreads = minimum;
  p.MaximumThreads = maximum;
  p.TasksQueueMaxLen = queue;
  p.MaxIdleTimeout = idle;
  return p;
}

class ThreadPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ManagerObject* manager = nullptr;
    ASSERT_EQ(CreateObject(&locator_, &manager), sOk);
    ThreadManagerSettings settings{64, 60000};
    ASSERT_EQ(manager->Init(&settings), sOk);
    manager_ = manager;
    locator_.manager = manager;
    ThreadPoolObject* pool = nullptr;
    ASSERT_EQ(CreateObject(&locator_, &pool), sOk);
    pool_ = pool;
  }
  void TearDown() override {
    if (pool_) pool_->Release();
    locator_.manager = nullptr;
    if (manager_) manager_->Release();
  }
  void Init(const ThreadPoolParams& params) { ASSERT_EQ(pool_->Init(&params), sOk); }

  FakeLocator locator_;
  ManagerObject* manager_ = nullptr;
  ThreadPoolObject* pool_ = nullptr;
};

TEST_F(ThreadPoolTest, TaskOperationsBeforeInitAreRefused) {
  auto task = CountingTask();
  std::int32_t state = -1;
  ThreadPoolParams params = Params(0, 4);
  const result_t results[] = {
      pool_->SetParams(&params),          pool_->AddTask(task.get(), 0), pool_->AddTaskUnique(task.get(), 0),
      pool_->WaitForTask(task.get()),     pool_->CancelTask(task.get()), pool_->GetTaskState(task.get(), &state),
      pool_->WaitForAllTasks(),           pool_->CancelAllTasks(),
  };
  for (result_t r : results) EXPECT_EQ(r, eNotInitialized);

  ThreadPoolParams defaults;
  ASSERT_EQ(pool_->GetParams(&defaults), sOk) << "GetParams works in every state";
  EXPECT_EQ(defaults.MinimumThreads, 0u);
  EXPECT_EQ(defaults.MaximumThreads, 8u);
  EXPECT_EQ(defaults.TasksQueueMaxLen, 0x1000000u);
  EXPECT_EQ(defaults.MaxIdleTimeout, 0u);
  EXPECT_EQ(pool_->GetParams(nullptr), eInvalidArgument);
}

TEST_F(ThreadPoolTest, InitWithNullParamsKeepsTheDefaults) {
  ASSERT_EQ(pool_->Init(nullptr), sOk);
  ThreadPoolParams p;
  ASSERT_EQ(pool_->GetParams(&p), sOk);
  EXPECT_EQ(p.MaximumThreads, 8u);
  EXPECT_EQ(p.TasksQueueMaxLen, 0x1000000u);
  EXPECT_EQ(pool_->Init(nullptr), eInvalidState) << "initialised twice";
}

TEST_F(ThreadPoolTest, RefusedParamsLeaveThePoolFailed) {
  ThreadPoolParams terminating = Params(0, 4);
  terminating.AllowTerminating = true;
  const ThreadPoolParams refused[] = {terminating, Params(0, 0), Params(3, 2), Params(0, 0x1000001u),
                                      Params(0, 4, 0x1000001u)};
  for (const auto& params : refused) {
    pool_->Release();
    pool_ = nullptr;
    ThreadPoolObject* pool = nullptr;
    ASSERT_EQ(CreateObject(&locator_, &pool), sOk);
    pool_ = pool;
    EXPECT_EQ(pool_->Init(&params), eInvalidArgument);
    EXPECT_EQ(pool_->init_state(), ThreadPool::kFailed);
    auto task = CountingTask();
    EXPECT_EQ(pool_->AddTask(task.get(), 0), eNotInitialized);
    EXPECT_EQ(pool_->Init(nullptr), eInvalidState);
  }
}

TEST_F(ThreadPoolTest, ShutdownBeforeInitLeavesThePoolUnusable) {
  EXPECT_EQ(pool_->Shutdown(), sOk);
  EXPECT_EQ(pool_->Init(nullptr), eInvalidState);
  EXPECT_EQ(pool_->init_state(), ThreadPool::kFailed);
}

TEST_F(ThreadPoolTest, InitWithoutAThreadManagerFails) {
  locator_.manager = nullptr;
  EXPECT_EQ(pool_->Init(nullptr), eNoInterface);
  EXPECT_EQ(pool_->init_state(), ThreadPool::kFailed);
}

TEST_F(ThreadPoolTest, ParamsReportTheTaskLimit) {
  Init(Params(1, 4, 10, 500));
  ThreadPoolParams p;
  ASSERT_EQ(pool_->GetParams(&p), sOk);
  EXPECT_EQ(p.MinimumThreads, 1u);
  EXPECT_EQ(p.MaximumThreads, 4u);
  EXPECT_EQ(p.TasksQueueMaxLen, 14u) << "queue length plus maximum threads";
  EXPECT_EQ(p.MaxIdleTimeout, 500u);
  EXPECT_FALSE(p.AllowTerminating);

  ThreadPoolParams bad = Params(5, 4);
  EXPECT_EQ(pool_->SetParams(&bad), eInvalidArgument);
  EXPECT_EQ(pool_->SetParams(nullptr), eInvalidArgument);
  ThreadPoolParams capped = Params(0, 2, 0xffffffffu);
  ASSERT_EQ(pool_->SetParams(&capped), sOk);
  ASSERT_EQ(pool_->GetParams(&p), sOk);
  EXPECT_EQ(p.TasksQueueMaxLen, 0x1000000u) << "capped at 16777216";
}

TEST_F(ThreadPoolTest, TaskLimitRefusesAndRecovers) {
  Init(Params(0, 1, 1));
  Gate gate;
  auto running = BlockingTask(gate);
  auto queued = CountingTask();
  auto extra = CountingTask();
  ASSERT_EQ(pool_->AddTask(running.get(), 0), sOk);
  ASSERT_TRUE(WaitUntil([&] { return running->started.load(); }));
  ASSERT_EQ(pool_->AddTask(queued.get(), 0), sOk);
  EXPECT_EQ(pool_->AddTask(extra.get(), 0), eInsufficientResources);
  gate.Open();
  ASSERT_EQ(pool_->WaitForAllTasks(), sOk);
  EXPECT_EQ(queued->runs.load(), 1);
  EXPECT_EQ(pool_->AddTask(extra.get(), 0), sOk);
  ASSERT_EQ(pool_->WaitForAllTasks(), sOk);
  EXPECT_EQ(extra->runs.load(), 1);
}

TEST_F(ThreadPoolTest, HigherPrioritiesRunFirstEqualOnesInArrivalOrder) {
  Init(Params(0, 1));
  Gate gate;
  auto running = BlockingTask(gate);
  ASSERT_EQ(pool_->AddTask(running.get(), 0), sOk);
  ASSERT_TRUE(WaitUntil([&] { return running->started.load(); }));

  std::mutex mutex;
  std::vector<int> order;
  const struct {
    int id;
    std::int32_t priority;
  } added[] = {{1, 1}, {2, 5}, {3, 5}, {4, 3}, {5, -2}};
  std::vector<objptr_t<Task>> tasks;
  for (const auto& a : added) {
    tasks.push_back(Task::Make([&, id = a.id](std::int32_t) {
      std::lock_guard<std::mutex> lock(mutex);
      order.push_back(id);
    }));
    ASSERT_EQ(pool_->AddTask(tasks.back().get(), a.priority), sOk);
  }
  gate.Open();
  ASSERT_EQ(pool_->WaitForAllTasks(), sOk);
  EXPECT_EQ(order, (std::vector<int>{2, 3, 4, 1, 5}));
}

TEST_F(ThreadPoolTest, TaskStatesUniqueAddsAndCancels) {
  Init(Params(0, 1));
  Gate gate;
  auto running = BlockingTask(gate);
  auto queued = CountingTask();
  auto stranger = CountingTask();
  ASSERT_EQ(pool_->AddTask(running.get(), 0), sOk);
  ASSERT_TRUE(WaitUntil([&] { return running->started.load(); }));
  ASSERT_EQ(pool_->AddTask(queued.get(), 0), sOk);

  std::int32_t state = -1;
  const struct {
    Task* task;
    std::int32_t state;
    result_t unique;
  } cases[] = {
      {queued.get(), IThreadPool::kTaskQueued, sFalse},
      {running.get(), IThreadPool::kTaskRunning, sFalse},
      {stranger.get(), IThreadPool::kTaskNotInPool, sOk},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(pool_->GetTaskState(c.task, &state), sOk);
    EXPECT_EQ(state, c.state);
    if (c.unique == sFalse) {
      EXPECT_EQ(pool_->AddTaskUnique(c.task, 0), sFalse);
    }
  }
  EXPECT_EQ(pool_->GetTaskState(queued.get(), nullptr), eInvalidArgument);

  EXPECT_EQ(pool_->CancelTask(running.get()), sFalse) << "taken by a worker";
  EXPECT_EQ(pool_->CancelTask(stranger.get()), sFalse) << "not in the pool";
  EXPECT_EQ(pool_->CancelTask(queued.get()), sOk);
  EXPECT_EQ(pool_->WaitForTask(queued.get()), sOk) << "a cancelled task is done";
  EXPECT_EQ(pool_->WaitForTask(stranger.get()), sOk) << "a task not in the pool is done";
  gate.Open();
  ASSERT_EQ(pool_->WaitForTask(running.get()), sOk);
  ASSERT_EQ(pool_->WaitForAllTasks(), sOk);
  EXPECT_EQ(queued->runs.load(), 0);
  EXPECT_EQ(running->runs.load(), 1);
  ASSERT_EQ(pool_->GetTaskState(running.get(), &state), sOk);
  EXPECT_EQ(state, IThreadPool::kTaskNotInPool) << "finished and unlinked";
}

TEST_F(ThreadPoolTest, CancelAllTasksWaitsForTheRunningOnes) {
  Init(Params(0, 2));
  Gate gate;
  auto first = BlockingTask(gate);
  auto second = BlockingTask(gate);
  ASSERT_EQ(pool_->AddTask(first.get(), 0), sOk);
  ASSERT_EQ(pool_->AddTask(second.get(), 0), sOk);
  ASSERT_TRUE(WaitUntil([&] { return first->started && second->started; }));
  std::vector<objptr_t<Task>> queued;
  for (int i = 0; i < 5; ++i) {
    queued.push_back(CountingTask());
    ASSERT_EQ(pool_->AddTask(queued.back().get(), 0), sOk);
  }
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate.Open();
  });
  EXPECT_EQ(pool_->CancelAllTasks(), sOk);
  EXPECT_EQ(first->runs.load() + second->runs.load(), 2) << "returned after the running tasks";
  for (auto& t : queued) EXPECT_EQ(t->runs.load(), 0);
  opener.join();
}

class RecordingContext final : public ITPThreadContext {
 public:
  std::int32_t Enter() override {
    entered.fetch_add(1);
    return 42;
  }
  void Leave(std::int32_t value) override {
    if (value == 42) left.fetch_add(1);
  }
  void OnIdle(std::int32_t value) override {
    if (value == 42) idled.fetch_add(1);
  }
  std::atomic<int> entered{0};
  std::atomic<int> left{0};
  std::atomic<int> idled{0};
};

TEST_F(ThreadPoolTest, ThreadContextValueReachesEveryTask) {
  RecordingContext context;
  ThreadPoolParams params = Params(0, 3);
  ASSERT_EQ(pool_->InitWithContext(&params, &context), sOk);
  std::atomic<int> wrongValue{0};
  std::vector<objptr_t<Task>> tasks;
  for (int i = 0; i < 20; ++i) {
    tasks.push_back(Task::Make([&](std::int32_t value) {
      if (value != 42) wrongValue.fetch_add(1);
    }));
    ASSERT_EQ(pool_->AddTask(tasks.back().get(), 0), sOk);
  }
  ASSERT_EQ(pool_->WaitForAllTasks(), sOk);
  ASSERT_EQ(pool_->Shutdown(), sOk);
  EXPECT_EQ(wrongValue.load(), 0);
  EXPECT_GE(context.entered.load(), 1);
  EXPECT_EQ(context.left.load(), context.entered.load()) << "every worker gives its value back";
  EXPECT_GE(context.idled.load(), 1);
}

TEST_F(ThreadPoolTest, DefaultContextGivesZero) {
  Init(Params(0, 2));
  std::atomic<int> nonZero{0};
  auto task = Task::Make([&](std::int32_t value) {
    if (value != 0) nonZero.fetch_add(1);
  });
  ASSERT_EQ(pool_->AddTask(task.get(), 0), sOk);
  ASSERT_EQ(pool_->WaitForAllTasks(), sOk);
  EXPECT_EQ(task->runs.load(), 1);
  EXPECT_EQ(nonZero.load(), 0);
}

TEST_F(ThreadPoolTest, WorkersBelowTheMinimumStayOthersEnd) {
  Init(Params(1, 4, 0xffffffffu, 0));
  Gate gate;
  std::vector<objptr_t<Task>> tasks;
  for (int i = 0; i < 4; ++i) {
    tasks.push_back(BlockingTask(gate));
    ASSERT_EQ(pool_->AddTask(tasks.back().get(), 0), sOk);
  }
  ASSERT_TRUE(WaitUntil([&] { return pool_->ThreadCount() == 4; }));
  gate.Open();
  EXPECT_TRUE(WaitUntil([&] { return pool_->ThreadCount() == 1; }));
  EXPECT_TRUE(WaitUntil([&] { return pool_->IdleWorkerCount() == 1; }));
}

TEST_F(ThreadPoolTest, ShutdownRunsQueuedTasksThenRefusesNewOnes) {
  Init(Params(0, 2));
  std::atomic<int> runs{0};
  std::vector<objptr_t<Task>> tasks;
  for (int i = 0; i < 30; ++i) {
    tasks.push_back(CountingTask(&runs));
    ASSERT_EQ(pool_->AddTask(tasks.back().get(), 0), sOk);
  }
  ASSERT_EQ(pool_->Shutdown(), sOk);
  EXPECT_EQ(runs.load(), 30);
  EXPECT_EQ(pool_->AddTask(tasks[0].get(), 0), eInvalidState);
  EXPECT_EQ(pool_->WaitForAllTasks(), sOk);
  EXPECT_EQ(pool_->Shutdown(), sOk);
}

TEST_F(ThreadPoolTest, AnswersItsInterfaces) {
  for (iid_t iid : {iid_t{0}, iid_of<IThreadPool>, iid_of<IThreadPool1Construct>, iid_of<IShutdown>}) {
    void* out = nullptr;
    ASSERT_EQ(pool_->QueryInterface(iid, &out), sOk) << std::hex << iid;
    pool_->Release();
  }
  void* out = nullptr;
  EXPECT_EQ(pool_->QueryInterface(iid_of<IThreadManager>, &out), eNoInterface);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
}  // namespace oxa::services
