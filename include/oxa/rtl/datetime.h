// Framework date and time.
//
// Two 64-bit counts of 100-ns units: system time since 1970-01-01 UTC, and the UTC
// timestamp (framework date-time) since 1601-01-01 UTC. They differ by
// 116444736000000000. A date-time of -1 means "not set".
//
// Every failure throws oxa::datetime::TimeSystemError with the code 0x80000046. The
// helpers are inline so that this header adds no link dependency of its own beyond the
// exception classes and the clock seam.
#pragma once

#include <cstdint>
#include <ctime>

#include "oxa/rtl/clock.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/text_conversion.h"

namespace oxa {

// A point in time as system time: 100-ns units since 1970-01-01 00:00:00 UTC.
using LocalDateTime = std::int64_t;
// A point in time as the framework date-time (UTC timestamp): 100-ns units since
// 1601-01-01 00:00:00 UTC.
using datetime_t = std::int64_t;

namespace datetime {

constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kSecondsPerDay = 86400;
// UTC timestamp = system time + kEpochDifference.
constexpr std::int64_t kEpochDifference = 116444736000000000;
// The framework's value for a date-time that is not set.
constexpr std::int64_t kDateTimeNotSet = -1;
// The system time of a date-time that is not set.
constexpr std::int64_t kPosixTimeNotSet = kDateTimeNotSet - kEpochDifference;

namespace detail {

inline const char16_t* TextCannotGetSystemTime() {
  static const text::Utf16Literal kText(L"Cannot get system time");
  return kText.c_str();
}
inline const char16_t* TextInvalidUtcTimestamp() {
  static const text::Utf16Literal kText(L"Invalid utc timestamp for posix platform");
  return kText.c_str();
}
inline const char16_t* TextCannotBreakDown() {
  static const text::Utf16Literal kText(L"Cannot represent time in broken down format");
  return kText.c_str();
}
inline const char16_t* TextCannotCompose() {
  static const text::Utf16Literal kText(L"Cannot convert time to calendar representation");
  return kText.c_str();
}

[[noreturn]] inline void ThrowTimeSystemError(const char* file, int line, const char16_t* text) {
  throw TimeSystemError(file, line, eInvalidArgument, text);
}

// Days from 1970-01-01 of a proleptic Gregorian date (month 1 to 12).
constexpr std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) noexcept {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct CivilDate {
  std::int64_t year;
  std::int64_t month;  // 1 to 12
  std::int64_t day;    // 1 to 31
};

// The proleptic Gregorian date of a day count from 1970-01-01.
constexpr CivilDate CivilFromDays(std::int64_t z) noexcept {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

constexpr bool IsLeapYear(std::int64_t y) noexcept { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) noexcept {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace detail

// The wall clock now, in 100-ns units since 1970: seconds x 10000000 + microseconds x 10.
inline std::int64_t GetSystemTime() {
  std::timespec now{};
  if (!ReadWallClock(now)) detail::ThrowTimeSystemError(__FILE__, __LINE__, detail::TextCannotGetSystemTime());
  return static_cast<std::int64_t>(now.tv_sec) * kTicksPerSecond + (now.tv_nsec / 1000) * 10;
}
inline std::int64_t GetSystemTime2() { return GetSystemTime(); }

// UTC timestamp (since 1601) to system time (since 1970). A timestamp below -1 (top bit
// set, all ones excepted) is refused; -1, "not set", passes.
inline std::int64_t FileTimeToPosixTime(std::int64_t timestamp) {
  if (timestamp < -1) detail::ThrowTimeSystemError(__FILE__, __LINE__, detail::TextInvalidUtcTimestamp());
  return timestamp - kEpochDifference;
}

// Broken-down local time of a system time (seconds truncated toward zero).
inline void PosixTimeToLocalTime(std::int64_t time, std::tm& out) {
  const std::time_t seconds = static_cast<std::time_t>(time / kTicksPerSecond);
  if (!localtime_r(&seconds, &out)) detail::ThrowTimeSystemError(__FILE__, __LINE__, detail::TextCannotBreakDown());
}
inline std::tm PosixTimeToLocalTime(std::int64_t time) {
  std::tm out{};
  PosixTimeToLocalTime(time, out);
  return out;
}

// System time of a broken-down local time (mktime; out-of-range fields normalised).
inline std::int64_t MakeLocalTime(const std::tm& local) {
  std::tm copy = local;
  const std::time_t seconds = mktime(&copy);
  if (seconds == static_cast<std::time_t>(-1))
    detail::ThrowTimeSystemError(__FILE__, __LINE__, detail::TextCannotCompose());
  return static_cast<std::int64_t>(seconds) * kTicksPerSecond;
}
// The same from calendar fields (month 0 to 11, year minus 1900); the system decides on
// daylight saving.
inline std::int64_t LocalTimeFromComponents(int second, int minute, int hour, int day, int month, int year) {
  std::tm local{};
  local.tm_sec = second;
  local.tm_min = minute;
  local.tm_hour = hour;
  local.tm_mday = day;
  local.tm_mon = month;
  local.tm_year = year;
  local.tm_isdst = -1;
  return MakeLocalTime(local);
}

// System time of a broken-down UTC time by proleptic Gregorian arithmetic; the fields are
// not range-checked (they carry over). A year before 1601 (year field below -299) is
// refused.
inline std::int64_t TimeFromComponents(int second, int minute, int hour, int day, int month, int year) {
  if (year < 1601 - 1900) detail::ThrowTimeSystemError(__FILE__, __LINE__, detail::TextCannotCompose());
  const std::int64_t y = 1900 + static_cast<std::int64_t>(year) + detail::FloorDiv(month, 12);
  const std::int64_t m = month - detail::FloorDiv(month, 12) * 12;
  const std::int64_t days = detail::DaysFromCivil(y, m + 1, 1) + (static_cast<std::int64_t>(day) - 1);
  const std::int64_t seconds = days * kSecondsPerDay + static_cast<std::int64_t>(hour) * 3600 +
                               static_cast<std::int64_t>(minute) * 60 + second;
  return seconds * kTicksPerSecond;
}
inline std::int64_t TimeFromComponents(const std::tm& utc) {
  return TimeFromComponents(utc.tm_sec, utc.tm_min, utc.tm_hour, utc.tm_mday, utc.tm_mon, utc.tm_year);
}
inline std::int64_t MakeUtcTime(const std::tm& utc) { return TimeFromComponents(utc); }

// Broken-down UTC time of a system time through the C library (seconds truncated toward
// zero).
inline void TimeToComponents(std::int64_t time, std::tm& out) {
  const std::time_t seconds = static_cast<std::time_t>(time / kTicksPerSecond);
  if (!gmtime_r(&seconds, &out)) detail::ThrowTimeSystemError(__FILE__, __LINE__, detail::TextCannotBreakDown());
}
inline std::tm TimeToComponents(std::int64_t time) {
  std::tm out{};
  TimeToComponents(time, out);
  return out;
}

// Broken-down UTC time by proleptic Gregorian arithmetic: days are counted toward minus
// infinity, day of week and day of year filled, daylight saving 0. Years up to 1600 are
// refused.
inline void BreakDownUtcTime(std::int64_t time, std::tm& out) {
  const std::int64_t seconds = time / kTicksPerSecond;
  const std::int64_t days = detail::FloorDiv(seconds, kSecondsPerDay);
  const std::int64_t rem = seconds - days * kSecondsPerDay;
  const detail::CivilDate date = detail::CivilFromDays(days);
  if (date.year <= 1600) detail::ThrowTimeSystemError(__FILE__, __LINE__, detail::TextCannotBreakDown());
  out = std::tm{};
  out.tm_sec = static_cast<int>(rem % 60);
  out.tm_min = static_cast<int>((rem / 60) % 60);
  out.tm_hour = static_cast<int>(rem / 3600);
  out.tm_mday = static_cast<int>(date.day);
  out.tm_mon = static_cast<int>(date.month - 1);
  out.tm_year = static_cast<int>(date.year - 1900);
  out.tm_wday = static_cast<int>(detail::FloorDiv(days + 4, 7) * -7 + days + 4);  // 1970-01-01 was a Thursday
  out.tm_yday = static_cast<int>(days - detail::DaysFromCivil(date.year, 1, 1));
  out.tm_isdst = 0;
}
inline std::tm BreakDownUtcTime(std::int64_t time) {
  std::tm out{};
  BreakDownUtcTime(time, out);
  return out;
}

}  // namespace datetime
}  // namespace oxa
