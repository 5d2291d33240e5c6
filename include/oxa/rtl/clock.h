// The clock seam: every reading of the wall clock and of the monotonic clock in the
// framework goes through one process-wide clock provider, so that tests can replace
// time. The system provider reads gettimeofday (wall) and clock_gettime(CLOCK_MONOTONIC).
#pragma once

#include <cstdint>
#include <ctime>

namespace oxa {
namespace datetime {

class ClockProvider {
 public:
  // Wall-clock time since 1970-01-01 UTC; false when the clock cannot be read.
  virtual bool ReadWallClock(std::timespec& now) noexcept = 0;
  // A clock that never jumps; its origin is unspecified.
  virtual bool ReadMonotonicClock(std::timespec& now) noexcept = 0;

 protected:
  ~ClockProvider() = default;
};

// The provider in use (the system provider unless replaced).
ClockProvider& GetClockProvider() noexcept;
// Installs provider (null restores the system provider); returns the one it replaced.
// The caller keeps the provider alive while it is installed.
ClockProvider* SetClockProvider(ClockProvider* provider) noexcept;
// The provider that reads the system clocks.
ClockProvider& SystemClockProvider() noexcept;

inline bool ReadWallClock(std::timespec& now) noexcept { return GetClockProvider().ReadWallClock(now); }
inline bool ReadMonotonicClock(std::timespec& now) noexcept {
  return GetClockProvider().ReadMonotonicClock(now);
}
// Monotonic time in milliseconds (0 if the clock cannot be read).
std::uint64_t MonotonicMilliseconds() noexcept;

// Installs a provider for the lifetime of a scope and restores the previous one.
class ScopedClockProvider {
 public:
  explicit ScopedClockProvider(ClockProvider& provider) noexcept : previous_(SetClockProvider(&provider)) {}
  ScopedClockProvider(const ScopedClockProvider&) = delete;
  ScopedClockProvider& operator=(const ScopedClockProvider&) = delete;
  ~ScopedClockProvider() { SetClockProvider(previous_); }

 private:
  ClockProvider* previous_;
};

}  // namespace datetime
}  // namespace oxa
