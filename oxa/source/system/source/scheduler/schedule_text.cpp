#include "schedule_text.h"

#include <cstdio>
#include <ctime>
#include <ios>

#include "fire_time.h"
#include "oxa/rtl/datetime.h"
#include "oxa/scheduler/schedule_cast.h"
#include "oxa/scheduler/schedule_kinds.h"

namespace oxa::scheduler {
namespace {

void WriteConditions(detail::TraceStream& s, const ScheduleConditions& c, bool local) {
  if (c.duration == 0) {
    s << "<not set>";
    return;
  }
  s << "{from: " << c.from << ", duration: " << c.duration << ", week days: 0x" << std::hex
    << static_cast<unsigned>(c.weekDays) << std::dec << ", month days: 0x" << std::hex << c.monthDays << std::dec
    << ", from date: ";
  WriteDateTime(s, c.scheduleFrom, local);
  s << ", to date: ";
  WriteDateTime(s, c.scheduleTo, local);
  s << "}";
}

void WriteBase(detail::TraceStream& s, const ScheduleBase& b) {
  s << "{flags: 0x" << std::hex << b.flags << std::dec << ", count: " << b.executionCount
    << ", postpone: " << b.postponeTime << ", time type: " << static_cast<std::int32_t>(b.timeType)
    << ", conditions: ";
  WriteConditions(s, b.conditions, b.timeType == 0);
  s << "}";
}

void WriteKind(detail::TraceStream& s, const anydescrptr_t& h) {
  const std::uint32_t serId = h.descriptor() && h.object() ? h.descriptor()->serId : 0;
  switch (serId) {
    case ExactTimeSchedule::kSerId: {
      const auto& k = ScheduleCast<ExactTimeSchedule>(h);
      s << "ExactTimeSchedule" << "{exact time: ";
      WriteDateTime(s, k.exactTime, k.timeType == 0);
      s << " ";
      WriteBase(s, k);
      s << "}";
      return;
    }
    case SecondsSchedule::kSerId: {
      const auto& k = ScheduleCast<SecondsSchedule>(h);
      s << "SecondsSchedule" << "{period: " << k.periodInSeconds << "sec. ";
      WriteBase(s, k);
      s << "}";
      return;
    }
    case OnStartSchedule::kSerId: {
      const auto& k = ScheduleCast<OnStartSchedule>(h);
      s << "OnStartSchedule" << "{delay: " << k.delayInSeconds << "sec. ";
      WriteBase(s, k);
      s << "}";
      return;
    }
    case DailySchedule::kSerId: {
      const auto& k = ScheduleCast<DailySchedule>(h);
      s << "DailySchedule" << "{period: " << k.periodInDays << "days, time: ";
      WriteTimeOfDay(s, k.timeOfDay);
      s << " ";
      WriteBase(s, k);
      s << "}";
      return;
    }
    case WeeklySchedule::kSerId: {
      const auto& k = ScheduleCast<WeeklySchedule>(h);
      s << "WeeklySchedule" << "{week days: 0x" << std::hex << static_cast<unsigned>(k.weekDays) << std::dec
        << "days, time: ";
      WriteTimeOfDay(s, k.timeOfDay);
      s << " ";
      WriteBase(s, k);
      s << "}";
      return;
    }
    case MonthlySchedule::kSerId: {
      const auto& k = ScheduleCast<MonthlySchedule>(h);
      s << "MonthlySchedule" << "{month days: 0x" << std::hex << k.monthDays << std::dec << "days, time: ";
      WriteTimeOfDay(s, k.timeOfDay);
      s << " ";
      WriteBase(s, k);
      s << "}";
      return;
    }
    default:
      s << "<unknown schedule type>";
      // Only a plain schedule can be read as one; an object of another type is not
      // touched.
      if (serId == ScheduleBase::kSerId) {
        WriteBase(s, *static_cast<const ScheduleBase*>(h.object()));
      } else {
        WriteBase(s, ScheduleBase());
      }
  }
}

}  // namespace

void WriteDateTime(detail::TraceStream& s, std::int64_t dateTime, bool local) noexcept {
  if (dateTime == 0) {
    s << "<not set>";
    return;
  }
  try {
    const std::int64_t ticks = datetime::FileTimeToPosixTime(dateTime);
    const std::tm f = local ? datetime::PosixTimeToLocalTime(ticks) : datetime::BreakDownUtcTime(ticks);
    const int ms = static_cast<int>((ticks / 10000) % 1000);
    const char fill = s.fill();
    s.fill('0');
    s << f.tm_mday << "." << detail::setw(2) << f.tm_mon + 1 << "." << f.tm_year + 1900 << " " << detail::setw(2)
      << f.tm_hour << ":" << detail::setw(2) << f.tm_min << ":" << detail::setw(2) << f.tm_sec << "."
      << detail::setw(3) << ms << " ";
    if (!local) s << "GMT";
    s.fill(fill);
  } catch (...) {
    s << "<not valid>";
  }
}

void WriteValidTime(detail::TraceStream& s, std::int64_t ticks) noexcept {
  if (!IsValidTime(ticks)) {
    s << "<not valid>";
    return;
  }
  WriteDateTime(s, ticks + datetime::kEpochDifference, false);
}

void WriteTimeOfDay(detail::TraceStream& s, std::uint32_t seconds) noexcept {
  s << seconds / 3600 << ":" << (seconds / 60) % 60 << ":" << seconds % 60;
}

void WriteInt64(detail::TraceStream& s, std::int64_t value) noexcept { s << static_cast<long long>(value); }

void WriteGuid(detail::TraceStream& s, const guid_t& id) noexcept {
  const std::uint8_t* b = id.data;
  char text[40];
  std::snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0],
                b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  s << text;
}

void WriteSchedule(detail::TraceStream& s, const anydescrptr_t& schedule) noexcept {
  try {
    WriteKind(s, schedule);
  } catch (...) {
    s << "<broken schedule>";
  }
  s << std::dec;
}

}  // namespace oxa::scheduler

namespace oxa::detail {

TraceStream& operator<<(TraceStream& s, const anydescrptr_t& schedule) noexcept {
  scheduler::WriteSchedule(s, schedule);
  return s;
}

TraceStream& operator<<(TraceStream& s, const anydescrptr_t* schedule) noexcept {
  if (schedule)
    scheduler::WriteSchedule(s, *schedule);
  else
    s << "<null>";
  return s;
}

}  // namespace oxa::detail
