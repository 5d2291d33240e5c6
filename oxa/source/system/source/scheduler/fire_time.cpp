#include "fire_time.h"

#include <algorithm>
#include <ctime>

#include "oxa/rtl/datetime.h"
#include "oxa/scheduler/schedule_cast.h"

namespace oxa::scheduler {
namespace {

constexpr std::int64_t kSearchDays = 367;
constexpr std::int64_t kHorizon = kSearchDays * kTicksPerDay;
constexpr std::uint32_t kAllMonthDays = 0x7fffffffu;
constexpr std::uint8_t kAllWeekDays = 0x7f;

// Calendar breakdown and composition in local time or in UTC.
class Calendar {
 public:
  explicit Calendar(std::uint32_t timeType) noexcept : m_utc(timeType != 0) {}

  std::tm BreakDown(std::int64_t t) const {
    return m_utc ? datetime::BreakDownUtcTime(t) : datetime::PosixTimeToLocalTime(t);
  }
  // The system decides on daylight saving; out-of-range fields carry over.
  std::int64_t Compose(std::tm fields) const {
    fields.tm_isdst = -1;
    return m_utc ? datetime::MakeUtcTime(fields) : datetime::MakeLocalTime(fields);
  }
  // A day of a breakdown at a time of day given in seconds.
  std::int64_t ComposeAt(const std::tm& day, std::uint32_t seconds) const {
    std::tm f{};
    f.tm_year = day.tm_year;
    f.tm_mon = day.tm_mon;
    f.tm_mday = day.tm_mday;
    f.tm_hour = static_cast<int>(seconds / 3600);
    f.tm_min = static_cast<int>((seconds / 60) % 60);
    f.tm_sec = static_cast<int>(seconds % 60);
    return Compose(f);
  }
  std::int64_t DayStart(std::int64_t t) const { return ComposeAt(BreakDown(t), 0); }

 private:
  bool m_utc;
};

std::uint32_t SecondsOfDay(const std::tm& f) noexcept {
  return static_cast<std::uint32_t>(f.tm_hour) * 3600u + static_cast<std::uint32_t>(f.tm_min) * 60u +
         static_cast<std::uint32_t>(f.tm_sec);
}
std::uint8_t WeekDayBit(const std::tm& f) noexcept {
  return f.tm_wday == 0 ? 0x40 : static_cast<std::uint8_t>(1u << (f.tm_wday - 1));
}
std::uint32_t MonthDayBit(const std::tm& f) noexcept { return 1u << (f.tm_mday - 1); }
bool DayMatches(const std::tm& f, std::uint32_t monthDays, std::uint8_t weekDays) noexcept {
  return (monthDays & MonthDayBit(f)) != 0 && (weekDays & WeekDayBit(f)) != 0;
}

int DaysInMonth(int year, int month) noexcept {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 1 && datetime::detail::IsLeapYear(1900 + static_cast<std::int64_t>(year))) return 29;
  return kDays[month];
}

// Moves a breakdown's date to the next day (month and year rolling over, week day
// following); the time fields stay.
void NextDay(std::tm& f) noexcept {
  f.tm_wday = (f.tm_wday + 1) % 7;
  if (++f.tm_mday > DaysInMonth(f.tm_year, f.tm_mon)) {
    f.tm_mday = 1;
    if (++f.tm_mon == 12) {
      f.tm_mon = 0;
      ++f.tm_year;
    }
  }
}

// Walks from the day after day, at most 367 days, to the first that matches both masks.
bool FindNextDay(std::tm& day, std::uint32_t monthDays, std::uint8_t weekDays) noexcept {
  for (std::int64_t i = 0; i < kSearchDays; ++i) {
    NextDay(day);
    if (DayMatches(day, monthDays, weekDays)) return true;
  }
  return false;
}

std::int64_t StoredToTicks(std::int64_t dateTime) { return datetime::FileTimeToPosixTime(dateTime); }

bool HasConditions(const ScheduleBase& s) noexcept { return s.conditions.duration != 0; }

struct Limits {
  std::int64_t lower = kNoTime;
  std::int64_t upper = kNoTime;
};

// The date range of the conditions in ticks (none without conditions); with wholeDays
// each limit moves to the start of its day.
Limits ConditionsLimits(const ScheduleConditions& c, const Calendar& cal, bool wholeDays) {
  Limits l;
  if (c.duration == 0) return l;
  if (c.scheduleFrom != 0) {
    l.lower = StoredToTicks(c.scheduleFrom);
    if (wholeDays) l.lower = cal.DayStart(l.lower);
  }
  if (c.scheduleTo != 0) {
    l.upper = StoredToTicks(c.scheduleTo);
    if (wholeDays) l.upper = cal.DayStart(l.upper);
  }
  return l;
}

// Inside the daily window on an allowed day; the date range is not checked, and a window
// running past midnight counts only up to midnight.
bool IsInConditionsWindow(std::int64_t t, const ScheduleConditions& c, const Calendar& cal) {
  const std::tm f = cal.BreakDown(t);
  const std::uint32_t s = SecondsOfDay(f);
  return DayMatches(f, c.monthDays, c.weekDays) && c.from <= s && s < c.from + c.duration;
}

struct Window {
  std::int64_t start = kNoTime;
  std::int64_t end = kNoTime;
};

Window WindowOfDay(const std::tm& day, const ScheduleConditions& c, const Calendar& cal) {
  Window w;
  w.start = cal.ComposeAt(day, c.from);
  w.end = w.start + static_cast<std::int64_t>(c.duration) * kTicksPerSecond;
  return w;
}

// The window of the next allowed day after day, clipped to the limits.
result_t NextDayWindow(std::tm& day, const ScheduleConditions& c, const Calendar& cal, const Limits& l,
                       Window* out) {
  if (!FindNextDay(day, c.monthDays, c.weekDays)) return eNotFound;
  Window w = WindowOfDay(day, c, cal);
  if (IsValidTime(l.lower) && w.start < l.lower) w.start = l.lower;
  if (IsValidTime(l.upper) && w.start >= l.upper) return eNotFound;
  if (IsValidTime(l.lower) && w.end < l.lower) return eNotFound;
  if (IsValidTime(l.upper) && w.end >= l.upper) w.end = l.upper;
  *out = w;
  return sOk;
}

// The first allowed window that ends after t.
result_t FindConditionsWindow(std::int64_t t, const ScheduleConditions& c, const Calendar& cal, bool wholeDays,
                              Window* out) {
  const Limits l = ConditionsLimits(c, cal, wholeDays);
  std::int64_t reference = t;
  if (IsValidTime(l.lower) && t < l.lower) {
    reference = l.lower;
  } else if (IsValidTime(l.upper) && t >= l.upper) {
    return eNotFound;
  }
  std::tm day = cal.BreakDown(reference);
  Window w;
  bool found = false;
  if (DayMatches(day, c.monthDays, c.weekDays) && SecondsOfDay(day) < c.from + c.duration) {
    w = WindowOfDay(day, c, cal);
    bool usable = true;
    if (IsValidTime(l.lower) && w.start < l.lower) {
      w.start = l.lower;
    } else if (IsValidTime(l.upper) && w.start >= l.upper) {
      usable = false;
    }
    if (usable && (!IsValidTime(l.lower) || w.end >= l.lower)) {
      if (IsValidTime(l.upper) && w.end >= l.upper) w.end = l.upper;
      found = true;
    }
  }
  if (!found) {
    const result_t r = NextDayWindow(day, c, cal, l, &w);
    if (Failed(r)) return r;
  }
  if (t < w.end) {
    *out = w;
    return sOk;
  }
  // The window found has already ended: the next one is the first that ends after t.
  Window next;
  const result_t r = NextDayWindow(day, c, cal, l, &next);
  if (Failed(r)) return r;
  *out = next;
  return sOk;
}

// Moves a candidate into the conditions' window: to the window's start when it lies
// before it.
result_t MoveIntoWindow(std::int64_t* candidate, const ScheduleConditions& c, const Calendar& cal, bool wholeDays) {
  Window w;
  if (Failed(FindConditionsWindow(*candidate, c, cal, wholeDays, &w))) return eNotFound;
  if (*candidate < w.start) *candidate = w.start;
  return sOk;
}

// The next point of a period grid after base (strictly after it when base lies on it).
std::int64_t NextGridTime(std::int64_t periodSeconds, std::int64_t anchor, std::int64_t now, std::int64_t base) {
  if (now < anchor || !IsValidTime(base)) return anchor + periodSeconds * kTicksPerSecond;
  const std::int64_t k = (base - anchor) / kTicksPerSecond;
  const std::int64_t r = k % periodSeconds;
  return base + (periodSeconds - r) * kTicksPerSecond;
}

// The instant from which a period grid counts: the conditions' start when there are
// conditions with a start, else the scheduler's start.
std::int64_t GridOrigin(const ScheduleBase& s, std::int64_t startTime) {
  if (HasConditions(s) && s.conditions.scheduleFrom != 0) return StoredToTicks(s.conditions.scheduleFrom);
  return startTime;
}

// The catch-up base: the last delivery, else the conditions' start (not valid when unset).
std::int64_t CatchUpBase(const ScheduleBase& s, std::int64_t lastDelivery) {
  return IsValidTime(lastDelivery) ? lastDelivery : StoredToTicks(s.conditions.scheduleFrom);
}

bool IsCatchUp(const ScheduleBase& s) noexcept { return (s.flags & 0x1) != 0; }

// Conditions whose date range has ended: no next time for any kind.
bool RangeEnded(const ScheduleBase& s, std::int64_t now) noexcept {
  return HasConditions(s) && s.conditions.scheduleTo != 0 &&
         now + datetime::kEpochDifference >= s.conditions.scheduleTo;
}

// Catch-up with conditions: never before now, then into the window.
result_t ClampAndMove(const ScheduleBase& s, const FireTimeInput& in, const Calendar& cal, bool wholeDays,
                      std::int64_t* next) {
  if (!HasConditions(s)) return sOk;
  if (*next < in.now) *next = in.now;
  return MoveIntoWindow(next, s.conditions, cal, wholeDays);
}

// The shared rules of the period kinds (seconds and daily).
result_t NextPeriodTime(const ScheduleBase& s, std::int64_t periodSeconds, std::int64_t anchor, bool wholeDays,
                        const FireTimeInput& in, std::int64_t* next) {
  const Calendar cal(s.timeType);
  if (IsCatchUp(s)) {
    *next = NextGridTime(periodSeconds, anchor, in.now, CatchUpBase(s, in.lastDelivery));
    return ClampAndMove(s, in, cal, wholeDays, next);
  }
  if (!HasConditions(s)) {
    *next = NextGridTime(periodSeconds, anchor, in.now, in.now);
    return sOk;
  }
  std::int64_t c = NextGridTime(periodSeconds, anchor, in.now, in.now);
  const Limits l = ConditionsLimits(s.conditions, cal, wholeDays);
  std::int64_t limit = in.now + kHorizon;
  if (IsValidTime(l.upper) && l.upper < limit) limit = l.upper;
  for (; c < limit; c += periodSeconds * kTicksPerSecond) {
    if (IsInConditionsWindow(c, s.conditions, cal)) {
      *next = c;
      return sOk;
    }
  }
  *next = c;
  return eNotFound;
}

// The first day from the reference on (the reference's own day only before the time of
// day) that matches both masks, at that time of day.
result_t NextMatchingDay(const ScheduleBase& s, std::uint32_t monthDays, std::uint8_t weekDays,
                         std::uint32_t timeOfDay, std::int64_t now, std::int64_t base, const Calendar& cal,
                         std::int64_t* next) {
  std::int64_t reference = IsValidTime(base) ? base : now;
  if (HasConditions(s) && s.conditions.scheduleFrom != 0)
    reference = std::max(reference, cal.DayStart(StoredToTicks(s.conditions.scheduleFrom)));
  std::tm day = cal.BreakDown(reference);
  if (DayMatches(day, monthDays, weekDays) && SecondsOfDay(day) < timeOfDay) {
    *next = cal.ComposeAt(day, timeOfDay);
    return sOk;
  }
  if (!FindNextDay(day, monthDays, weekDays)) return eNotFound;
  *next = cal.ComposeAt(day, timeOfDay);
  return sOk;
}

// From a candidate on, the first matching day whose firing lies inside the window.
result_t NextMatchingDayInWindow(const ScheduleBase& s, std::uint32_t monthDays, std::uint8_t weekDays,
                                 std::int64_t candidate, const Calendar& cal, std::int64_t* next) {
  const ScheduleConditions& c = s.conditions;
  const Limits l = ConditionsLimits(c, cal, true);
  std::int64_t limit = candidate + kHorizon;
  if (IsValidTime(l.upper) && l.upper < limit) limit = l.upper;
  if (candidate >= limit) return eNotFound;
  std::tm day = cal.BreakDown(candidate);
  const std::uint32_t timeOfDay = SecondsOfDay(day);
  while (candidate < limit) {
    if (IsInConditionsWindow(candidate, c, cal)) {
      *next = candidate;
      return sOk;
    }
    if (!FindNextDay(day, monthDays & c.monthDays, static_cast<std::uint8_t>(weekDays & c.weekDays)))
      return eNotFound;
    candidate = cal.ComposeAt(day, timeOfDay);
  }
  return eNotFound;
}

// The shared rules of the weekly and monthly kinds.
result_t NextDayTime(const ScheduleBase& s, std::uint32_t monthDays, std::uint8_t weekDays, std::uint32_t timeOfDay,
                     bool masksDisjoint, const FireTimeInput& in, std::int64_t* next) {
  const Calendar cal(s.timeType);
  if (IsCatchUp(s)) {
    const result_t r =
        NextMatchingDay(s, monthDays, weekDays, timeOfDay, in.now, CatchUpBase(s, in.lastDelivery), cal, next);
    if (Failed(r)) return r;
    return ClampAndMove(s, in, cal, true, next);
  }
  if (!HasConditions(s)) return NextMatchingDay(s, monthDays, weekDays, timeOfDay, in.now, in.now, cal, next);
  if (masksDisjoint) return eNotFound;
  std::int64_t candidate = kNoTime;
  const result_t r = NextMatchingDay(s, monthDays, weekDays, timeOfDay, in.now, in.now, cal, &candidate);
  if (Failed(r)) return r;
  return NextMatchingDayInWindow(s, monthDays, weekDays, candidate, cal, next);
}

}  // namespace

result_t NextFireTime(const SecondsSchedule& s, const FireTimeInput& in, std::int64_t* next) {
  if (RangeEnded(s, in.now) || s.periodInSeconds == 0) return eNotFound;
  return NextPeriodTime(s, s.periodInSeconds, GridOrigin(s, in.startTime), false, in, next);
}

result_t NextFireTime(const DailySchedule& s, const FireTimeInput& in, std::int64_t* next) {
  if (RangeEnded(s, in.now) || s.periodInDays == 0) return eNotFound;
  const Calendar cal(s.timeType);
  const std::int64_t anchor =
      cal.DayStart(GridOrigin(s, in.startTime)) + static_cast<std::int64_t>(s.timeOfDay) * kTicksPerSecond;
  return NextPeriodTime(s, static_cast<std::int64_t>(s.periodInDays) * datetime::kSecondsPerDay, anchor, true, in,
                        next);
}

result_t NextFireTime(const WeeklySchedule& s, const FireTimeInput& in, std::int64_t* next) {
  if (RangeEnded(s, in.now)) return eNotFound;
  return NextDayTime(s, kAllMonthDays, s.weekDays, s.timeOfDay, (s.weekDays & s.conditions.weekDays) == 0, in, next);
}

result_t NextFireTime(const MonthlySchedule& s, const FireTimeInput& in, std::int64_t* next) {
  if (RangeEnded(s, in.now)) return eNotFound;
  return NextDayTime(s, s.monthDays, kAllWeekDays, s.timeOfDay, (s.monthDays & s.conditions.monthDays) == 0, in,
                     next);
}

result_t NextFireTime(const ExactTimeSchedule& s, const FireTimeInput& in, std::int64_t* next) {
  if (RangeEnded(s, in.now)) return eNotFound;
  const Calendar cal(s.timeType);
  const std::int64_t exact = StoredToTicks(s.exactTime);
  const bool deliveredAlready = IsValidTime(in.lastDelivery) && in.lastDelivery >= exact;
  if (IsCatchUp(s)) {
    if (deliveredAlready) return eNotFound;
    *next = exact;
    return ClampAndMove(s, in, cal, false, next);
  }
  if (HasConditions(s)) {
    // A delivery at the exact time itself (now still equal to it) must not make it due
    // a second time.
    const Limits l = ConditionsLimits(s.conditions, cal, false);
    if (deliveredAlready || exact < in.now || (IsValidTime(l.lower) && exact < l.lower) || (IsValidTime(l.upper) && exact >= l.upper) ||
        !IsInConditionsWindow(exact, s.conditions, cal))
      return eNotFound;
    *next = exact;
    return sOk;
  }
  if (deliveredAlready) return eNotFound;
  *next = exact;
  return sOk;
}

result_t NextFireTime(const OnStartSchedule& s, const FireTimeInput& in, std::int64_t* next) {
  if (RangeEnded(s, in.now)) return eNotFound;
  const Calendar cal(s.timeType);
  const std::int64_t first = in.startTime + static_cast<std::int64_t>(s.delayInSeconds) * kTicksPerSecond;
  if (IsValidTime(in.lastDelivery) && in.lastDelivery >= first) return eAlreadyDone;
  *next = first;
  if (IsCatchUp(s)) return ClampAndMove(s, in, cal, false, next);
  if (HasConditions(s)) return MoveIntoWindow(next, s.conditions, cal, false);
  return sOk;
}

result_t NextFireTime(const anydescrptr_t& schedule, const FireTimeInput& in, std::int64_t* next) {
  const std::uint32_t serId = schedule.descriptor() ? schedule.descriptor()->serId : 0;
  switch (serId) {
    case SecondsSchedule::kSerId: return NextFireTime(ScheduleCast<SecondsSchedule>(schedule), in, next);
    case DailySchedule::kSerId: return NextFireTime(ScheduleCast<DailySchedule>(schedule), in, next);
    case WeeklySchedule::kSerId: return NextFireTime(ScheduleCast<WeeklySchedule>(schedule), in, next);
    case MonthlySchedule::kSerId: return NextFireTime(ScheduleCast<MonthlySchedule>(schedule), in, next);
    case ExactTimeSchedule::kSerId: return NextFireTime(ScheduleCast<ExactTimeSchedule>(schedule), in, next);
    case OnStartSchedule::kSerId: return NextFireTime(ScheduleCast<OnStartSchedule>(schedule), in, next);
    default: return sFalse;
  }
}

result_t AdjustToConditions(std::int64_t time, const ScheduleConditions& conditions, std::int64_t* adjusted) {
  // Conditions carry no time type: the window is read in UTC.
  return AdjustToConditions(time, conditions, 1, adjusted);
}

result_t AdjustToConditions(std::int64_t time, const ScheduleConditions& conditions, std::uint32_t timeType,
                            std::int64_t* adjusted) {
  if (conditions.duration == 0) {
    *adjusted = time;
    return sOk;
  }
  if (conditions.scheduleTo != 0 &&
      static_cast<std::uint64_t>(conditions.scheduleTo) <= static_cast<std::uint64_t>(time))
    return eNotMatched;
  const Calendar cal(timeType);
  const std::int64_t ticks = StoredToTicks(time);
  Window w;
  if (Failed(FindConditionsWindow(ticks, conditions, cal, false, &w))) return eNotMatched;
  if (ticks < w.start) {
    *adjusted = w.start + datetime::kEpochDifference;
    return sFalse;
  }
  *adjusted = time;
  return sOk;
}

bool HasUsablePeriod(const anydescrptr_t& schedule) noexcept {
  if (!schedule.object() || !schedule.descriptor()) return true;
  switch (schedule.descriptor()->serId) {
    case SecondsSchedule::kSerId: return static_cast<const SecondsSchedule*>(schedule.object())->periodInSeconds != 0;
    case DailySchedule::kSerId: return static_cast<const DailySchedule*>(schedule.object())->periodInDays != 0;
    default: return true;
  }
}

}  // namespace oxa::scheduler
