#include "timer_clock.h"

#include "oxa/rtl/clock.h"

namespace oxa::services::detail {

std::uint64_t TimerNow() noexcept {
  std::timespec now{};
  if (!datetime::ReadMonotonicClock(now)) return 0;
  return static_cast<std::uint64_t>(now.tv_sec) * kTicksPerSecond + static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace oxa::services::detail
