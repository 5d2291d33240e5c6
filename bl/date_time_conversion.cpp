#include "bl/date_time_conversion.h"

#include <ctime>

#include <boost/date_time/posix_time/conversion.hpp>

#include "oxa/rtl/datetime.h"

namespace vlt::bl::helpers {

boost::posix_time::ptime DateTimeToPtime(const oxa::datetime_t& dateTime) {
    const std::int64_t posixTime = oxa::datetime::FileTimeToPosixTime(dateTime);
    const std::tm fields = oxa::datetime::BreakDownUtcTime(posixTime);
    return boost::posix_time::ptime_from_tm(fields);
}

oxa::datetime_t PtimeToDateTime(const boost::posix_time::ptime& time) {
    const boost::gregorian::date date = time.date();
    const boost::posix_time::time_duration timeOfDay = time.time_of_day();
    const std::int64_t posixTime = oxa::datetime::TimeFromComponents(
        static_cast<int>(timeOfDay.seconds()), static_cast<int>(timeOfDay.minutes()),
        static_cast<int>(timeOfDay.hours()), static_cast<int>(date.day()), static_cast<int>(date.month()) - 1,
        static_cast<int>(date.year()) - 1900);
    return posixTime + oxa::datetime::kEpochDifference;
}

}  // namespace vlt::bl::helpers
