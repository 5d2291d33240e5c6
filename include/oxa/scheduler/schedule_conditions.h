// The time window and date range that restrict when a schedule may fire.
#pragma once

#include <cstdint>

namespace oxa::scheduler {

struct ScheduleConditions {
  static constexpr std::uint32_t kSerId = 0xe3e842c7u;

  // Start of the daily window, seconds after midnight.
  std::uint32_t from = 0;
  // Length of the daily window in seconds; 0: no conditions at all.
  std::uint32_t duration = 0;
  // Days of the week (bit 0 Monday ... bit 6 Sunday).
  std::uint8_t weekDays = 0x7f;
  // Days of the month (bit n-1 for day n).
  std::uint32_t monthDays = 0x7fffffff;
  // Date-times (100-ns ticks since 1601); 0: not set.
  std::int64_t scheduleFrom = 0;
  std::int64_t scheduleTo = 0;

  friend bool operator==(const ScheduleConditions&, const ScheduleConditions&) = default;
};

}  // namespace oxa::scheduler
