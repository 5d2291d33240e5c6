#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "oxa/system/pipe_event.h"

namespace {

using oxa::posix::PipeEvent;

TEST(PipeEventTest, AWaitConsumesExactlyOneSignal) {
  PipeEvent event;
  ASSERT_EQ(event.Open(), 0);
  EXPECT_EQ(event.Wait(0), PipeEvent::kTimedOut);

  EXPECT_EQ(event.Signal(), 0);
  EXPECT_EQ(event.Wait(0), PipeEvent::kSignalled);
  EXPECT_EQ(event.Wait(0), PipeEvent::kTimedOut);

  // A second signal before the wait adds nothing.
  EXPECT_EQ(event.Signal(), 0);
  EXPECT_EQ(event.Signal(), 0);
  EXPECT_EQ(event.Wait(10), PipeEvent::kSignalled);
  EXPECT_EQ(event.Wait(10), PipeEvent::kTimedOut);

  // A signal set before an unbounded wait lets it return at once.
  EXPECT_EQ(event.Signal(), 0);
  EXPECT_EQ(event.Wait(), PipeEvent::kSignalled);
}

TEST(PipeEventTest, ASignalFromAnotherThreadWakesAWaiter) {
  PipeEvent event;
  ASSERT_EQ(event.Open(), 0);
  std::atomic<int> result{-1};
  std::thread waiter([&] { result = event.Wait(); });
  std::thread signaller([&] { event.Signal(); });
  signaller.join();
  waiter.join();
  EXPECT_EQ(result.load(), PipeEvent::kSignalled);
}

TEST(PipeEventTest, CloseIsSafeWhenNeverOpenedAndWhenRepeated) {
  PipeEvent never;
  never.Close();
  EXPECT_FALSE(never.IsOpen());
  PipeEvent event;
  ASSERT_EQ(event.Open(), 0);
  EXPECT_TRUE(event.IsOpen());
  event.Close();
  event.Close();
  EXPECT_FALSE(event.IsOpen());
}

void IgnoreSignal(int) {}

TEST(PipeEventTest, ATimedWaitInterruptedBySignalsStillWaitsItsTime) {
  struct sigaction action {};
  action.sa_handler = IgnoreSignal;  // no SA_RESTART: poll fails with EINTR
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

  PipeEvent event;
  ASSERT_EQ(event.Open(), 0);
  std::atomic<bool> done{false};
  pthread_t waiterThread = pthread_self();
  std::atomic<bool> started{false};
  std::chrono::steady_clock::duration waited{};
  std::thread waiter([&] {
    waiterThread = pthread_self();
    started = true;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(event.Wait(300), PipeEvent::kTimedOut);
    waited = std::chrono::steady_clock::now() - start;
    done = true;
  });
  while (!started) std::this_thread::yield();
  while (!done) {
    pthread_kill(waiterThread, SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  waiter.join();
  sigaction(SIGUSR1, &previous, nullptr);
  // Interruptions do not shorten the wait (lower bound only: never flaky).
  EXPECT_GE(waited, std::chrono::milliseconds(290));
}

TEST(PipeEventTest, WorksWithDescriptorsAboveTheSelectLimit) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 1200) GTEST_SKIP() << "descriptor limit too low";
  const rlimit saved = limit;
  if (limit.rlim_cur < 1200) {
    limit.rlim_cur = 1200;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  }
  // Occupy the low descriptors so that the pipe gets numbers above 1024.
  std::vector<int> fillers;
  for (;;) {
    const int fd = open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 0);
    fillers.push_back(fd);
    if (fd >= 1030) break;
  }
  {
    PipeEvent event;
    ASSERT_EQ(event.Open(), 0);
    EXPECT_EQ(event.Wait(1), PipeEvent::kTimedOut);
    event.Signal();
    EXPECT_EQ(event.Wait(1000), PipeEvent::kSignalled);
  }
  for (int fd : fillers) close(fd);
  setrlimit(RLIMIT_NOFILE, &saved);
}

}  // namespace
