#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <memory>

#include "oxa/rtl/result_codes.h"
#include "oxa/system/event.h"
#include "oxa/system/thread.h"
#include "oxa/system/thread_runnable.h"
#include "support/gate.h"

namespace oxa {
namespace {

using detail::Thread;
using detail::ThreadRunnableFn1;

// What one run saw: the thread it ran on and the argument's reference count at the time.
struct Probe {
  std::atomic<int> runs{0};
  std::atomic<long> argumentUses{0};
  pthread_t thread{};
  test::Gate proceed;
};

unsigned int RecordRun(std::shared_ptr<Probe> probe) {
  probe->thread = pthread_self();
  probe->argumentUses = probe.use_count();
  probe->proceed.Pass();
  ++probe->runs;
  return 7;
}

using ProbeRunnable = ThreadRunnableFn1<unsigned int (*)(std::shared_ptr<Probe>), std::shared_ptr<Probe>>;

// The runnable keeps its argument until it is released, and hands the function a copy.
TEST(ThreadRunnableFn1Test, RunCallsTheFunctionWithACopyOfTheBoundArgument) {
  auto probe = std::make_shared<Probe>();
  probe->proceed.Open();
  ProbeRunnable* runnable = ProbeRunnable::Create(&RecordRun, probe);
  ASSERT_NE(runnable, nullptr);
  EXPECT_EQ(probe.use_count(), 2);
  EXPECT_EQ(runnable->Run(), 7u);
  EXPECT_EQ(probe->argumentUses.load(), 3);  // the test's, the runnable's and the copy
  EXPECT_EQ(probe.use_count(), 2);
  runnable->Release();
  EXPECT_EQ(probe.use_count(), 1);
}

// Release waits for the thread: after it the run is over and the runnable is gone.
TEST(ThreadTest, ReleaseJoinsTheThread) {
  auto probe = std::make_shared<Probe>();
  Thread thread;
  EXPECT_FALSE(thread.Started());
  ASSERT_EQ(thread.Start(ProbeRunnable::Create(&RecordRun, probe)), sOk);
  EXPECT_TRUE(thread.Started());
  probe->proceed.Open();
  thread.Release();
  EXPECT_FALSE(thread.Started());
  EXPECT_EQ(probe->runs.load(), 1);
  EXPECT_FALSE(pthread_equal(probe->thread, pthread_self()));
  EXPECT_EQ(probe.use_count(), 1);
  // A second Release, and the destructor, find nothing to do.
  thread.Release();
}

TEST(ThreadTest, AStartedThreadRefusesASecondStartAndReleasesItsRunnable) {
  auto first = std::make_shared<Probe>();
  auto second = std::make_shared<Probe>();
  second->proceed.Open();
  Thread thread;
  ASSERT_EQ(thread.Start(ProbeRunnable::Create(&RecordRun, first)), sOk);
  EXPECT_EQ(thread.Start(ProbeRunnable::Create(&RecordRun, second)), eInvalidState);
  EXPECT_EQ(second.use_count(), 1);
  EXPECT_EQ(second->runs.load(), 0);
  first->proceed.Open();
  thread.Release();
  EXPECT_EQ(first->runs.load(), 1);
}

TEST(ThreadTest, ANullRunnableIsTheOutOfMemoryOfItsCreate) {
  Thread thread;
  EXPECT_EQ(thread.Start(nullptr), eOutOfMemory);
  EXPECT_FALSE(thread.Started());
}

TEST(ThreadTest, TheDestructorJoins) {
  auto probe = std::make_shared<Probe>();
  {
    Thread thread;
    ASSERT_EQ(thread.Start(ProbeRunnable::Create(&RecordRun, probe)), sOk);
    probe->proceed.Open();
  }
  EXPECT_EQ(probe->runs.load(), 1);
  EXPECT_EQ(probe.use_count(), 1);
}

// An object that owns its worker thread, which in turn keeps the object alive: when the
// owner's last holder lets go first, the object goes on the worker thread itself, whose
// Release cannot join and detaches instead.
struct SelfOwned {
  Thread thread;
  test::Gate proceed;
  detail::Event* destroyed = nullptr;
  pthread_t* destroyedOn = nullptr;
  ~SelfOwned() {
    thread.Release();
    *destroyedOn = pthread_self();
    destroyed->Set();
  }
};

unsigned int WaitThenLetGo(std::shared_ptr<SelfOwned> self) {
  self->proceed.Pass();
  return 0;
}

TEST(ThreadTest, AnOwnerDroppedOnItsOwnThreadDetachesIt) {
  detail::Event destroyed;
  ASSERT_EQ(destroyed.Create(false), sOk);
  pthread_t destroyedOn = pthread_self();
  auto owner = std::make_shared<SelfOwned>();
  owner->destroyed = &destroyed;
  owner->destroyedOn = &destroyedOn;
  using Runnable = ThreadRunnableFn1<unsigned int (*)(std::shared_ptr<SelfOwned>), std::shared_ptr<SelfOwned>>;
  ASSERT_EQ(owner->thread.Start(Runnable::Create(&WaitThenLetGo, owner)), sOk);
  SelfOwned* raw = owner.get();
  owner.reset();
  raw->proceed.Open();
  ASSERT_EQ(destroyed.Wait(), sOk);
  EXPECT_FALSE(pthread_equal(destroyedOn, pthread_self()));
}

}  // namespace
}  // namespace oxa
