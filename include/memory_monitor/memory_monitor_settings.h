// Periods and delays of the memory monitor, in milliseconds.
#pragma once

#include <cstdint>

namespace memory_monitor {

struct MemoryMonitorSettings {
  static constexpr std::uint32_t kSerId = 0x79461ffcu;

  std::uint32_t samplingPeriod = 0;
  std::uint32_t trimmingDelay = 0;
  std::uint32_t initialTrimmingDelay = 0;
  std::uint32_t idleTrimmingTimeout = 0;
};

}  // namespace memory_monitor
