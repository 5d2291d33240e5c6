#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "oxa/rtl/object.h"
#include "timer_clock.h"
#include "timer_fakes.h"
#include "timer_schedule.h"

namespace {

using namespace oxa::services::detail;

constexpr std::uint64_t kMs = kTicksPerSecond / 1000;
constexpr std::uint64_t kStart = 1000 * kMs;

// Drives a schedule made at kStart: fires what is due at every millisecond up to
// untilMs and returns the firing times in milliseconds after kStart.
std::vector<std::uint64_t> FiringTimes(TimerSchedule& schedule, std::uint64_t untilMs) {
  std::vector<std::uint64_t> times;
  for (std::uint64_t ms = 0; ms <= untilMs; ++ms) {
    FiredTask fired;
    while (schedule.FireDue(kStart + ms * kMs, fired)) times.push_back(ms);
  }
  return times;
}

class TimerScheduleTest : public ::testing::Test {
 protected:
  void Schedule(timer_test::CountingTask& task, std::uint32_t delayMs, std::uint32_t limitMs, ScheduleKind kind) {
    const ScheduleTimes t = ComputeScheduleTimes(kStart, delayMs, limitMs, kind);
    schedule.Schedule(&task, t.period, t.end, t.due);
  }

  timer_test::CountingAllocator allocator;
  timer_test::CountingTask task;  // outlives the schedule that refers to it
  TimerSchedule schedule{&allocator};
};

TEST_F(TimerScheduleTest, EachKindFiresAtItsTimes) {
  struct Case {
    const char* name;
    std::uint32_t delay;
    std::uint32_t limit;
    ScheduleKind kind;
    std::vector<std::uint64_t> firings;  // within the first 1000 ms
  };
  const Case cases[] = {
      {"once", 100, 0, ScheduleKind::Once, {100}},
      {"once at once", 0, 0, ScheduleKind::Once, {0}},
      {"periodic", 300, 0, ScheduleKind::Forever, {300, 600, 900}},
      {"until 350", 100, 350, ScheduleKind::Until, {100, 200, 300}},
      {"until limit 0", 100, 0, ScheduleKind::Until, {100}},
      {"until a limit one below the period", 100, 99, ScheduleKind::Until, {100}},
      // A limit shorter than the period leaves a negative window: one run, not 49.7 days of them.
      {"until a limit below the period", 100, 50, ScheduleKind::Until, {100}},
      {"until the largest limit", 250, 0xFFFFFFFFu, ScheduleKind::Until, {250, 500, 750, 1000}},
  };
  for (const Case& c : cases) {
    Schedule(task, c.delay, c.limit, c.kind);
    EXPECT_EQ(FiringTimes(schedule, 1000), c.firings) << c.name;
    schedule.Clear();
  }
  EXPECT_EQ(task.refs.load(), 1u);
}

TEST_F(TimerScheduleTest, ARepeatingScheduleWithPeriodZeroRepeatsEveryMillisecond) {
  for (ScheduleKind kind : {ScheduleKind::Forever, ScheduleKind::Until}) {
    Schedule(task, 0, 3, kind);
    const auto firings = FiringTimes(schedule, 5);
    ASSERT_GE(firings.size(), 4u);
    EXPECT_EQ(std::vector<std::uint64_t>(firings.begin(), firings.begin() + 4), (std::vector<std::uint64_t>{0, 1, 2, 3}));
    schedule.Clear();
  }
}

TEST_F(TimerScheduleTest, TheLargestDelayIsAcceptedAndFiresThen) {
  const ScheduleTimes t = ComputeScheduleTimes(kStart, 0xFFFFFFFFu, 0, ScheduleKind::Once);
  EXPECT_EQ(t.due, kStart + 0xFFFFFFFFull * kMs);
  schedule.Schedule(&task, t.period, t.end, t.due);
  FiredTask fired;
  EXPECT_FALSE(schedule.FireDue(t.due - 1, fired));
  EXPECT_TRUE(schedule.FireDue(t.due, fired));
  EXPECT_TRUE(fired.final);
}

TEST_F(TimerScheduleTest, ALateRepeatIsCountedFromWhenItFired) {
  Schedule(task, 100, 0, ScheduleKind::Forever);
  FiredTask fired;
  ASSERT_TRUE(schedule.FireDue(kStart + 250 * kMs, fired));
  EXPECT_FALSE(fired.final);
  EXPECT_EQ(schedule.NextDue(), kStart + 350 * kMs);
}

TEST_F(TimerScheduleTest, SchedulingATaskAgainReplacesItsSchedule) {
  Schedule(task, 100, 0, ScheduleKind::Forever);
  Schedule(task, 500, 0, ScheduleKind::Once);
  EXPECT_EQ(schedule.MapCount(), 1u);
  EXPECT_EQ(schedule.OrderCount(), 1u);
  EXPECT_EQ(task.refs.load(), 2u);  // one reference for the one schedule
  EXPECT_EQ(FiringTimes(schedule, 1000), (std::vector<std::uint64_t>{500}));
  EXPECT_EQ(task.refs.load(), 1u);
}

TEST_F(TimerScheduleTest, TheFinalRunHandsOverTheScheduleReference) {
  Schedule(task, 10, 0, ScheduleKind::Once);
  FiredTask fired;
  ASSERT_TRUE(schedule.FireDue(kStart + 10 * kMs, fired));
  EXPECT_TRUE(fired.final);
  EXPECT_EQ(schedule.MapCount(), 0u);
  EXPECT_EQ(task.refs.load(), 2u);
  fired.reference = nullptr;
  EXPECT_EQ(task.refs.load(), 1u);
}

TEST_F(TimerScheduleTest, TasksDueAtTheSameTickFireInAddressOrder) {
  timer_test::CountingTask tasks[3];
  for (int i : {2, 0, 1}) schedule.Schedule(&tasks[i], 0, kStart, kStart + 5);
  std::vector<oxa::IRunnable*> order;
  FiredTask fired;
  while (schedule.FireDue(kStart + 5, fired)) order.push_back(fired.task);
  EXPECT_EQ(order, (std::vector<oxa::IRunnable*>{&tasks[0], &tasks[1], &tasks[2]}));
}

TEST_F(TimerScheduleTest, RemoveDropsTheScheduleAndItsReference) {
  EXPECT_FALSE(schedule.Remove(&task));
  Schedule(task, 100, 0, ScheduleKind::Forever);
  EXPECT_TRUE(schedule.Remove(&task));
  EXPECT_EQ(task.refs.load(), 1u);
  EXPECT_EQ(schedule.NextDue(), kNoTime);
  EXPECT_TRUE(FiringTimes(schedule, 1000).empty());
}

TEST(TimerWaitTest, AWaitEndsAtOrAfterTheDeadlineAndIsBounded) {
  struct Case {
    std::uint64_t ticks;
    std::uint32_t ms;
  };
  for (const Case& c : {Case{1, 1}, Case{kMs, 2}, Case{kMs * 3 / 2, 2}, Case{999 * kMs, 1000},
                        Case{0xFFFFFFFFull * kMs, 0x3FFFFFFEu}}) {
    EXPECT_EQ(WaitMillisecondsFor(c.ticks), c.ms) << c.ticks;
  }
}

}  // namespace
