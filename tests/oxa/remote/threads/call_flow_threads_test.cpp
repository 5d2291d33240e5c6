// The call flow is per thread: threads serving calls of the same transport connection at
// the same time each find their own, and acquiring and releasing the process's manager
// from many threads leaves one manager while any holder remains.
#include "call_flow_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace oxa::remoting {
namespace {

const int kTransport = 1;

TEST(CallFlowThreadsTest, EachThreadFindsTheCallItServes) {
  CallFlowManager* manager = AcquireCallFlowManager();
  std::atomic<int> wrong{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (std::uint64_t i = 0; i < 2000; ++i) {
        const std::uint64_t outer = 1000000 * (t + 1) + i;
        CallFlowScope scope(manager, outer, &kTransport);
        std::uint64_t found = 0;
        if (!manager->FindCall(&kTransport, &found) || found != outer) ++wrong;
        {
          CallFlowScope nested(manager, outer + 500000, &kTransport);
          if (!manager->FindCall(&kTransport, &found) || found != outer + 500000) ++wrong;
        }
        if (!manager->FindCall(&kTransport, &found) || found != outer) ++wrong;
      }
      std::uint64_t found = 0;
      if (manager->FindCall(&kTransport, &found)) ++wrong;
    });
  }
  go = true;
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  ReleaseCallFlowManager();
}

TEST(CallFlowThreadsTest, ConcurrentHoldersShareTheManagerWhileOneRemains) {
  CallFlowManager* held = AcquireCallFlowManager();
  std::atomic<int> other{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        if (AcquireCallFlowManager() != held) ++other;
        ReleaseCallFlowManager();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(other.load(), 0);
  ReleaseCallFlowManager();

  // Without a standing holder, managers come and go while threads race; each acquire
  // gets a usable one.
  threads.clear();
  std::atomic<int> broken{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 300; ++i) {
        CallFlowManager* m = AcquireCallFlowManager();
        {
          CallFlowScope scope(m, 5, &kTransport);
          std::uint64_t found = 0;
          if (!m->FindCall(&kTransport, &found) || found != 5) ++broken;
        }
        ReleaseCallFlowManager();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(broken.load(), 0);
}

}  // namespace
}  // namespace oxa::remoting
