// Many producers, many tasks and cancellations against every thread source at once; the
// accounting must balance (every task runs once or is cancelled) and nothing may hang.
// Built to be run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <random>

#include "thread_manager.h"
#include "thread_pool.h"
#include "thread_pool2.h"
#include "threadpool_fixture.h"

namespace oxa::threadpool {
namespace {

using testing::FakeLocator;
using testing::Task;

using ManagerObject = Object<ThreadManager, LocatorObjectFactory>;

constexpr int kProducers = 6;
constexpr int kTasksPerProducer = 400;

TEST(ThreadPoolStressTest, ProducersTasksAndCancellations) {
  FakeLocator locator;
  ManagerObject* manager = nullptr;
  ASSERT_EQ(CreateObject(&locator, &manager), sOk);
  ThreadManagerSettings managerSettings{64, 2};
  ASSERT_EQ(manager->Init(&managerSettings), sOk);
  locator.manager = manager;

  services::ThreadPoolObject* pool1 = nullptr;
  ASSERT_EQ(CreateObject(&locator, &pool1), sOk);
  ThreadPoolParams params;
  params.MinimumThreads = 1;
  params.MaximumThreads = 6;
  params.TasksQueueMaxLen = 0xffffffffu;
  params.MaxIdleTimeout = 1;
  ASSERT_EQ(pool1->Init(&params), sOk);

  const ThreadPoolSettings settings{0, 6, 0xffffffffu, 1, true};
  objptr_t<IThreadPool2> pool2;
  ASSERT_EQ(manager->CreateThreadPool(&settings, nullptr, pool2.receive_typed()), sOk);
  objptr_t<IThreadProvider> provider;
  ASSERT_EQ(manager->CreateThreadProvider(1, true, provider.receive_typed()), sOk);

  std::atomic<int> ran{0};
  std::atomic<int> cancelled{0};
  std::atomic<int> refused{0};
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      std::mt19937 random(static_cast<unsigned>(p));
      for (int i = 0; i < kTasksPerProducer; ++i) {
        auto task = Task::Make([&](std::int32_t) { ran.fetch_add(1); });
        switch (random() % 5) {
          case 0: {
            if (pool1->AddTask(task.get(), static_cast<std::int32_t>(random() % 4)) != sOk) {
              refused.fetch_add(1);
            } else if (random() % 2 && pool1->CancelTask(task.get()) == sOk) {
              cancelled.fetch_add(1);
            }
            break;
          }
          case 1: {
            const result_t r = pool1->AddTaskUnique(task.get(), 0);
            if (r != sOk) refused.fetch_add(1);
            else if (random() % 3 == 0) pool1->WaitForTask(task.get());
            break;
          }
          case 2: {
            objptr_t<IAsyncOperationController> ctl;
            if (pool2->AddTask(task.get(), ctl.receive_typed()) != sOk) {
              refused.fetch_add(1);
            } else if (random() % 2) {
              if (ctl->Cancel() == sOk) cancelled.fetch_add(1);
            } else if (random() % 2) {
              EXPECT_EQ(ctl->Wait(), sOk);
            }
            break;
          }
          case 3:
            if (provider->Execute(task.get()) != sOk) refused.fetch_add(1);
            break;
          default:
            // The manager refuses when all of its threads are busy; that is counted.
            if (manager->Execute(task.get()) != sOk) refused.fetch_add(1);
            break;
        }
      }
    });
  }
  for (auto& t : producers) t.join();

  ASSERT_EQ(pool1->WaitForAllTasks(), sOk);
  ASSERT_EQ(pool2->WaitForAllTasks(), sOk);
  provider.reset();  // its destruction waits for its tasks
  pool2.reset();
  pool1->Release();
  EXPECT_EQ(manager->Shutdown(), sOk);
  EXPECT_EQ(ran.load() + cancelled.load() + refused.load(), kProducers * kTasksPerProducer);
  locator.manager = nullptr;
  manager->Release();
}

TEST(ThreadPoolStressTest, ShutdownRacesWithProducers) {
  for (int round = 0; round < 5; ++round) {
    FakeLocator locator;
    ManagerObject* manager = nullptr;
    ASSERT_EQ(CreateObject(&locator, &manager), sOk);
    ThreadManagerSettings managerSettings{32, 1};
    ASSERT_EQ(manager->Init(&managerSettings), sOk);
    const ThreadPoolSettings settings{1, 4, 0xffffffffu, 1, false};
    objptr_t<IThreadPool2> pool;
    ASSERT_EQ(manager->CreateThreadPool(&settings, nullptr, pool.receive_typed()), sOk);
    objptr_t<IShutdown> shutdown;
    ASSERT_EQ(pool->QueryInterface(iid_of<IShutdown>, shutdown.receive()), sOk);

    std::atomic<int> accepted{0};
    std::atomic<int> ran{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p) {
      producers.emplace_back([&] {
        for (int i = 0; i < 100; ++i) {
          auto task = Task::Make([&](std::int32_t) { ran.fetch_add(1); });
          const result_t r = pool->AddTask(task.get(), nullptr);
          if (r == sOk) accepted.fetch_add(1);
          else EXPECT_EQ(r, eInvalidState);
        }
      });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(shutdown->Shutdown(), sOk);
    for (auto& t : producers) t.join();
    // No accepted task is lost: each one ran although the stop raced with its submission.
    EXPECT_EQ(ran.load(), accepted.load());
    shutdown.reset();
    pool.reset();
    manager->Release();
  }
}

}  // namespace
}  // namespace oxa::threadpool
