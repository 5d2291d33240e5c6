// The timer class that makes its own ThreadPool1, over the real thread manager: real time
// and real threads, so only generous bounds.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "oxa/ishutdown.h"
#include "oxa/ithread_manager.h"
#include "oxa/ithread_manager_construct.h"
#include "oxa/itimer.h"
#include "oxa/system/timer_factory.h"
#include "thread_manager.h"
#include "timer_fakes.h"

namespace {

using oxa::objptr_t;

class TimerOwnPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    locator.offerPool = false;
    oxa::Object<oxa::threadpool::ThreadManager, oxa::LocatorObjectFactory>* manager = nullptr;
    ASSERT_EQ(oxa::CreateObject(&locator, &manager), 0);
    threadManager = objptr_t<oxa::IThreadManager>::adopt(manager);
    objptr_t<oxa::IThreadManagerConstruct> construct;
    ASSERT_EQ(threadManager->QueryInterface(oxa::iid_of<oxa::IThreadManagerConstruct>, construct.receive()), 0);
    oxa::ThreadManagerSettings settings{};
    settings.maximumThreads = 100;
    settings.idleTimeout = 1000;
    ASSERT_EQ(construct->Init(&settings), 0);
  }
  void TearDown() override {
    objptr_t<oxa::IShutdown> shutdown;
    if (threadManager && threadManager->QueryInterface(oxa::iid_of<oxa::IShutdown>, shutdown.receive()) == 0)
      shutdown->Shutdown();
    shutdown = nullptr;
    threadManager = nullptr;
  }
  objptr_t<oxa::ITimer> Create(oxa::result_t expected) {
    objptr_t<oxa::IObjectFactory> factory;
    EXPECT_EQ(oxa::services::GetTimerObjectFactory(oxa::kClsidTimerWithOwnThreadPool, factory.receive_typed()), 0);
    objptr_t<oxa::ITimer> timer;
    EXPECT_EQ(factory->CreateInstance(&locator, oxa::iid_of<oxa::ITimer>, timer.receive()), expected);
    return timer;
  }

  timer_test::FakeLocator locator;
  objptr_t<oxa::IThreadManager> threadManager;
};

TEST_F(TimerOwnPoolTest, RunsTasksOnItsOwnPool) {
  locator.services.emplace_back(oxa::iid_of<oxa::IThreadManager>, threadManager.get());
  timer_test::CountingTask once, periodic;
  {
    auto timer = Create(0);
    ASSERT_TRUE(timer);
    ASSERT_EQ(timer->Set(&once, 10), 0);
    ASSERT_EQ(timer->SetPeriodic(&periodic, 5), 0);
    for (int i = 0; i < 1000 && (once.runs < 1 || periodic.runs < 3); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(once.runs.load(), 1);
    EXPECT_GE(periodic.runs.load(), 3);
    EXPECT_GE(timer->CancelAndWait(&periodic), 0);
  }
  EXPECT_TRUE(once.SettlesToOneReference());
  EXPECT_TRUE(periodic.SettlesToOneReference());
}

TEST_F(TimerOwnPoolTest, APoolThatCannotStartFailsTheCreation) {
  // Without a thread manager behind the locator the private pool cannot be initialised.
  auto timer = Create(oxa::eNoInterface);
  EXPECT_FALSE(timer);
  EXPECT_EQ(locator.tracer.Count("failed to init ThreadPool1 instance"), 1);
}

}  // namespace
