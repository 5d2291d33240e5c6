#include "oxa/rtl/datetime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

#include "oxa/rtl/clock.h"

namespace {

namespace dt = oxa::datetime;

// A clock whose readings the test sets.
class FakeClock final : public dt::ClockProvider {
 public:
  bool ReadWallClock(std::timespec& now) noexcept override {
    now = wall;
    return wall_ok;
  }
  bool ReadMonotonicClock(std::timespec& now) noexcept override {
    now = monotonic;
    return true;
  }
  std::timespec wall{};
  std::timespec monotonic{};
  bool wall_ok = true;
};

// Runs f, which must throw TimeSystemError; returns its text.
template <class F>
std::u16string TimeErrorText(F&& f) {
  try {
    f();
  } catch (const dt::TimeSystemError& e) {
    EXPECT_EQ(e.Code(), oxa::eInvalidArgument);
    EXPECT_STREQ(e.what(), "TimeSystemError");
    return std::u16string(e.StoredText().data(), e.StoredText().size());
  }
  ADD_FAILURE() << "no TimeSystemError";
  return u"";
}

class DateTime : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    had_tz_ = tz != nullptr;
    if (tz) previous_tz_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (had_tz_)
      setenv("TZ", previous_tz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool had_tz_ = false;
  std::string previous_tz_;
};

TEST_F(DateTime, FileTimeToPosixTime) {
  struct Case {
    std::int64_t timestamp;
    std::int64_t expected;
  };
  const Case cases[] = {
      {116444736000000000, 0},
      {0, -116444736000000000},
      {-1, -116444736000000001},  // "not set" passes
      {116444736000000000 + 10000000, 10000000},
      {INT64_MAX, INT64_MAX - 116444736000000000},
  };
  for (const Case& c : cases) EXPECT_EQ(dt::FileTimeToPosixTime(c.timestamp), c.expected) << c.timestamp;
  EXPECT_EQ(dt::kPosixTimeNotSet, -116444736000000001);

  for (std::int64_t bad : {INT64_MIN, std::int64_t(-2), std::int64_t(-116444736000000000)}) {
    EXPECT_EQ(TimeErrorText([&] { dt::FileTimeToPosixTime(bad); }), u"Invalid utc timestamp for posix platform");
  }
}

TEST_F(DateTime, SystemTimeComesFromTheClockSeam) {
  FakeClock clock;
  dt::ScopedClockProvider scoped(clock);
  clock.wall = {1, 2000};  // 1970-01-01 00:00:01.000002
  EXPECT_EQ(dt::GetSystemTime(), 10000020);
  clock.wall = {1700000000, 999999999};  // sub-microsecond digits are dropped
  EXPECT_EQ(dt::GetSystemTime(), 17000000009999990);
  clock.wall_ok = false;
  EXPECT_EQ(TimeErrorText([] { dt::GetSystemTime(); }), u"Cannot get system time");

  clock.monotonic = {5, 250000000};
  EXPECT_EQ(dt::MonotonicMilliseconds(), 5250u);
}

TEST(ClockSeam, SystemProviderIsRestored) {
  FakeClock clock;
  {
    dt::ScopedClockProvider scoped(clock);
    EXPECT_EQ(&dt::GetClockProvider(), &clock);
  }
  EXPECT_EQ(&dt::GetClockProvider(), &dt::SystemClockProvider());
  // The real clock: after 2020 and monotonic readings do not go back.
  EXPECT_GT(dt::GetSystemTime(), std::int64_t(1577836800) * 10000000);
  const std::uint64_t first = dt::MonotonicMilliseconds();
  EXPECT_GE(dt::MonotonicMilliseconds(), first);
}

TEST_F(DateTime, TimeFromComponentsMatchesTheCalendar) {
  struct Case {
    int sec, min, hour, day, month, year;
    std::int64_t expected_seconds;
  };
  const Case cases[] = {
      {0, 0, 0, 1, 0, 70, 0},
      {1, 0, 0, 1, 0, 70, 1},
      {59, 59, 23, 31, 11, 69, -1},
      {0, 0, 0, 1, 0, -299, -11644473600},     // 1601-01-01
      {0, 0, 0, 29, 1, 100, 951782400},        // 2000-02-29 (leap: divisible by 400)
      {0, 0, 0, 29, 1, 0, -2203891200},        // 1900-02-29 is 1900-03-01 (not leap)
      {0, 0, 0, 1, 2, 0, -2203891200},
      {0, 0, 0, 29, 1, 104, 1078012800},       // 2004-02-29
      {0, 0, 24, 31, 11, 99, 946684800},       // hour 24 carries to 2000-01-01
      {0, 0, 0, 32, 0, 100, 949363200},        // day 32 of January is February 1st
      {0, 0, 0, 1, 12, 99, 946684800},         // month 12 is January of the next year
      {0, 0, 0, 1, -1, 100, 944006400},        // month -1 is December of the year before
      {0, 0, 0, 0, 2, 100, 951782400},         // day 0 of March is February 29th
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dt::TimeFromComponents(c.sec, c.min, c.hour, c.day, c.month, c.year), c.expected_seconds * 10000000)
        << c.year + 1900 << "-" << c.month + 1 << "-" << c.day;
  }

  // Every month start from 1601 to 2400 agrees with the C library.
  for (int year = -299; year <= 500; year += 7) {
    for (int month = 0; month < 12; ++month) {
      std::tm t{};
      t.tm_year = year;
      t.tm_mon = month;
      t.tm_mday = 1 + (year + 300 + month) % 28;
      t.tm_hour = month;
      std::tm copy = t;  // timegm normalises its argument
      const std::int64_t expected = static_cast<std::int64_t>(timegm(&copy)) * 10000000;
      ASSERT_EQ(dt::TimeFromComponents(t), expected) << year + 1900 << "-" << month + 1;
    }
  }

  EXPECT_EQ(TimeErrorText([] { dt::TimeFromComponents(0, 0, 0, 31, 11, -300); }),
            u"Cannot convert time to calendar representation");
}

TEST_F(DateTime, BreakDownInUtc) {
  struct Case {
    std::int64_t ticks;
    int sec, min, hour, day, month, year, wday, yday;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 1, 0, 70, 4, 0},                       // Thursday
      {-5, 0, 0, 0, 1, 0, 70, 4, 0},                      // truncated toward zero: second 0
      {-10000001, 59, 59, 23, 31, 11, 69, 3, 364},        // one second before 1970
      {951782400LL * 10000000, 0, 0, 0, 29, 1, 100, 2, 59},  // 2000-02-29, Tuesday
      {-11644473600LL * 10000000, 0, 0, 0, 1, 0, -299, 1, 0},  // 1601-01-01, Monday
      {4102444799LL * 10000000, 59, 59, 23, 31, 11, 199, 4, 364},  // 2099-12-31
  };
  for (const Case& c : cases) {
    for (int variant = 0; variant < 2; ++variant) {
      const std::tm t = variant == 0 ? dt::TimeToComponents(c.ticks) : dt::BreakDownUtcTime(c.ticks);
      EXPECT_EQ(t.tm_sec, c.sec) << c.ticks;
      EXPECT_EQ(t.tm_min, c.min) << c.ticks;
      EXPECT_EQ(t.tm_hour, c.hour) << c.ticks;
      EXPECT_EQ(t.tm_mday, c.day) << c.ticks;
      EXPECT_EQ(t.tm_mon, c.month) << c.ticks;
      EXPECT_EQ(t.tm_year, c.year) << c.ticks;
      EXPECT_EQ(t.tm_wday, c.wday) << c.ticks;
      EXPECT_EQ(t.tm_yday, c.yday) << c.ticks;
      if (c.ticks % 10000000 == 0) {
        EXPECT_EQ(dt::TimeFromComponents(t), c.ticks);
      }
    }
  }
  // The calendar breakdown refuses years up to 1600.
  EXPECT_EQ(TimeErrorText([] { dt::BreakDownUtcTime(-11644473601LL * 10000000); }),
            u"Cannot represent time in broken down format");
}

TEST_F(DateTime, LocalTimeThroughThePlatform) {
  std::tm t = dt::PosixTimeToLocalTime(-5);  // half a microsecond before 1970: 0 seconds
  EXPECT_EQ(t.tm_year, 70);
  EXPECT_EQ(t.tm_sec, 0);
  EXPECT_EQ(dt::MakeLocalTime(t), 0);
  EXPECT_EQ(dt::LocalTimeFromComponents(0, 0, 24, 31, 11, 99), 946684800LL * 10000000);

  std::tm beyond{};  // the year overflows while the month is normalised
  beyond.tm_year = INT_MAX;
  beyond.tm_mon = INT_MAX;
  beyond.tm_mday = 31;
  EXPECT_EQ(TimeErrorText([&] { dt::MakeLocalTime(beyond); }), u"Cannot convert time to calendar representation");
}

}  // namespace
