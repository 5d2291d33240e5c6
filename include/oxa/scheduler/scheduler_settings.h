// Settings of the scheduler service.
#pragma once

#include <cstdint>

namespace oxa::scheduler {

struct SchedulerSettings {
  static constexpr std::uint32_t kSerId = 0xfa494d3au;
  // Due schedules of one pass are delivered concurrently.
  bool asyncConcurrentSchedulesProcessing = false;
};

}  // namespace oxa::scheduler
