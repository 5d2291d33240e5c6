// The counting form of the remoting statistics: the ten counters of RemotingStatistic
// with the time fields in ticks of the monotonic clock, guarded by a spin lock that is
// held for a few field updates only. Ticks are converted to seconds only when the
// counters are read.
#pragma once

#include <cstdint>
#include <ctime>

#include "oxa/remoting/remoting_statistic.h"
#include "oxa/rtl/clock.h"
#include "oxa/system/sync/spin_lock.h"

namespace oxa::remoting {

class StatisticsBlock {
 public:
  // The counters of one timed kind of operation.
  struct TimedCounters {
    std::uint64_t RemotingStatistic::*started;
    std::uint64_t RemotingStatistic::*finished;
    std::uint64_t RemotingStatistic::*time;
  };
  static constexpr TimedCounters kIncomingCalls{&RemotingStatistic::incomingCallsStarted,
                                                &RemotingStatistic::incomingCallsFinished,
                                                &RemotingStatistic::incomingCallsTime};
  static constexpr TimedCounters kOutgoingCalls{&RemotingStatistic::outgoingCallsStarted,
                                                &RemotingStatistic::outgoingCallsFinished,
                                                &RemotingStatistic::outgoingCallsTime};

  // The monotonic clock is a nanosecond clock.
  static constexpr std::uint64_t kTicksPerSecond = 1000000000u;

  // Reads the clock as the creation time; every counter 0.
  StatisticsBlock() noexcept : m_creationTime(Now()) {}
  StatisticsBlock(const StatisticsBlock&) = delete;
  StatisticsBlock& operator=(const StatisticsBlock&) = delete;

  // The monotonic clock in ticks (0 when it cannot be read).
  static std::uint64_t Now() noexcept {
    std::timespec now{};
    if (!datetime::ReadMonotonicClock(now)) return 0;
    return static_cast<std::uint64_t>(now.tv_sec) * kTicksPerSecond + static_cast<std::uint64_t>(now.tv_nsec);
  }

  std::uint64_t CreationTime() const noexcept { return m_creationTime; }
  std::uint64_t TicksPerSecond() const noexcept { return kTicksPerSecond; }

  // A timed operation begins: counts it as started and returns the time to hand to
  // FinishTimed.
  std::uint64_t StartTimed(const TimedCounters& counters) noexcept {
    const std::uint64_t start = Now();
    sync::SpinLockGuard guard(m_lock);
    m_counters.*counters.started += 1;
    return start;
  }
  // The operation begun at start has ended, whatever its result.
  void FinishTimed(const TimedCounters& counters, std::uint64_t start) noexcept {
    const std::uint64_t elapsed = Elapsed(start);
    sync::SpinLockGuard guard(m_lock);
    m_counters.*counters.finished += 1;
    m_counters.*counters.time += elapsed;
  }

  // A request was put into the incoming queue: returns the time it was queued.
  std::uint64_t CountQueued() noexcept {
    const std::uint64_t now = Now();
    sync::SpinLockGuard guard(m_lock);
    m_counters.requestsQueued += 1;
    return now;
  }
  // A request queued at queuedAt was taken from the queue (run or dropped).
  void CountDequeued(std::uint64_t queuedAt) noexcept {
    const std::uint64_t waited = Elapsed(queuedAt);
    sync::SpinLockGuard guard(m_lock);
    m_counters.requestsDequeued += 1;
    m_counters.queueWaitTime += waited;
  }

  // A copy of the counters, time fields in ticks.
  RemotingStatistic ReadTicks() noexcept {
    sync::SpinLockGuard guard(m_lock);
    return m_counters;
  }
  // A copy of the counters, time fields converted to seconds.
  RemotingStatistic Read() noexcept { return StatisticInSeconds(ReadTicks(), kTicksPerSecond); }

 private:
  static std::uint64_t Elapsed(std::uint64_t since) noexcept {
    const std::uint64_t now = Now();
    return now > since ? now - since : 0;
  }

  std::uint64_t m_creationTime;
  RemotingStatistic m_counters;
  sync::SpinLock m_lock;
};

}  // namespace oxa::remoting
