// The system clock provider and the process-wide provider slot.
#include "oxa/rtl/clock.h"

#include <sys/time.h>

#include <atomic>

namespace oxa {
namespace datetime {
namespace {

class SystemClock final : public ClockProvider {
 public:
  bool ReadWallClock(std::timespec& now) noexcept override {
    timeval tv{};
    if (gettimeofday(&tv, nullptr) != 0) return false;
    now.tv_sec = tv.tv_sec;
    now.tv_nsec = static_cast<long>(tv.tv_usec) * 1000;
    return true;
  }
  bool ReadMonotonicClock(std::timespec& now) noexcept override {
    return clock_gettime(CLOCK_MONOTONIC, &now) == 0;
  }
};

SystemClock g_system_clock;
std::atomic<ClockProvider*> g_provider{nullptr};

}  // namespace

ClockProvider& SystemClockProvider() noexcept { return g_system_clock; }

ClockProvider& GetClockProvider() noexcept {
  ClockProvider* p = g_provider.load(std::memory_order_acquire);
  return p ? *p : g_system_clock;
}

ClockProvider* SetClockProvider(ClockProvider* provider) noexcept {
  ClockProvider* previous = g_provider.exchange(provider, std::memory_order_acq_rel);
  return previous ? previous : &g_system_clock;
}

std::uint64_t MonotonicMilliseconds() noexcept {
  std::timespec now{};
  if (!ReadMonotonicClock(now)) return 0;
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace datetime
}  // namespace oxa
