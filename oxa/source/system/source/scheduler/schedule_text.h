// The texts of schedules, date-times, times of day and offsets in the scheduler's trace
// lines, written into the framework's trace stream with its number formatting.
#pragma once

#include <cstdint>

#include "oxa/rtl/anydescrptr.h"
#include "oxa/rtl/guid.h"
#include "oxa/rtl/trace_stream.h"

namespace oxa::scheduler {

// A stored date-time (ticks since 1601; 0 writes "<not set>"), broken down in local time
// or in UTC (then ending in "GMT").
void WriteDateTime(detail::TraceStream& s, std::int64_t dateTime, bool local) noexcept;
// A time in ticks since 1970 as UTC date-time text, or "<not valid>".
void WriteValidTime(detail::TraceStream& s, std::int64_t ticks) noexcept;
// Seconds after midnight as hours:minutes:seconds without padding.
void WriteTimeOfDay(detail::TraceStream& s, std::uint32_t seconds) noexcept;
// A signed 64-bit number in the stream's base.
void WriteInt64(detail::TraceStream& s, std::int64_t value) noexcept;
// A receiver id as {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} over bytes 0 to 15.
void WriteGuid(detail::TraceStream& s, const guid_t& id) noexcept;
// The schedule in a holder; the stream's base is decimal afterwards.
void WriteSchedule(detail::TraceStream& s, const anydescrptr_t& schedule) noexcept;

}  // namespace oxa::scheduler

namespace oxa::detail {
TraceStream& operator<<(TraceStream& s, const anydescrptr_t& schedule) noexcept;
TraceStream& operator<<(TraceStream& s, const anydescrptr_t* schedule) noexcept;
}  // namespace oxa::detail
