// What every schedule has; the schedule kinds derive from it. Polymorphic: a schedule of
// any kind travels in an oxa::anydescrptr_t with its own descriptor.
#pragma once

#include <cstdint>

#include "oxa/scheduler/schedule_conditions.h"

namespace oxa::scheduler {

class ScheduleBase {
 public:
  static constexpr std::uint32_t kSerId = 0xa27cc0f9u;

  ScheduleBase() = default;
  ScheduleBase(const ScheduleBase&) = default;
  ScheduleBase& operator=(const ScheduleBase&) = default;
  virtual ~ScheduleBase() = default;

  // Behaviour bits: 0x1 catch up, 0x2 random postpone, 0x4 disabled, 0x8 delete when done.
  std::uint32_t flags = 0;
  // Runs left; 0 = no limit.
  std::uint32_t executionCount = 0;
  // Milliseconds added to every firing time.
  std::uint32_t postponeTime = 0;
  ScheduleConditions conditions;
  // 0: calendar fields in local time; else UTC.
  std::uint32_t timeType = 0;
};

}  // namespace oxa::scheduler
