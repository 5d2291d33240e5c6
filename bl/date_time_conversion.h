// Conversions between the framework's date-time of the entity values (100-ns units since
// 1601-01-01 UTC) and the record layer's UTC time, both in whole seconds.
#pragma once

#include <cstdint>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "oxa/rtl/datetime.h"

namespace vlt::bl::helpers {

// The same instant as a ptime in whole seconds (the framework's calendar split, which cuts
// the fraction toward 1970). A value below -1 throws oxa::datetime::TimeSystemError; a year
// beyond boost's range (after 9999) throws boost's year exception. 0 gives 1601-01-01
// 00:00:00.
boost::posix_time::ptime DateTimeToPtime(const oxa::datetime_t& dateTime);

// The calendar fields of time (year to whole second, no time-zone shift) as a framework
// date-time. A year before 1601 throws oxa::datetime::TimeSystemError; a time that is no
// date (not_a_date_time, infinities) throws boost's exception for it.
oxa::datetime_t PtimeToDateTime(const boost::posix_time::ptime& time);

}  // namespace vlt::bl::helpers
