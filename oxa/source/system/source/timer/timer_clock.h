// The timer's time base: nanosecond ticks of the monotonic clock, read through the
// framework's clock seam so that tests can drive time.
#pragma once

#include <cstdint>

namespace oxa::services::detail {

inline constexpr std::uint64_t kTicksPerSecond = 1000000000u;

// Monotonic ticks now (0 when the clock cannot be read).
std::uint64_t TimerNow() noexcept;

// Ticks of a span of ms milliseconds.
inline std::uint64_t TicksOfMilliseconds(std::uint64_t ms) noexcept { return kTicksPerSecond * ms / 1000u; }

// The time-out of one wait for a deadline that lies ticks ahead: whole milliseconds plus
// one, so that the thread wakes at or after the deadline; one wait never exceeds
// 0x3FFFFFFE ms (the thread then simply looks again).
inline std::uint32_t WaitMillisecondsFor(std::uint64_t ticks) noexcept {
  const double ms = static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond) * 1000.0;
  if (ms < 1073741822.0) return static_cast<std::uint32_t>(ms) + 1u;
  return 0x3FFFFFFEu;
}

}  // namespace oxa::services::detail
