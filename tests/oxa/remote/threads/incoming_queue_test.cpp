// The three kinds of incoming queue over real thread pools: which kind a request for
// threads and a shared pool gives, where the work runs, the limits, and closing.
#include "incoming_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "oxa/ithread_pool_factory.h"
#include "oxa/rtl/module_counter.h"
#include "remote_thread_fixture.h"

namespace oxa::remoting {
namespace {

using testing::BlockingTask;
using testing::CountingTask;
using testing::Gate;
using testing::Task;
using testing::WaitUntil;

enum class Kind { kDirect, kOwnPool, kShared };

class IncomingQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { baseline = detail::ModuleObjectCount(); }
  void TearDown() override {
    delete queue;
    shared = nullptr;
    // Every pool is gone, one given up off its own thread included, before the services.
    EXPECT_TRUE(WaitUntil([&] { return detail::ModuleObjectCount() == baseline; }));
  }

  void Make(Kind kind, std::uint32_t threads = 4, std::uint32_t length = 100) {
    if (kind == Kind::kShared) shared = services.MakePool(4);
    if (kind == Kind::kDirect) threads = 1;
    ASSERT_EQ(CreateIncomingQueue(&services.locator, shared.get(), threads, length, &queue), sOk);
    ASSERT_NE(queue, nullptr);
  }

  // Pushes a request that the gate holds, then waits until `expected` requests run: each
  // push waits until the pool has taken the requests before it (a worker being started
  // counts against the pool's limit too).
  void PushHeld(Gate& gate, std::atomic<int>& running, std::atomic<int>* finished,
                std::vector<objptr_t<Task>>& tasks, int expected) {
    tasks.push_back(Task::Make([&gate, &running, finished](std::int32_t) {
      ++running;
      gate.Pass();
      if (finished) ++*finished;
    }));
    ASSERT_EQ(queue->Push(tasks.back().get()), sOk);
    ASSERT_TRUE(WaitUntil([&] { return running.load() == expected; }));
  }

  testing::ThreadServices services;
  std::int32_t baseline = 0;
  objptr_t<IThreadPool2> shared;
  IIncomingQueue* queue = nullptr;
};

// Which queue a request gives: the direct queue runs on the pushing thread, the others on
// pool threads; only the queue with a pool of its own has limits.
TEST_F(IncomingQueueTest, ThreadsAndASharedPoolChooseTheKind) {
  struct Case {
    std::uint32_t threads;
    bool withShared;
    bool onPushingThread;
    bool hasLimits;
  };
  const Case cases[] = {{0, false, true, false}, {1, false, true, false}, {2, false, false, true},
                        {8, false, false, true}, {0, true, false, false}, {1, true, false, false},
                        {8, true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.threads << (c.withShared ? " shared" : ""));
    objptr_t<IThreadPool2> pool = c.withShared ? services.MakePool(2) : nullptr;
    IIncomingQueue* q = nullptr;
    ASSERT_EQ(CreateIncomingQueue(&services.locator, pool.get(), c.threads, 50, &q), sOk);
    std::atomic<bool> onPusher{false};
    const auto pusher = std::this_thread::get_id();
    auto task = Task::Make([&](std::int32_t context) {
      EXPECT_EQ(context == 0, true);
      onPusher = std::this_thread::get_id() == pusher;
    });
    ASSERT_EQ(q->Push(task.get()), sOk);
    ASSERT_TRUE(WaitUntil([&] { return task->runs.load() == 1; }));
    EXPECT_EQ(onPusher.load(), c.onPushingThread);
    QueueLimits limits;
    if (c.hasLimits) {
      ASSERT_EQ(q->GetLimits(limits), sOk);
      EXPECT_EQ(limits, (QueueLimits{c.threads, 50}));
    } else {
      EXPECT_EQ(q->GetLimits(limits), eNotSupported);
      EXPECT_EQ(q->SetLimits(QueueLimits{4, 4}), eNotSupported);
    }
    q->Close();
    delete q;
  }
}

TEST_F(IncomingQueueTest, APushAfterCloseIsRefusedOnEveryKind) {
  for (Kind kind : {Kind::kDirect, Kind::kOwnPool, Kind::kShared}) {
    Make(kind);
    std::atomic<int> runs{0};
    auto task = CountingTask(&runs);
    EXPECT_EQ(queue->Close(), sOk);
    EXPECT_EQ(queue->Push(task.get()), eInvalidState);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(runs.load(), 0);
    delete queue;
    queue = nullptr;
    // The queue kept no reference of the refused task.
    EXPECT_EQ(task->AddRef(), 2u);
    task->Release();
  }
}

// The queue's own pool runs at most maxProcessorThreads requests at once and holds at
// most maxRequestQueueLength more; beyond that the pool's refusal is the push's result.
TEST_F(IncomingQueueTest, AnOwnPoolKeepsItsThreadAndQueueLimits) {
  Make(Kind::kOwnPool, 2, 1);
  Gate gate;
  std::atomic<int> running{0};
  std::atomic<int> finished{0};
  std::vector<objptr_t<Task>> tasks;
  for (int i = 0; i < 3; ++i) PushHeld(gate, running, &finished, tasks, std::min(i + 1, 2));
  auto refused = CountingTask();
  EXPECT_EQ(queue->Push(refused.get()), eInsufficientResources);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(running.load(), 2);

  // Close waits until the requests already queued have run.
  gate.Open();
  EXPECT_EQ(queue->Close(), sOk);
  EXPECT_EQ(finished.load(), 3);
  EXPECT_EQ(refused->runs.load(), 0);
  QueueLimits limits;
  EXPECT_EQ(queue->GetLimits(limits), eInvalidState);
  EXPECT_EQ(queue->Drain(), eInvalidState);
}

TEST_F(IncomingQueueTest, NewLimitsApplyToTheLivePoolAndARefusalKeepsTheOld) {
  Make(Kind::kOwnPool, 2, 1);
  ASSERT_EQ(queue->SetLimits(QueueLimits{3, 0}), sOk);
  QueueLimits limits;
  ASSERT_EQ(queue->GetLimits(limits), sOk);
  EXPECT_EQ(limits, (QueueLimits{3, 0}));

  // Three threads now, and no room to wait.
  Gate gate;
  std::atomic<int> running{0};
  std::vector<objptr_t<Task>> tasks;
  for (int i = 0; i < 3; ++i) PushHeld(gate, running, nullptr, tasks, i + 1);
  auto refused = CountingTask();
  EXPECT_EQ(queue->Push(refused.get()), eInsufficientResources);
  gate.Open();
  EXPECT_EQ(queue->Drain(), sOk);

  // A pool cannot run without threads: refused, the limits stay.
  EXPECT_EQ(queue->SetLimits(QueueLimits{0, 5}), eInvalidArgument);
  ASSERT_EQ(queue->GetLimits(limits), sOk);
  EXPECT_EQ(limits, (QueueLimits{3, 0}));
}

// Close on a shared pool cancels what this queue put there and is still queued, without
// waiting for what runs; the cancelled requests never run and are let go.
TEST_F(IncomingQueueTest, ClosingASharedQueueCancelsItsQueuedRequestsOnly) {
  shared = services.MakePool(1);
  ASSERT_EQ(CreateIncomingQueue(&services.locator, shared.get(), 0, 0, &queue), sOk);
  Gate gate;
  auto blocker = BlockingTask(gate);
  ASSERT_EQ(queue->Push(blocker.get()), sOk);
  ASSERT_TRUE(WaitUntil([&] { return blocker->started.load(); }));
  std::vector<objptr_t<Task>> queued;
  for (int i = 0; i < 5; ++i) {
    queued.push_back(CountingTask());
    ASSERT_EQ(queue->Push(queued.back().get()), sOk);
  }
  // Another queue's request on the same pool is not this queue's to cancel.
  IIncomingQueue* other = nullptr;
  ASSERT_EQ(CreateIncomingQueue(&services.locator, shared.get(), 0, 0, &other), sOk);
  auto foreign = CountingTask();
  ASSERT_EQ(other->Push(foreign.get()), sOk);

  EXPECT_EQ(queue->Close(), sOk);  // returns while the blocker still runs
  EXPECT_EQ(blocker->runs.load(), 0);
  for (auto& task : queued) {
    // Each cancelled wrapper let its request go: the test's is the only reference left.
    EXPECT_EQ(task->AddRef(), 2u);
    task->Release();
  }
  gate.Open();
  EXPECT_EQ(shared->WaitForAllTasks(), sOk);
  EXPECT_EQ(blocker->runs.load(), 1);
  EXPECT_EQ(foreign->runs.load(), 1);
  for (auto& task : queued) EXPECT_EQ(task->runs.load(), 0);
  other->Close();
  delete other;
}

// A request that deletes its own queue while it runs on the shared pool (its connection
// goes with its last reference): the wrapper still leaves the list afterwards.
TEST_F(IncomingQueueTest, ASharedQueueDeletedByItsOwnRunningRequestIsSafe) {
  shared = services.MakePool(2);
  ASSERT_EQ(CreateIncomingQueue(&services.locator, shared.get(), 0, 0, &queue), sOk);
  Gate gate;
  auto blocker = BlockingTask(gate);
  ASSERT_EQ(queue->Push(blocker.get()), sOk);
  auto deleter = Task::Make([this](std::int32_t) {
    queue->Close();
    delete std::exchange(queue, nullptr);
  });
  ASSERT_EQ(queue->Push(deleter.get()), sOk);
  ASSERT_TRUE(WaitUntil([&] { return deleter->runs.load() == 1; }));
  gate.Open();
  EXPECT_EQ(shared->WaitForAllTasks(), sOk);
  EXPECT_EQ(blocker->runs.load(), 1);
}

// A queue with a pool of its own, closed and deleted by one of its own requests: Close
// cannot wait for the request that calls it, and the pool is given up off its own thread.
TEST_F(IncomingQueueTest, AnOwnPoolQueueClosedAndDeletedByItsOwnRequestDoesNotWaitForItself) {
  Make(Kind::kOwnPool, 2, 10);
  std::atomic<result_t> closed{sFalse};
  auto closer = Task::Make([this, &closed](std::int32_t) {
    closed = queue->Close();
    delete std::exchange(queue, nullptr);
  });
  ASSERT_EQ(queue->Push(closer.get()), sOk);
  ASSERT_TRUE(WaitUntil([&] { return closer->runs.load() == 1; }));
  EXPECT_EQ(closed.load(), sOk);
  // The pool lets the task go once it has ended.
  ASSERT_TRUE(WaitUntil([&] {
    closer->AddRef();
    return closer->Release() == 1;
  }));
}

// The slot: a new queue replaces and deletes the one it held; a failure leaves it.
class RecordingQueue final : public IIncomingQueue {
 public:
  explicit RecordingQueue(bool* deleted) : m_deleted(deleted) {}
  ~RecordingQueue() override { *m_deleted = true; }
  result_t Push(IRunnable*) override { return sOk; }
  result_t Close() override { return sOk; }
  result_t Drain() override { return sOk; }
  result_t GetLimits(QueueLimits&) override { return eNotSupported; }
  result_t SetLimits(const QueueLimits&) override { return eNotSupported; }

 private:
  bool* m_deleted;
};

TEST_F(IncomingQueueTest, ANewQueueReplacesTheOneInTheSlotAndAFailureLeavesIt) {
  bool deleted = false;
  IIncomingQueue* slot = new RecordingQueue(&deleted);
  ASSERT_EQ(CreateIncomingQueue(&services.locator, nullptr, 1, 0, &slot), sOk);
  EXPECT_TRUE(deleted);
  delete slot;

  // Without a thread-pool factory a queue with a pool of its own cannot be made.
  deleted = false;
  slot = new RecordingQueue(&deleted);
  IIncomingQueue* const before = slot;
  threadpool::testing::FakeLocator bare;
  EXPECT_EQ(CreateIncomingQueue(&bare, nullptr, 2, 0, &slot), eNoInterface);
  EXPECT_EQ(slot, before);
  EXPECT_FALSE(deleted);
  // The pool refuses settings it cannot run with (no threads is a direct queue, so ask for
  // more threads than a pool may have).
  EXPECT_EQ(CreateIncomingQueue(&services.locator, nullptr, 0x2000000u, 0, &slot), eInvalidArgument);
  EXPECT_EQ(slot, before);
  delete slot;
  EXPECT_TRUE(deleted);
}

}  // namespace
}  // namespace oxa::remoting
