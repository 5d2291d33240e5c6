// A schedule as the scheduler keeps it: its receiver, id and schedule of any kind, and
// the entry around it with its delivery times.
#pragma once

#include <cstdint>

#include "oxa/rtl/anydescrptr.h"

namespace oxa::scheduler {

struct ScheduleDescriptor {
  static constexpr std::uint32_t kSerId = 0x141c3d6cu;

  // The receiver's GUID.
  std::uint8_t scheduleReceiverId[16] = {};
  std::int32_t scheduleId = 0;
  // A ScheduleBase of any kind, with its own descriptor.
  anydescrptr_t schedule;
  // Not described (never stored or sent): filled by GetSchedules with the effective fire
  // time as a date-time, all ones when the schedule has none.
  std::uint64_t nextFireTime = 0;
};

struct ScheduleEntry {
  static constexpr std::uint32_t kSerId = 0xd5974e38u;
  // The framework's date-time of a time that is not set, as 1970-based ticks.
  static constexpr std::int64_t kTimeNotSet = -116444736000000001;

  ScheduleDescriptor schedule;
  // Not described; belong to the scheduler.
  std::int64_t nextFireTime = kTimeNotSet;
  std::int64_t lastFireTime = kTimeNotSet;
  std::int64_t lastDeliveryTime = kTimeNotSet;
  std::int64_t lastDeliveryTimeForStorage = 0;
  bool delivered = false;
  bool isDisabled = false;
};

}  // namespace oxa::scheduler
