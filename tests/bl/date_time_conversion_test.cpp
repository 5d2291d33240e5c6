#include "bl/date_time_conversion.h"

#include <cstdint>
#include <stdexcept>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include "oxa/rtl/datetime.h"

namespace {

using boost::gregorian::date;
using boost::posix_time::ptime;
using boost::posix_time::time_duration;
using vlt::bl::helpers::DateTimeToPtime;
using vlt::bl::helpers::PtimeToDateTime;

constexpr std::int64_t kSecond = oxa::datetime::kTicksPerSecond;

// The framework date-time (since 1601) of a UTC calendar time plus ticks.
std::int64_t DateTime(int year, int month, int day, int hour, int minute, int second, std::int64_t ticks = 0) {
    const std::int64_t days = oxa::datetime::detail::DaysFromCivil(year, month, day);
    return ((days * 86400 + hour * 3600 + minute * 60 + second) * kSecond) + ticks +
           oxa::datetime::kEpochDifference;
}

TEST(DateTimeConversion, WholeSecondsBothWays) {
    struct Case {
        std::int64_t dateTime;
        ptime time;
    };
    const Case cases[] = {
        {DateTime(2012, 5, 17, 10, 20, 30, kSecond / 2), ptime(date(2012, 5, 17), time_duration(10, 20, 30))},
        {0, ptime(date(1601, 1, 1), time_duration(0, 0, 0))},
        {DateTime(1970, 1, 1, 0, 0, 0), ptime(date(1970, 1, 1))},
        {DateTime(2000, 2, 29, 23, 59, 59, kSecond - 1), ptime(date(2000, 2, 29), time_duration(23, 59, 59))},
        {DateTime(1969, 12, 31, 23, 59, 59), ptime(date(1969, 12, 31), time_duration(23, 59, 59))},
        {DateTime(9999, 12, 31, 23, 59, 59), ptime(date(9999, 12, 31), time_duration(23, 59, 59))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(boost::posix_time::to_simple_string(c.time));
        EXPECT_EQ(DateTimeToPtime(c.dateTime), c.time);
        const std::int64_t whole = c.dateTime - (c.dateTime % kSecond);
        EXPECT_EQ(PtimeToDateTime(c.time), whole);
        // A fraction of the stored time is dropped on the way back as well.
        EXPECT_EQ(PtimeToDateTime(c.time + boost::posix_time::microseconds(999999)), whole);
    }
}

TEST(DateTimeConversion, OutOfRangeInstantsThrow) {
    // The framework refuses date-times below -1 ("not set"), which would lie before 1601.
    EXPECT_THROW(DateTimeToPtime(-2), oxa::datetime::TimeSystemError);
    EXPECT_THROW(DateTimeToPtime(INT64_MIN), oxa::datetime::TimeSystemError);
    // Year 10001 is beyond boost's calendar.
    EXPECT_THROW(DateTimeToPtime(DateTime(10001, 1, 1, 0, 0, 0)), std::out_of_range);
    EXPECT_THROW(PtimeToDateTime(ptime(date(1600, 12, 31))), oxa::datetime::TimeSystemError);
    EXPECT_THROW(PtimeToDateTime(ptime(boost::posix_time::not_a_date_time)), std::exception);
}

}  // namespace
