#include "oxa/remoting/remoting_statistic.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <ctime>

#include "oxa/remoting/statistics_block.h"
#include "oxa/rtl/clock.h"

namespace {

using oxa::remoting::RemotingStatistic;
using oxa::remoting::StatisticsBlock;

constexpr std::uint64_t kSecond = StatisticsBlock::kTicksPerSecond;

// A monotonic clock that stands where the test puts it.
class SteppedClock : public oxa::datetime::ClockProvider {
 public:
  bool ReadWallClock(std::timespec& now) noexcept override {
    return oxa::datetime::SystemClockProvider().ReadWallClock(now);
  }
  bool ReadMonotonicClock(std::timespec& now) noexcept override {
    const std::uint64_t t = ticks.load();
    now.tv_sec = static_cast<std::time_t>(t / kSecond);
    now.tv_nsec = static_cast<long>(t % kSecond);
    return true;
  }
  std::atomic<std::uint64_t> ticks{1000 * kSecond};
};

RemotingStatistic Numbered(std::uint64_t base) {
  return {base + 1, base + 2, base + 3, base + 4, base + 5, base + 6, base + 7, base + 8, base + 9, base + 10};
}

TEST(RemotingStatisticTest, TimeFieldsAreRoundedToTheNearestSecondAndCountsStayAsTheyAre) {
  struct Case {
    std::uint64_t ticks;
    std::uint64_t seconds;
  };
  const Case cases[] = {{0, 0},
                        {kSecond / 2 - 1, 0},
                        {kSecond / 2, 1},
                        {kSecond * 14 / 10, 1},
                        {kSecond * 15 / 10, 2},
                        {kSecond * 3, 3},
                        {0xFFFFFFFFFFFFull, 0xFFFFFFFFFFFFull / kSecond + 1}};
  for (const Case& c : cases) {
    RemotingStatistic ticks{c.ticks, c.ticks, c.ticks, c.ticks, c.ticks, c.ticks, c.ticks, c.ticks, c.ticks, c.ticks};
    const RemotingStatistic s = oxa::remoting::StatisticInSeconds(ticks, kSecond);
    SCOPED_TRACE(c.ticks);
    // The reserved field and the three time fields are converted ...
    EXPECT_EQ(s.reserved, c.seconds);
    EXPECT_EQ(s.queueWaitTime, c.seconds);
    EXPECT_EQ(s.incomingCallsTime, c.seconds);
    EXPECT_EQ(s.outgoingCallsTime, c.seconds);
    // ... the six counts never are.
    EXPECT_EQ(s.requestsQueued, c.ticks);
    EXPECT_EQ(s.requestsDequeued, c.ticks);
    EXPECT_EQ(s.incomingCallsStarted, c.ticks);
    EXPECT_EQ(s.incomingCallsFinished, c.ticks);
    EXPECT_EQ(s.outgoingCallsStarted, c.ticks);
    EXPECT_EQ(s.outgoingCallsFinished, c.ticks);
  }
}

TEST(RemotingStatisticTest, AddingRecordsAddsAllTenFieldsTheReservedOneIncluded) {
  RemotingStatistic total = Numbered(0);
  total += Numbered(100);
  EXPECT_EQ(total, (RemotingStatistic{102, 104, 106, 108, 110, 112, 114, 116, 118, 120}));
  // 64-bit sums.
  RemotingStatistic big{};
  big.outgoingCallsTime = 0xFFFFFFFFull;
  big += big;
  EXPECT_EQ(big.outgoingCallsTime, 0x1FFFFFFFEull);
}

TEST(StatisticsBlockTest, TimedOperationsAndQueuedRequestsCountInTicksAndReadInSeconds) {
  SteppedClock clock;
  oxa::datetime::ScopedClockProvider scoped(clock);
  StatisticsBlock block;
  EXPECT_EQ(block.CreationTime(), 1000 * kSecond);
  EXPECT_EQ(block.TicksPerSecond(), kSecond);
  EXPECT_EQ(block.ReadTicks(), RemotingStatistic{});

  // An incoming call of 1.5 s: counted as started before the work.
  const std::uint64_t start = block.StartTimed(StatisticsBlock::kIncomingCalls);
  EXPECT_EQ(block.ReadTicks().incomingCallsStarted, 1u);
  EXPECT_EQ(block.ReadTicks().incomingCallsFinished, 0u);
  clock.ticks += kSecond * 3 / 2;
  block.FinishTimed(StatisticsBlock::kIncomingCalls, start);

  // Two outgoing calls of 0.7 s each.
  for (int i = 0; i < 2; ++i) {
    const std::uint64_t s = block.StartTimed(StatisticsBlock::kOutgoingCalls);
    clock.ticks += kSecond * 7 / 10;
    block.FinishTimed(StatisticsBlock::kOutgoingCalls, s);
  }

  // Two requests queued; one waits 1.4 s, the other 0.
  const std::uint64_t first = block.CountQueued();
  const std::uint64_t second = block.CountQueued();
  block.CountDequeued(second);
  clock.ticks += kSecond * 14 / 10;
  block.CountDequeued(first);

  RemotingStatistic expectedTicks{};
  expectedTicks.requestsQueued = 2;
  expectedTicks.requestsDequeued = 2;
  expectedTicks.queueWaitTime = kSecond * 14 / 10;
  expectedTicks.incomingCallsStarted = 1;
  expectedTicks.incomingCallsFinished = 1;
  expectedTicks.incomingCallsTime = kSecond * 3 / 2;
  expectedTicks.outgoingCallsStarted = 2;
  expectedTicks.outgoingCallsFinished = 2;
  expectedTicks.outgoingCallsTime = kSecond * 14 / 10;
  EXPECT_EQ(block.ReadTicks(), expectedTicks);

  RemotingStatistic expectedSeconds = expectedTicks;
  expectedSeconds.queueWaitTime = 1;
  expectedSeconds.incomingCallsTime = 2;
  expectedSeconds.outgoingCallsTime = 1;
  EXPECT_EQ(block.Read(), expectedSeconds);
}

TEST(StatisticsBlockTest, AClockThatGoesBackAddsNoTime) {
  SteppedClock clock;
  oxa::datetime::ScopedClockProvider scoped(clock);
  StatisticsBlock block;
  const std::uint64_t start = block.StartTimed(StatisticsBlock::kOutgoingCalls);
  clock.ticks -= kSecond;
  block.FinishTimed(StatisticsBlock::kOutgoingCalls, start);
  EXPECT_EQ(block.ReadTicks().outgoingCallsTime, 0u);
  EXPECT_EQ(block.ReadTicks().outgoingCallsFinished, 1u);
}

}  // namespace
