// When a schedule fires next, and whether an instant lies inside a schedule's conditions.
//
// Instants are signed 64-bit counts of 100-ns ticks since 1970-01-01 UTC; date-times
// stored in schedules (ticks since 1601, 0 = not set) are converted on use. The
// computation keeps no state and takes no lock; calendar fields are read in local time
// (the process's time zone) for a schedule of time type 0 and in UTC otherwise. Every
// search is bounded (367 days), so no schedule makes it loop for ever.
#pragma once

#include <cstdint>

#include "oxa/rtl/anydescrptr.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/scheduler/schedule_base.h"
#include "oxa/scheduler/schedule_conditions.h"
#include "oxa/scheduler/schedule_kinds.h"

namespace oxa::scheduler {

// The instant of no time, and the test of a valid one (after 1601-01-01 00:00:00 UTC).
inline constexpr std::int64_t kNoTime = -116444736000000001;
constexpr bool IsValidTime(std::int64_t t) noexcept { return t > -116444736000000000; }

inline constexpr std::int64_t kTicksPerSecond = 10000000;
inline constexpr std::int64_t kTicksPerDay = 864000000000;

// Inputs of one computation besides the schedule.
struct FireTimeInput {
  std::int64_t now = 0;
  // The last successful delivery; not valid when the schedule never ran.
  std::int64_t lastDelivery = kNoTime;
  // When the scheduler started.
  std::int64_t startTime = 0;
};

// 0: *next holds the next firing time. 0x8000004c: the schedule will not fire again
// (also for a period of 0, which has no next time). 0x80000067: an on-start schedule has
// fired since the scheduler started. After a failure *next may hold an intermediate
// value. Calendar failures throw datetime::TimeSystemError.
result_t NextFireTime(const SecondsSchedule& schedule, const FireTimeInput& in, std::int64_t* next);
result_t NextFireTime(const DailySchedule& schedule, const FireTimeInput& in, std::int64_t* next);
result_t NextFireTime(const WeeklySchedule& schedule, const FireTimeInput& in, std::int64_t* next);
result_t NextFireTime(const MonthlySchedule& schedule, const FireTimeInput& in, std::int64_t* next);
result_t NextFireTime(const ExactTimeSchedule& schedule, const FireTimeInput& in, std::int64_t* next);
result_t NextFireTime(const OnStartSchedule& schedule, const FireTimeInput& in, std::int64_t* next);

// Dispatches on the holder's serialization id. A plain ScheduleBase (or any id that is
// no kind) has no computation: sFalse, *next untouched.
result_t NextFireTime(const anydescrptr_t& schedule, const FireTimeInput& in, std::int64_t* next);

// time and *adjusted are date-times; the window is read in UTC. 0: allowed, *adjusted =
// time; 1: not allowed, *adjusted = the start of the next allowed window; 0x8000004a: no
// allowed instant follows.
result_t AdjustToConditions(std::int64_t time, const ScheduleConditions& conditions, std::int64_t* adjusted);
// The same with the window read in the calendar of a time type (0 local, else UTC).
result_t AdjustToConditions(std::int64_t time, const ScheduleConditions& conditions, std::uint32_t timeType,
                            std::int64_t* adjusted);

// True when the schedule's period makes sense (a seconds or daily schedule with a period
// of 0 has none); other kinds always do.
bool HasUsablePeriod(const anydescrptr_t& schedule) noexcept;

}  // namespace oxa::scheduler
