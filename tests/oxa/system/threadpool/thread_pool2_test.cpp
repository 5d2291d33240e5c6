// The first-in first-out pool and the thread provider, both made by the thread manager.
#include "thread_pool2.h"

#include <gtest/gtest.h>

#include "oxa/ishutdown.h"
#include "thread_manager.h"
#include "thread_provider.h"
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

ThreadPoolSettings Settings(std::uint32_t minimum, std::uint32_t maximum, std::uint32_t queue = 0xffffffffu,
                            std::uint32_t idle = 60000, bool async = false) {
  return ThreadPoolSettings{minimum, maximum, queue, idle, async};
}

// Counts the values it hands out and takes back; each worker gets 7.
class CountingContext final : public IThreadPoolContext {
 public:
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  result_t QueryInterface(iid_t, void** out) override {
    *out = nullptr;
    return eNoInterface;
  }
  result_t CreateContext(std::int32_t* value) override {
    created.fetch_add(1);
    *value = 7;
    return sOk;
  }
  result_t DestroyContext(std::int32_t value) override {
    if (value == 7) destroyed.fetch_add(1);
    return sOk;
  }
  std::atomic<int> created{0};
  std::atomic<int> destroyed{0};
};

class ThreadPool2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ManagerObject* manager = nullptr;
    ASSERT_EQ(CreateObject(&locator_, &manager), sOk);
    ThreadManagerSettings settings{64, 60000};
    ASSERT_EQ(manager->Init(&settings), sOk);
    manager_ = manager;
  }
  void TearDown() override {
    pool_.reset();
    provider_.reset();
    if (manager_) manager_->Release();
  }
  void Create(const ThreadPoolSettings& settings, IThreadPoolContext* context = nullptr) {
    ASSERT_EQ(manager_->CreateThreadPool(&settings, context, pool_.receive_typed()), sOk);
  }
  ThreadPool2* pool() { return static_cast<ThreadPool2*>(pool_.get()); }
  ThreadProvider* provider() { return static_cast<ThreadProvider*>(provider_.get()); }

  FakeLocator locator_;
  ManagerObject* manager_ = nullptr;
  objptr_t<IThreadPool2> pool_;
  objptr_t<IThreadProvider> provider_;
};

TEST_F(ThreadPool2Test, CreationRefusesBadSettings) {
  const ThreadPoolSettings refused[] = {Settings(0, 0), Settings(3, 2), Settings(0, 0x1000001u),
                                        Settings(0, 4, 0x1000001u)};
  for (const auto& s : refused) {
    IThreadPool2* out = reinterpret_cast<IThreadPool2*>(1);
    EXPECT_EQ(manager_->CreateThreadPool(&s, nullptr, &out), eInvalidArgument);
    EXPECT_EQ(out, nullptr);
  }
  const ThreadPoolSettings good = Settings(0, 2);
  EXPECT_EQ(manager_->CreateThreadPool(&good, nullptr, nullptr), eInvalidArgument);
  IThreadPool2* out = nullptr;
  EXPECT_EQ(manager_->CreateThreadPool(nullptr, nullptr, &out), eInvalidArgument);
}

TEST_F(ThreadPool2Test, CreationWaitsForTheMinimumWorkers) {
  CountingContext context;
  Create(Settings(3, 5), &context);
  EXPECT_EQ(context.created.load(), 3) << "every reserved worker runs when creation returns";
  EXPECT_EQ(pool()->ThreadCount(), 3);
  EXPECT_EQ(pool()->TaskCount(), 0);
  std::atomic<int> wrongValue{0};
  auto task = Task::Make([&](std::int32_t value) {
    if (value != 7) wrongValue.fetch_add(1);
  });
  ASSERT_EQ(pool_->AddTask(task.get(), nullptr), sOk);
  ASSERT_EQ(pool_->WaitForAllTasks(), sOk);
  EXPECT_EQ(task->runs.load(), 1);
  EXPECT_EQ(wrongValue.load(), 0);
  pool_.reset();
  EXPECT_EQ(context.destroyed.load(), context.created.load());
}

// A context generator that refuses every worker.
class FailingContext final : public IThreadPoolContext {
 public:
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  result_t QueryInterface(iid_t, void** out) override {
    *out = nullptr;
    return eNoInterface;
  }
  result_t CreateContext(std::int32_t*) override { return eFail; }
  result_t DestroyContext(std::int32_t) override { return sOk; }
};

TEST_F(ThreadPool2Test, WorkersThatCannotEnterTheirContextAreLost) {
  FailingContext context;
  const ThreadPoolSettings s = Settings(2, 4);
  IThreadPool2* out = reinterpret_cast<IThreadPool2*>(1);
  EXPECT_EQ(manager_->CreateThreadPool(&s, &context, &out), eInsufficientResources);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(locator_.tracer.Has(ITracer::kError, "Thread procedure of a new thread cannot be initialized."));
  EXPECT_TRUE(WaitUntil([&] { return manager_->IdleWorkerCount() == 2; })) << "the manager's threads return";
}

TEST_F(ThreadPool2Test, ControllerWaitsAndCancels) {
  Create(Settings(0, 1));
  Gate gate;
  auto running = BlockingTask(gate);
  auto queued = CountingTask();
  objptr_t<IAsyncOperationController> runningCtl, queuedCtl;
  ASSERT_EQ(pool_->AddTask(running.get(), runningCtl.receive_typed()), sOk);
  ASSERT_TRUE(WaitUntil([&] { return running->started.load(); }));
  ASSERT_EQ(pool_->AddTask(queued.get(), queuedCtl.receive_typed()), sOk);
  ASSERT_TRUE(runningCtl && queuedCtl);

  EXPECT_EQ(runningCtl->Cancel(), eInvalidState);
  EXPECT_EQ(runningCtl->TimedWait(0), eTimeout);
  EXPECT_EQ(queuedCtl->Cancel(), sOk);
  EXPECT_EQ(queuedCtl->Cancel(), sOk);
  EXPECT_EQ(queuedCtl->Wait(), sOk);
  gate.Open();
  EXPECT_EQ(runningCtl->Wait(), sOk);
  EXPECT_EQ(runningCtl->Cancel(), eInvalidState);
  ASSERT_EQ(pool_->WaitForAllTasks(), sOk);
  EXPECT_EQ(queued->runs.load(), 0);
  EXPECT_EQ(running->runs.load(), 1);
  EXPECT_EQ(pool_->AddTask(nullptr, nullptr), eInvalidArgument);
}

TEST_F(ThreadPool2Test, RunsTasksFirstInFirstOut) {
  Create(Settings(0, 1));
  Gate gate;
  auto running = BlockingTask(gate);
  ASSERT_EQ(pool_->AddTask(running.get(), nullptr), sOk);
  ASSERT_TRUE(WaitUntil([&] { return running->started.load(); }));
  std::mutex mutex;
  std::vector<int> order;
  std::vector<objptr_t<Task>> tasks;
  for (int i = 0; i < 6; ++i) {
    tasks.push_back(Task::Make([&, i](std::int32_t) {
      std::lock_guard<std::mutex> lock(mutex);
      order.push_back(i);
    }));
    ASSERT_EQ(pool_->AddTask(tasks.back().get(), nullptr), sOk);
  }
  gate.Open();
  ASSERT_EQ(pool_->WaitForAllTasks(), sOk);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(ThreadPool2Test, TaskLimitAndCancelAll) {
  Create(Settings(0, 1, 2));
  Gate gate;
  auto running = BlockingTask(gate);
  ASSERT_EQ(pool_->AddTask(running.get(), nullptr), sOk);
  ASSERT_TRUE(WaitUntil([&] { return running->started.load(); }));
  auto a = CountingTask();
  auto b = CountingTask();
  auto c = CountingTask();
  ASSERT_EQ(pool_->AddTask(a.get(), nullptr), sOk);
  ASSERT_EQ(pool_->AddTask(b.get(), nullptr), sOk);
  objptr_t<IAsyncOperationController> refused;
  EXPECT_EQ(pool_->AddTask(c.get(), refused.receive_typed()), eInsufficientResources);
  EXPECT_FALSE(refused);
  EXPECT_EQ(pool_->CancelAllTasks(), sOk) << "returns without waiting for the running task";
  EXPECT_FALSE(running->runs.load());
  EXPECT_EQ(pool()->TaskCount(), 1);
  ASSERT_EQ(pool_->AddTask(c.get(), nullptr), sOk);
  gate.Open();
  ASSERT_EQ(pool_->WaitForAllTasks(), sOk);
  EXPECT_EQ(a->runs.load() + b->runs.load(), 0);
  EXPECT_EQ(c->runs.load(), 1);
}

TEST_F(ThreadPool2Test, SettingsChangeLimitsButNotTheMinimum) {
  Create(Settings(1, 4, 0xffffffffu, 100));
  ThreadPoolSettings got;
  ASSERT_EQ(static_cast<IThreadPool2Settings*>(pool())->GetSettings(&got), sOk);
  EXPECT_EQ(got.taskQueueMaxLength, 0xffffffffu) << "kept exactly as set";
  EXPECT_EQ(got.maximumThreads, 4u);
  auto* settings = static_cast<IThreadPool2Settings*>(pool());
  const ThreadPoolSettings otherMinimum = Settings(2, 4);
  const ThreadPoolSettings otherAsync = Settings(1, 4, 0xffffffffu, 100, true);
  const ThreadPoolSettings invalid = Settings(1, 0);
  EXPECT_EQ(settings->SetSettings(&otherMinimum), eNotSupported);
  EXPECT_EQ(settings->SetSettings(&otherAsync), eNotSupported);
  EXPECT_EQ(settings->SetSettings(&invalid), eInvalidArgument);
  EXPECT_EQ(settings->SetSettings(nullptr), eInvalidArgument);
  EXPECT_EQ(settings->GetSettings(nullptr), eInvalidArgument);
  const ThreadPoolSettings changed = Settings(1, 6, 9, 50);
  ASSERT_EQ(settings->SetSettings(&changed), sOk);
  ASSERT_EQ(settings->GetSettings(&got), sOk);
  EXPECT_EQ(got.maximumThreads, 6u);
  EXPECT_EQ(got.taskQueueMaxLength, 9u);
  EXPECT_EQ(got.idleTimeout, 50u);
}

TEST_F(ThreadPool2Test, LoweringTheMaximumRetiresIdleWorkers) {
  Create(Settings(0, 4, 0xffffffffu, 60000));
  Gate gate;
  std::vector<objptr_t<Task>> tasks;
  for (int i = 0; i < 4; ++i) {
    tasks.push_back(BlockingTask(gate));
    ASSERT_EQ(pool_->AddTask(tasks.back().get(), nullptr), sOk);
  }
  ASSERT_TRUE(WaitUntil([&] { return pool()->ThreadCount() == 4 && pool()->TaskCount() == 4; }));
  gate.Open();
  ASSERT_TRUE(WaitUntil([&] { return pool()->IdleWorkerCount() == 4; }));
  const ThreadPoolSettings lower = Settings(0, 1, 0xffffffffu, 60000);
  ASSERT_EQ(static_cast<IThreadPool2Settings*>(pool())->SetSettings(&lower), sOk);
  EXPECT_TRUE(WaitUntil([&] { return pool()->ThreadCount() == 1; }));
  // The one worker left still runs tasks.
  auto after = CountingTask();
  ASSERT_EQ(pool_->AddTask(after.get(), nullptr), sOk);
  ASSERT_EQ(pool_->WaitForAllTasks(), sOk);
  EXPECT_EQ(after->runs.load(), 1);
}

TEST_F(ThreadPool2Test, RaisingTheMaximumStartsWorkersForWaitingTasks) {
  Create(Settings(0, 1));
  Gate gate;
  std::vector<objptr_t<Task>> tasks;
  for (int i = 0; i < 4; ++i) {
    tasks.push_back(BlockingTask(gate));
    ASSERT_EQ(pool_->AddTask(tasks.back().get(), nullptr), sOk);
  }
  ASSERT_TRUE(WaitUntil([&] { return tasks[0]->started.load(); }));
  EXPECT_EQ(pool()->ThreadCount(), 1);
  const ThreadPoolSettings higher = Settings(0, 8);
  ASSERT_EQ(static_cast<IThreadPool2Settings*>(pool())->SetSettings(&higher), sOk);
  EXPECT_TRUE(WaitUntil([&] {
    return tasks[0]->started && tasks[1]->started && tasks[2]->started && tasks[3]->started;
  })) << "all four run at the same time";
  EXPECT_EQ(pool()->ThreadCount(), 4) << "no more workers than waiting tasks";
  gate.Open();
  ASSERT_EQ(pool_->WaitForAllTasks(), sOk);
}

TEST_F(ThreadPool2Test, ShutdownRunsQueuedTasksThenRefuses) {
  Create(Settings(0, 2));
  std::atomic<int> runs{0};
  std::vector<objptr_t<Task>> tasks;
  for (int i = 0; i < 20; ++i) {
    tasks.push_back(CountingTask(&runs));
    ASSERT_EQ(pool_->AddTask(tasks.back().get(), nullptr), sOk);
  }
  objptr_t<IShutdown> shutdown;
  ASSERT_EQ(pool_->QueryInterface(iid_of<IShutdown>, shutdown.receive()), sOk);
  ASSERT_EQ(shutdown->Shutdown(), sOk);
  EXPECT_EQ(runs.load(), 20);
  EXPECT_EQ(pool_->AddTask(tasks[0].get(), nullptr), eInvalidState);
  EXPECT_EQ(shutdown->Shutdown(), sOk);
}

TEST_F(ThreadPool2Test, ProviderLimitsAndLifecycle) {
  IThreadProvider* out = reinterpret_cast<IThreadProvider*>(1);
  EXPECT_EQ(manager_->CreateThreadProvider(0x1000001u, false, &out), eInsufficientResources);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(manager_->CreateThreadProvider(1, false, nullptr), eInvalidArgument);
  ASSERT_EQ(manager_->CreateThreadProvider(2, false, provider_.receive_typed()), sOk);
  EXPECT_EQ(provider()->ThreadCount(), 2);
  EXPECT_EQ(provider()->TaskCount(), 0) << "both kept workers run";
  EXPECT_EQ(provider_->Execute(nullptr), eInvalidArgument);

  // Two tasks take the kept workers; a third starts a third worker, which ends once it
  // finds no more work.
  Gate gate;
  std::vector<objptr_t<Task>> tasks;
  for (int i = 0; i < 3; ++i) {
    tasks.push_back(BlockingTask(gate));
    ASSERT_EQ(provider_->Execute(tasks.back().get()), sOk);
  }
  ASSERT_TRUE(WaitUntil([&] { return tasks[0]->started && tasks[1]->started && tasks[2]->started; }));
  EXPECT_EQ(provider()->ThreadCount(), 3);
  gate.Open();
  EXPECT_TRUE(WaitUntil([&] { return provider()->ThreadCount() == 2 && provider()->IdleWorkerCount() == 2; }));

  objptr_t<IShutdown> shutdown;
  ASSERT_EQ(provider_->QueryInterface(iid_of<IShutdown>, shutdown.receive()), sOk);
  ASSERT_EQ(shutdown->Shutdown(), sOk);
  EXPECT_EQ(provider()->ThreadCount(), 0);
  EXPECT_EQ(provider_->Execute(tasks[0].get()), eInvalidState);
}

TEST_F(ThreadPool2Test, PoolKeepsItsManagerAliveAndLetsItGoOnItsOwnThread) {
  ManagerObject* manager = nullptr;
  ASSERT_EQ(CreateObject(&locator_, &manager), sOk);
  ThreadManagerSettings limits{8, 60000};
  ASSERT_EQ(manager->Init(&limits), sOk);
  const ThreadPoolSettings s = Settings(1, 2);
  objptr_t<IThreadPool2> pool;
  ASSERT_EQ(manager->CreateThreadPool(&s, nullptr, pool.receive_typed()), sOk);
  manager->Release();  // the pool's workers keep the manager
  std::atomic<int> runs{0};
  auto task = CountingTask(&runs);
  ASSERT_EQ(pool->AddTask(task.get(), nullptr), sOk);
  ASSERT_EQ(pool->WaitForAllTasks(), sOk);
  // The pool's last worker ends on a manager thread; the manager's last reference must
  // not go there (it would wait for itself), but on this thread.
  pool.reset();
  EXPECT_EQ(runs.load(), 1);
}

TEST_F(ThreadPool2Test, PoolWorkersAreManagerThreads) {
  ManagerObject* small = nullptr;
  ASSERT_EQ(CreateObject(&locator_, &small), sOk);
  ThreadManagerSettings limits{2, 60000};
  ASSERT_EQ(small->Init(&limits), sOk);
  const ThreadPoolSettings s = Settings(2, 4);
  objptr_t<IThreadPool2> pool;
  ASSERT_EQ(small->CreateThreadPool(&s, nullptr, pool.receive_typed()), sOk);
  EXPECT_EQ(small->ThreadCount(), 2) << "each pool worker occupies one manager thread";
  auto task = CountingTask();
  EXPECT_EQ(small->Execute(task.get()), eInsufficientResources) << "the manager's limit covers the pool";
  pool.reset();
  small->Release();
}

}  // namespace
}  // namespace oxa::threadpool
