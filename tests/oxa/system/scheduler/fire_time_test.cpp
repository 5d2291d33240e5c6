// Firing times of every schedule kind, computed from fixed instants: month ends, 29
// February, a firing due exactly now, missed runs with and without catch-up, conditions
// windows and date ranges, and local time across a daylight-saving change (in a child
// process whose time zone is Europe/Berlin).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <vector>
#include <ctime>
#include <string>

#include "fire_time.h"
#include "oxa/rtl/datetime.h"
#include "oxa/scheduler/schedule_cast.h"
#include "oxa/serialization/core_descriptors.h"

namespace {

using namespace oxa::scheduler;
using oxa::datetime::kEpochDifference;

constexpr std::int64_t kSecond = kTicksPerSecond;
constexpr std::int64_t kDay = kTicksPerDay;
constexpr std::uint32_t kUtc = 1;

// A UTC instant in ticks since 1970.
std::int64_t Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return oxa::datetime::TimeFromComponents(s, mi, h, d, mo - 1, y - 1900);
}
// The stored form of an instant.
std::int64_t Stored(std::int64_t ticks) { return ticks + kEpochDifference; }

std::string Text(std::int64_t ticks) {
  if (!IsValidTime(ticks)) return "<no time>";
  const std::tm f = oxa::datetime::BreakDownUtcTime(ticks);
  char b[64];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, f.tm_hour,
                f.tm_min, f.tm_sec);
  return b;
}

template <class Kind>
Kind Make(std::uint32_t flags = 0) {
  Kind k;
  k.flags = flags;
  k.timeType = kUtc;
  return k;
}

// Daily window of the whole day except its last second, as the container gives stored
// schedules, starting at from.
void WithConditions(ScheduleBase& s, std::int64_t from, std::uint32_t windowFrom = 0, std::uint32_t duration = 86399,
                    std::int64_t to = 0) {
  s.conditions.from = windowFrom;
  s.conditions.duration = duration;
  s.conditions.scheduleFrom = from ? Stored(from) : 0;
  s.conditions.scheduleTo = to ? Stored(to) : 0;
}

struct Case {
  const char* name;
  std::function<oxa::result_t(std::int64_t*)> compute;
  oxa::result_t result;
  std::int64_t next;  // checked when result is 0
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::int64_t next = kNoTime;
    EXPECT_EQ(c.compute(&next), c.result);
    if (c.result == oxa::sOk) EXPECT_EQ(Text(next), Text(c.next));
  }
}

FireTimeInput At(std::int64_t now, std::int64_t last = kNoTime, std::int64_t start = 0) {
  FireTimeInput in;
  in.now = now;
  in.lastDelivery = last;
  in.startTime = start ? start : now;
  return in;
}

TEST(FireTime, DayBasedKinds) {
  const std::int64_t monday10 = Utc(2024, 5, 6, 10);  // 6 May 2024 was a Monday
  auto weekly = [](std::uint8_t days, std::uint32_t time, std::uint32_t flags = 0) {
    auto w = Make<WeeklySchedule>(flags);
    w.weekDays = days;
    w.timeOfDay = time;
    return w;
  };
  auto monthly = [](std::uint32_t days, std::uint32_t time, std::uint32_t flags = 0) {
    auto m = Make<MonthlySchedule>(flags);
    m.monthDays = days;
    m.timeOfDay = time;
    return m;
  };
  const std::vector<Case> cases = {
      {"weekly without days", [&](auto* n) { return NextFireTime(weekly(0, 0), At(monday10), n); }, oxa::eNotFound, 0},
      {"monthly without days", [&](auto* n) { return NextFireTime(monthly(0, 0), At(monday10), n); }, oxa::eNotFound,
       0},
      {"weekly at exactly its time goes to the next week",
       [&](auto* n) { return NextFireTime(weekly(0x01, 36000), At(monday10), n); }, oxa::sOk, Utc(2024, 5, 13, 10)},
      {"weekly a second before its time fires the same day",
       [&](auto* n) { return NextFireTime(weekly(0x01, 36000), At(monday10 - kSecond), n); }, oxa::sOk, monday10},
      {"weekly on Sunday (bit 6)",
       [&](auto* n) { return NextFireTime(weekly(0x40, 3600), At(monday10), n); }, oxa::sOk, Utc(2024, 5, 12, 1)},
      {"day 31 skips the short months",
       [&](auto* n) { return NextFireTime(monthly(1u << 30, 36000), At(Utc(2024, 4, 1)), n); }, oxa::sOk,
       Utc(2024, 5, 31, 10)},
      {"day 30 skips February",
       [&](auto* n) { return NextFireTime(monthly(1u << 29, 0), At(Utc(2023, 1, 31)), n); }, oxa::sOk,
       Utc(2023, 3, 30)},
      {"29 February of a leap year",
       [&](auto* n) { return NextFireTime(monthly(1u << 28, 60), At(Utc(2024, 2, 1)), n); }, oxa::sOk,
       Utc(2024, 2, 29, 0, 1)},
      {"day 29 skips February of a common year",
       [&](auto* n) { return NextFireTime(monthly(1u << 28, 0), At(Utc(2023, 2, 1)), n); }, oxa::sOk,
       Utc(2023, 3, 29)},
      {"missed weekly run with catch-up fires at once (in the past)",
       [&](auto* n) { return NextFireTime(weekly(0x01, 36000, 0x1), At(monday10 + 2 * kDay, monday10 - 14 * kDay), n); },
       oxa::sOk, monday10 - 7 * kDay},
      {"missed weekly run without catch-up follows now",
       [&](auto* n) { return NextFireTime(weekly(0x01, 36000), At(monday10 + 2 * kDay, monday10 - 14 * kDay), n); },
       oxa::sOk, monday10 + 7 * kDay},
      {"catch-up weekly with conditions is never before now",
       [&](auto* n) {
         auto w = weekly(0x01, 36000, 0x1);
         WithConditions(w, monday10 - 30 * kDay);
         return NextFireTime(w, At(monday10 + 2 * kDay, monday10 - 14 * kDay), n);
       },
       oxa::sOk, monday10 + 2 * kDay},
      {"weekly with conditions that share no day",
       [&](auto* n) {
         auto w = weekly(0x01, 36000);
         WithConditions(w, monday10 - kDay);
         w.conditions.weekDays = 0x02;
         return NextFireTime(w, At(monday10), n);
       },
       oxa::eNotFound, 0},
      {"monthly with a window that opens later in the day skips to a day inside it",
       [&](auto* n) {
         auto m = monthly(0x7fffffff, 36000);
         WithConditions(m, Utc(2024, 5, 1), 0, 86399);
         m.conditions.monthDays = 1u << 9;  // only the 10th
         return NextFireTime(m, At(Utc(2024, 5, 6)), n);
       },
       oxa::sOk, Utc(2024, 5, 10, 10)},
  };
  RunCases(cases);
}

TEST(FireTime, PeriodKinds) {
  const std::int64_t start = Utc(2024, 5, 7, 14, 3, 9);
  auto seconds = [](std::uint32_t period, std::uint32_t flags = 0) {
    auto s = Make<SecondsSchedule>(flags);
    s.periodInSeconds = period;
    return s;
  };
  auto daily = [](std::uint32_t days, std::uint32_t time, std::uint32_t flags = 0) {
    auto d = Make<DailySchedule>(flags);
    d.periodInDays = days;
    d.timeOfDay = time;
    return d;
  };
  const std::vector<Case> cases = {
      {"grid from the scheduler's start",
       [&](auto* n) { return NextFireTime(seconds(60), At(start + 90 * kSecond, kNoTime, start), n); }, oxa::sOk,
       start + 120 * kSecond},
      {"a grid point exactly now gives the next one",
       [&](auto* n) { return NextFireTime(seconds(60), At(start + 120 * kSecond, kNoTime, start), n); }, oxa::sOk,
       start + 180 * kSecond},
      {"anchor from conditions that start in the future",
       [&](auto* n) {
         auto s = seconds(60);
         WithConditions(s, start + kDay);
         return NextFireTime(s, At(start, kNoTime, start), n);
       },
       oxa::sOk, start + kDay + 60 * kSecond},
      {"catch-up after a day-old delivery fires at once",
       [&](auto* n) { return NextFireTime(seconds(60, 0x1), At(start + kDay, start, start), n); }, oxa::sOk,
       start + 60 * kSecond},
      {"without catch-up the same delivery follows now",
       [&](auto* n) { return NextFireTime(seconds(60), At(start + kDay + 30 * kSecond, start, start), n); }, oxa::sOk,
       start + kDay + 60 * kSecond},
      {"conditions anchor the grid at their start and step it into the window",
       [&](auto* n) {
         auto s = seconds(3600);
         WithConditions(s, Utc(2024, 5, 7), 20 * 3600, 3600);  // 20:00 to 21:00
         return NextFireTime(s, At(Utc(2024, 5, 7, 14, 30), kNoTime, Utc(2024, 5, 7, 0, 15)), n);
       },
       oxa::sOk, Utc(2024, 5, 7, 20)},
      {"period 0 has no next time",
       [&](auto* n) { return NextFireTime(seconds(0), At(start), n); }, oxa::eNotFound, 0},
      {"daily period 0 has no next time",
       [&](auto* n) { return NextFireTime(daily(0, 0), At(start), n); }, oxa::eNotFound, 0},
      {"daily at 10:00 from the start day",
       [&](auto* n) { return NextFireTime(daily(1, 36000), At(start, kNoTime, start), n); }, oxa::sOk,
       Utc(2024, 5, 8, 10)},
      {"every second day counts from the start day",
       [&](auto* n) { return NextFireTime(daily(2, 36000), At(Utc(2024, 5, 9, 11), kNoTime, start), n); }, oxa::sOk,
       Utc(2024, 5, 11, 10)},
      {"daily with catch-up after missed days fires at once",
       [&](auto* n) {
         return NextFireTime(daily(1, 36000, 0x1), At(Utc(2024, 5, 12, 11), Utc(2024, 5, 8, 10), start), n);
       },
       oxa::sOk, Utc(2024, 5, 9, 10)},
  };
  RunCases(cases);
}

TEST(FireTime, ExactAndOnStart) {
  const std::int64_t now = Utc(2024, 5, 7, 12);
  auto exact = [](std::int64_t at, std::uint32_t flags = 0) {
    auto e = Make<ExactTimeSchedule>(flags);
    e.exactTime = Stored(at);
    return e;
  };
  auto onStart = [](std::uint32_t delay, std::uint32_t flags = 0) {
    auto o = Make<OnStartSchedule>(flags);
    o.delayInSeconds = delay;
    return o;
  };
  const std::vector<Case> cases = {
      {"exact time in the past that never ran fires at once",
       [&](auto* n) { return NextFireTime(exact(now - kDay), At(now), n); }, oxa::sOk, now - kDay},
      {"exact time exactly now", [&](auto* n) { return NextFireTime(exact(now), At(now), n); }, oxa::sOk, now},
      {"exact time delivered at that time is done",
       [&](auto* n) { return NextFireTime(exact(now - kDay), At(now, now - kDay), n); }, oxa::eNotFound, 0},
      {"exact time delivered before it still comes",
       [&](auto* n) { return NextFireTime(exact(now + kDay), At(now, now - kSecond), n); }, oxa::sOk, now + kDay},
      {"with conditions a past exact time has no next time",
       [&](auto* n) {
         auto e = exact(now - kSecond);
         WithConditions(e, now - kDay);
         return NextFireTime(e, At(now), n);
       },
       oxa::eNotFound, 0},
      {"with conditions exactly now inside the window",
       [&](auto* n) {
         auto e = exact(now);
         WithConditions(e, now - kDay);
         return NextFireTime(e, At(now), n);
       },
       oxa::sOk, now},
      {"with conditions, delivered exactly at its time (now unchanged) is done",
       [&](auto* n) {
         auto e = exact(now);
         WithConditions(e, now - kDay);
         return NextFireTime(e, At(now, now), n);
       },
       oxa::eNotFound, 0},
      {"catch-up moves a past exact time to now",
       [&](auto* n) {
         auto e = exact(now - kDay, 0x1);
         WithConditions(e, now - 2 * kDay);
         return NextFireTime(e, At(now), n);
       },
       oxa::sOk, now},
      {"on start after its delay", [&](auto* n) { return NextFireTime(onStart(30), At(now, kNoTime, now), n); },
       oxa::sOk, now + 30 * kSecond},
      {"on start that fired since the start",
       [&](auto* n) { return NextFireTime(onStart(30), At(now + kDay, now + 30 * kSecond, now), n); },
       oxa::eAlreadyDone, 0},
      {"on start fires again after a new start",
       [&](auto* n) { return NextFireTime(onStart(30), At(now + kDay, now + 30 * kSecond, now + kDay), n); },
       oxa::sOk, now + kDay + 30 * kSecond},
  };
  RunCases(cases);
}

TEST(FireTime, ARangeThatHasEndedStopsEveryKind) {
  const std::int64_t now = Utc(2024, 5, 7, 12);
  std::vector<oxa::anydescrptr_t> kinds;
  auto add = [&](auto schedule) {
    using Kind = decltype(schedule);
    schedule.timeType = kUtc;
    WithConditions(schedule, now - 10 * kDay, 0, 86399, now - kDay);
    kinds.emplace_back(new Kind(schedule), oxa::GetSerDescriptor<Kind>(), nullptr);
  };
  SecondsSchedule s;
  s.periodInSeconds = 60;
  DailySchedule d;
  d.periodInDays = 1;
  WeeklySchedule w;
  w.weekDays = 0x7f;
  MonthlySchedule m;
  m.monthDays = 0x7fffffff;
  ExactTimeSchedule e;
  e.exactTime = Stored(now + kDay);
  add(s), add(d), add(w), add(m), add(e), add(OnStartSchedule{});
  for (auto& k : kinds) {
    std::int64_t next = kNoTime;
    EXPECT_EQ(NextFireTime(k, At(now), &next), oxa::eNotFound) << k.descriptor()->name;
  }
  // The holders own nothing (no allocator): the objects are freed here.
  for (auto& k : kinds) {
    delete static_cast<ScheduleBase*>(k.release_object());
  }
}

TEST(FireTime, ConditionsCheck) {
  ScheduleConditions c;
  c.from = 22 * 3600;
  c.duration = 4 * 3600;
  const std::int64_t day = Utc(2024, 5, 7);
  struct Row {
    const char* name;
    std::int64_t time;
    oxa::result_t result;
    std::int64_t adjusted;
  };
  ScheduleConditions none;
  std::int64_t adjusted = 0;
  EXPECT_EQ(AdjustToConditions(Stored(day), none, &adjusted), oxa::sOk);
  EXPECT_EQ(adjusted, Stored(day));
  for (const Row& r : std::vector<Row>{
           {"inside before midnight", day + 23 * 3600 * kSecond, oxa::sOk, day + 23 * 3600 * kSecond},
           {"before the window", day + 12 * 3600 * kSecond, oxa::sFalse, day + 22 * 3600 * kSecond},
           {"after midnight the day's own window comes first", day + 3600 * kSecond, oxa::sFalse,
            day + 22 * 3600 * kSecond},
       }) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(AdjustToConditions(Stored(r.time), c, &adjusted), r.result);
    EXPECT_EQ(Text(adjusted - kEpochDifference), Text(r.adjusted));
  }
  // The window check counts only 22:00 to midnight: an exact time at 01:00 is outside.
  ExactTimeSchedule e;
  e.timeType = kUtc;
  e.conditions = c;
  e.exactTime = Stored(day + kDay + 3600 * kSecond);
  std::int64_t next = kNoTime;
  EXPECT_EQ(NextFireTime(e, At(day), &next), oxa::eNotFound);
  e.exactTime = Stored(day + 23 * 3600 * kSecond);
  EXPECT_EQ(NextFireTime(e, At(day), &next), oxa::sOk);

  c.scheduleTo = Stored(day);
  EXPECT_EQ(AdjustToConditions(Stored(day), c, &adjusted), oxa::eNotMatched);
  c.scheduleTo = 0;
  c.weekDays = 0;
  EXPECT_EQ(AdjustToConditions(Stored(day), c, &adjusted), oxa::eNotMatched);
}

TEST(FireTime, AHolderOfAnotherKindIsRefused) {
  DailySchedule daily;
  const oxa::anydescrptr_t holder(&daily, oxa::GetSerDescriptor<DailySchedule>(), nullptr);
  try {
    ScheduleCast<WeeklySchedule>(holder);
    FAIL() << "no exception";
  } catch (const oxa::InvalidArgumentException& e) {
    EXPECT_EQ(e.Code(), oxa::eInvalidArgument);
  }
  ScheduleBase base;
  const oxa::anydescrptr_t plain(&base, oxa::GetSerDescriptor<ScheduleBase>(), nullptr);
  std::int64_t next = 5;
  EXPECT_EQ(NextFireTime(plain, At(0), &next), oxa::sFalse);
  EXPECT_EQ(next, 5);
}

// Runs body in a child process whose time zone is Europe/Berlin; the child's exit code
// is the number of failed checks.
int InBerlin(int (*body)()) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

int DailyKeepsItsSpacingAcrossTheChange() {
  // Daylight saving began on 31 March 2024 at 02:00 local time (01:00 UTC).
  DailySchedule d;
  d.periodInDays = 1;
  d.timeOfDay = 10 * 3600;
  const std::int64_t start = Utc(2024, 3, 30, 11);  // 12:00 CET
  std::int64_t next = kNoTime;
  int failures = 0;
  // The anchor is 30 March 10:00 CET = 09:00 UTC; firings stay 24 hours apart.
  if (NextFireTime(d, At(Utc(2024, 3, 31, 10), kNoTime, start), &next) != 0 || next != Utc(2024, 4, 1, 9)) ++failures;
  if (NextFireTime(d, At(Utc(2024, 3, 30, 8), kNoTime, Utc(2024, 3, 29, 11)), &next) != 0 ||
      next != Utc(2024, 3, 30, 9))
    ++failures;
  return failures;
}

int WeeklyInTheSkippedHourTakesTheSystemsInstant() {
  WeeklySchedule w;
  w.weekDays = 0x40;  // Sunday
  w.timeOfDay = 2 * 3600 + 30 * 60;
  std::int64_t next = kNoTime;
  if (NextFireTime(w, At(Utc(2024, 3, 30, 11)), &next) != 0) return 1;
  std::tm f{};
  f.tm_year = 124;
  f.tm_mon = 2;
  f.tm_mday = 31;
  f.tm_hour = 2;
  f.tm_min = 30;
  f.tm_isdst = -1;
  const std::int64_t expected = static_cast<std::int64_t>(mktime(&f)) * kSecond;
  // 02:30 does not exist that day: the firing falls between 01:00 and 02:00 UTC.
  if (next != expected || next < Utc(2024, 3, 31, 0, 30) || next > Utc(2024, 3, 31, 1, 30)) return 1;
  // A week later it is 02:30 CEST again.
  if (NextFireTime(w, At(next + kSecond), &next) != 0 || next != Utc(2024, 4, 7, 0, 30)) return 1;
  return 0;
}

TEST(FireTime, LocalTimeAcrossDaylightSaving) {
  EXPECT_EQ(InBerlin(DailyKeepsItsSpacingAcrossTheChange), 0);
  EXPECT_EQ(InBerlin(WeeklyInTheSkippedHourTakesTheSystemsInstant), 0);
}

}  // namespace
