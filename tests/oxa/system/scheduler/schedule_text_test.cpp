// The texts of schedules, date-times, times of day and offsets in trace lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ios>
#include <string>
#include <vector>

#include "oxa/rtl/datetime.h"
#include "oxa/serialization/core_descriptors.h"
#include "schedule_text.h"

namespace {

using namespace oxa::scheduler;
using oxa::datetime::kEpochDifference;

// A tracer that keeps the last line.
class LineTracer : public oxa::ITracer {
 public:
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  oxa::result_t QueryInterface(oxa::iid_t, void**) override { return oxa::eNoInterface; }
  oxa::result_t CreateMessage(TraceLevel, char** buffer, std::uint32_t size) override {
    *buffer = static_cast<char*>(std::realloc(*buffer, size));
    return oxa::sOk;
  }
  oxa::result_t WriteMessage(char* buffer, std::int32_t length) override {
    line.assign(buffer, static_cast<std::size_t>(length));
    std::free(buffer);
    return oxa::sOk;
  }
  std::string line;
};

std::string Write(const std::function<void(oxa::detail::TraceStream&)>& write) {
  LineTracer tracer;
  char* buffer = nullptr;
  tracer.CreateMessage(700, &buffer, 16);
  oxa::detail::TraceStream s(&tracer, buffer, 16);
  write(s);
  s << 26;  // the base after the text
  s.Commit();
  return tracer.line;
}

std::int64_t Utc(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  return oxa::datetime::TimeFromComponents(s, mi, h, d, mo - 1, y - 1900) + ms * 10000LL;
}

// The text in a decimal stream, or in one switched to hexadecimal before.
template <class Kind>
std::string TextOf(const Kind& k, bool hexBefore = false) {
  const oxa::anydescrptr_t holder(const_cast<Kind*>(&k), oxa::GetSerDescriptor<Kind>(), nullptr);
  return Write([&](auto& s) {
    if (hexBefore) s << std::hex;
    s << &holder;
  });
}

TEST(ScheduleText, Kinds) {
  WeeklySchedule weekly;
  weekly.weekDays = 0x1f;
  weekly.timeOfDay = 8 * 3600 + 30 * 60;
  weekly.timeType = 1;
  ExactTimeSchedule exact;
  exact.exactTime = Utc(2024, 5, 7, 14, 3, 9, 250) + kEpochDifference;
  exact.timeType = 1;
  exact.flags = 0x1a;
  exact.executionCount = 3;
  exact.conditions.duration = 3600;
  exact.conditions.from = 60;
  exact.conditions.monthDays = 0xff;
  exact.conditions.scheduleTo = Utc(2024, 12, 31, 23, 59, 59) + kEpochDifference;
  SecondsSchedule seconds;
  seconds.periodInSeconds = 90;
  seconds.timeType = static_cast<std::uint32_t>(-2);
  seconds.conditions.scheduleFrom = 12345;  // ignored without a duration
  DailySchedule daily;
  daily.periodInDays = 2;
  daily.timeOfDay = 3661;
  MonthlySchedule monthly;
  monthly.monthDays = 0x40000001;
  OnStartSchedule onStart;
  onStart.delayInSeconds = 30;
  const std::string utcBase = "{flags: 0x0, count: 0, postpone: 0, time type: 1, conditions: <not set>}";
  const std::string localBase = "{flags: 0x0, count: 0, postpone: 0, time type: 0, conditions: <not set>}";
  struct Row {
    std::string text, expected;
  };
  for (const Row& r : std::vector<Row>{
           {TextOf(weekly), "WeeklySchedule{week days: 0x1fdays, time: 8:30:0 " + utcBase + "}26"},
           // Numbers follow the stream's base; the text leaves the stream decimal.
           {TextOf(weekly, true), "WeeklySchedule{week days: 0x1fdays, time: 8:30:0 " + utcBase + "}26"},
           {TextOf(exact),
            "ExactTimeSchedule{exact time: 7.05.2024 14:03:09.250 GMT {flags: 0x1a, count: 3, postpone: 0, time type: "
            "1, conditions: {from: 60, duration: 3600, week days: 0x7f, month days: 0xff, from date: <not set>, to "
            "date: 31.12.2024 23:59:59.000 GMT}}}26"},
           {TextOf(seconds),
            "SecondsSchedule{period: 90sec. {flags: 0x0, count: 0, postpone: 0, time type: -2, conditions: <not "
            "set>}}26"},
           {TextOf(daily), "DailySchedule{period: 2days, time: 1:1:1 " + localBase + "}26"},
           {TextOf(monthly), "MonthlySchedule{month days: 0x40000001days, time: 0:0:0 " + localBase + "}26"},
           {TextOf(onStart), "OnStartSchedule{delay: 30sec. " + localBase + "}26"},
           {TextOf(ScheduleBase()), "<unknown schedule type>" + localBase + "26"},
       }) {
    EXPECT_EQ(r.text, r.expected);
  }
}

TEST(ScheduleText, TimesAndNumbers) {
  const std::int64_t t = Utc(2024, 5, 7, 14, 3, 9, 250);
  EXPECT_EQ(Write([&](auto& s) { WriteDateTime(s, t + kEpochDifference, false); }), "7.05.2024 14:03:09.250 GMT26");
  EXPECT_EQ(Write([&](auto& s) { WriteDateTime(s, 0, false); }), "<not set>26");
  EXPECT_EQ(Write([&](auto& s) { WriteValidTime(s, t); }), "7.05.2024 14:03:09.250 GMT26");
  EXPECT_EQ(Write([&](auto& s) { WriteValidTime(s, -116444736000000001); }), "<not valid>26");
  EXPECT_EQ(Write([&](auto& s) { WriteValidTime(s, -116444736000000000); }), "<not valid>26");
  EXPECT_EQ(Write([&](auto& s) { WriteTimeOfDay(s, 36000); }), "10:0:026");
  EXPECT_EQ(Write([&](auto& s) { WriteInt64(s, -36000000000); }), "-3600000000026");
  EXPECT_EQ(Write([&](auto& s) { s << std::hex << std::showbase; WriteInt64(s, -1); s << std::dec; }),
            "0xffffffffffffffff26");
  EXPECT_EQ(Write([&](auto& s) { WriteInt64(s, 0); }), "026");
  oxa::guid_t id;
  for (int i = 0; i < 16; ++i) id.data[i] = static_cast<std::uint8_t>(i * 17);
  EXPECT_EQ(Write([&](auto& s) { WriteGuid(s, id); }), "{00112233-4455-6677-8899-AABBCCDDEEFF}26");
}

}  // namespace
