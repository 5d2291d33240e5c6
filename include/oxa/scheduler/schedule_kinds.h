// The six schedule kinds: how the firing times follow each other.
#pragma once

#include <cstdint>

#include "oxa/scheduler/schedule_base.h"

namespace oxa::scheduler {

class SecondsSchedule : public ScheduleBase {
 public:
  static constexpr std::uint32_t kSerId = 0x874a7faau;
  std::uint32_t periodInSeconds = 0;
};

class DailySchedule : public ScheduleBase {
 public:
  static constexpr std::uint32_t kSerId = 0x8afdef28u;
  std::uint32_t periodInDays = 0;
  // Seconds after midnight.
  std::uint32_t timeOfDay = 0;
};

class WeeklySchedule : public ScheduleBase {
 public:
  static constexpr std::uint32_t kSerId = 0xd6426858u;
  // Bit order of ScheduleConditions::weekDays.
  std::uint8_t weekDays = 0;
  std::uint32_t timeOfDay = 0;
};

class MonthlySchedule : public ScheduleBase {
 public:
  static constexpr std::uint32_t kSerId = 0xa8860baeu;
  // Bit order of ScheduleConditions::monthDays.
  std::uint32_t monthDays = 0;
  std::uint32_t timeOfDay = 0;
};

class ExactTimeSchedule : public ScheduleBase {
 public:
  static constexpr std::uint32_t kSerId = 0x5aaf69c8u;
  // Date-time of the single firing.
  std::int64_t exactTime = 0;
};

class OnStartSchedule : public ScheduleBase {
 public:
  static constexpr std::uint32_t kSerId = 0x6e3fbe91u;
  std::uint32_t delayInSeconds = 0;
};

}  // namespace oxa::scheduler
