// A wall clock that stands where the test puts it (seconds and nanoseconds since 1970) and
// moves only when the test says so; the monotonic clock is the system's.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>

#include "oxa/rtl/clock.h"

namespace oxa::test {

class ManualClock : public datetime::ClockProvider {
 public:
  explicit ManualClock(std::int64_t startSeconds = 1700000000, long startNanoseconds = 0)
      : seconds(startSeconds), nanoseconds(startNanoseconds) {}
  explicit ManualClock(std::timespec now) : ManualClock(now.tv_sec, now.tv_nsec) {}

  bool ReadWallClock(std::timespec& now) noexcept override {
    now.tv_sec = static_cast<std::time_t>(seconds.load());
    now.tv_nsec = nanoseconds.load();
    return true;
  }
  bool ReadMonotonicClock(std::timespec& now) noexcept override {
    return datetime::SystemClockProvider().ReadMonotonicClock(now);
  }

  void Set(std::int64_t s) { seconds = s; }
  void Advance(std::int64_t s) { seconds += s; }
  std::int64_t Seconds() const { return seconds.load(); }

  std::atomic<std::int64_t> seconds;
  std::atomic<long> nanoseconds;
};

}  // namespace oxa::test
