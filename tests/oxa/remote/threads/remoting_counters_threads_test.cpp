// The shared pieces of the remoting objects under concurrent use: numbers stay unique,
// counters stay whole, and a guarded member is released exactly once whatever the users
// do at the same time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "oxa/irunnable.h"
#include "oxa/remoting/guarded_reference.h"
#include "oxa/remoting/sequence_generator.h"
#include "oxa/remoting/statistics_block.h"
#include "oxa/rtl/object.h"
#include "support/run_on_threads.h"

namespace {

using oxa::test::RunOnThreads;

constexpr int kThreads = 4;

TEST(RemotingCountersThreadsTest, ConcurrentSendersNeverShareANumber) {
  using GeneratorObject = oxa::Object<oxa::remoting::SequenceGenerator, oxa::SimpleObjectFactory>;
  GeneratorObject* generator = nullptr;
  ASSERT_EQ(GeneratorObject::Create(nullptr, &generator), oxa::sOk);
  generator->SetCounter(2, 0);
  constexpr int kEach = 2000;
  std::vector<std::vector<std::uint64_t>> taken(kThreads);
  RunOnThreads(kThreads, [&](int t) {
    for (int i = 0; i < kEach; ++i) {
      std::uint64_t n = 0;
      generator->Next(&n);
      taken[t].push_back(n);
    }
  });
  std::vector<std::uint64_t> all;
  for (auto& v : taken) all.insert(all.end(), v.begin(), v.end());
  std::sort(all.begin(), all.end());
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
  for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], 3 + i);
  generator->Release();
}

TEST(RemotingCountersThreadsTest, CountersStayWholeUnderConcurrentUpdates) {
  oxa::remoting::StatisticsBlock block;
  constexpr int kEach = 5000;
  RunOnThreads(kThreads, [&](int) {
    for (int i = 0; i < kEach; ++i) {
      const std::uint64_t start = block.StartTimed(oxa::remoting::StatisticsBlock::kIncomingCalls);
      block.CountDequeued(block.CountQueued());
      block.FinishTimed(oxa::remoting::StatisticsBlock::kIncomingCalls, start);
    }
  });
  const auto s = block.ReadTicks();
  const std::uint64_t total = kThreads * kEach;
  EXPECT_EQ(s.requestsQueued, total);
  EXPECT_EQ(s.requestsDequeued, total);
  EXPECT_EQ(s.incomingCallsStarted, total);
  EXPECT_EQ(s.incomingCallsFinished, total);
}

// An object that records its destruction and fails the test when it is used after it.
class Probe : public oxa::IRunnable {
 public:
  std::uint32_t AddRef() override {
    EXPECT_GT(refs.load(), 0) << "revived";
    return static_cast<std::uint32_t>(++refs);
  }
  std::uint32_t Release() override {
    const int left = --refs;
    EXPECT_GE(left, 0) << "released twice";
    if (left == 0) ++destroyed;
    return static_cast<std::uint32_t>(left);
  }
  oxa::result_t QueryInterface(oxa::iid_t, void** out) override {
    *out = nullptr;
    return oxa::eNoInterface;
  }
  oxa::result_t Run(std::int32_t) override {
    EXPECT_GT(refs.load(), 0) << "used after its release";
    return oxa::sOk;
  }

  std::atomic<int> refs{1};
  std::atomic<int> destroyed{0};
};

TEST(RemotingCountersThreadsTest, UseRacingRemoveGetsALiveObjectOrNoneAndTheMemberIsReleasedOnce) {
  for (int round = 0; round < 300; ++round) {
    Probe probe;
    oxa::remoting::GuardedReference<oxa::IRunnable> member;
    ASSERT_EQ(member.Install(&probe), oxa::sOk);
    probe.Release();  // the member's reference is now the only one
    std::atomic<int> removals{0};
    RunOnThreads(kThreads, [&](int t) {
      if (t == 0) {
        if (member.Remove()) ++removals;
        return;
      }
      for (int i = 0; i < 50; ++i)
        if (auto used = member.Use()) used->Run(0);
    });
    EXPECT_EQ(removals.load(), 1);
    EXPECT_EQ(probe.destroyed.load(), 1);
    EXPECT_EQ(probe.refs.load(), 0);
  }
}

}  // namespace
