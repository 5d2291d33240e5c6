// The statistics record of a remoting connection, transport connection or server.
#pragma once

#include <cstdint>

namespace oxa::remoting {

// Ten counters in this order. The first field and the three time fields (queueWaitTime,
// incomingCallsTime, outgoingCallsTime) are counted in clock ticks and reported in
// seconds; the other six are plain counts.
struct RemotingStatistic {
  // Never counted by connections and transport connections; a server reports its age in
  // seconds here.
  std::uint64_t reserved = 0;
  // Incoming requests put into the incoming queue.
  std::uint64_t requestsQueued = 0;
  // Incoming requests taken from the queue, whether run or dropped.
  std::uint64_t requestsDequeued = 0;
  // Total time those requests waited in the queue.
  std::uint64_t queueWaitTime = 0;
  // Call requests whose dispatch began, and ended, and the total time of their dispatch.
  std::uint64_t incomingCallsStarted = 0;
  std::uint64_t incomingCallsFinished = 0;
  std::uint64_t incomingCallsTime = 0;
  // Synchronous requests whose exchange began, and ended (successful or not), and the
  // total time of those exchanges.
  std::uint64_t outgoingCallsStarted = 0;
  std::uint64_t outgoingCallsFinished = 0;
  std::uint64_t outgoingCallsTime = 0;

  friend bool operator==(const RemotingStatistic&, const RemotingStatistic&) = default;
};

// Adds every field of other, the reserved one included (64-bit sums).
inline RemotingStatistic& operator+=(RemotingStatistic& total, const RemotingStatistic& other) noexcept {
  total.reserved += other.reserved;
  total.requestsQueued += other.requestsQueued;
  total.requestsDequeued += other.requestsDequeued;
  total.queueWaitTime += other.queueWaitTime;
  total.incomingCallsStarted += other.incomingCallsStarted;
  total.incomingCallsFinished += other.incomingCallsFinished;
  total.incomingCallsTime += other.incomingCallsTime;
  total.outgoingCallsStarted += other.outgoingCallsStarted;
  total.outgoingCallsFinished += other.outgoingCallsFinished;
  total.outgoingCallsTime += other.outgoingCallsTime;
  return total;
}

// Ticks to whole seconds, rounded to the nearest. A rate of 0 gives 0.
inline std::uint64_t TicksToSeconds(std::uint64_t ticks, std::uint64_t ticksPerSecond) noexcept {
  if (ticksPerSecond == 0) return 0;
  return (ticks + ticksPerSecond / 2) / ticksPerSecond;
}

// The record with its four time fields converted from ticks to seconds; the counts are
// copied unchanged.
inline RemotingStatistic StatisticInSeconds(const RemotingStatistic& ticks, std::uint64_t ticksPerSecond) noexcept {
  RemotingStatistic s = ticks;
  s.reserved = TicksToSeconds(ticks.reserved, ticksPerSecond);
  s.queueWaitTime = TicksToSeconds(ticks.queueWaitTime, ticksPerSecond);
  s.incomingCallsTime = TicksToSeconds(ticks.incomingCallsTime, ticksPerSecond);
  s.outgoingCallsTime = TicksToSeconds(ticks.outgoingCallsTime, ticksPerSecond);
  return s;
}

}  // namespace oxa::remoting
