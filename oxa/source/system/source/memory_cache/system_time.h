// The wall-clock time that stamps each sector's last access.
#pragma once

#include <cstdint>

namespace oxa::detail {

// 100-ns units since 1970-01-01 UTC (seconds × 10,000,000 + microseconds × 10).
// Throws datetime::TimeSystemError when the clock cannot be read.
std::int64_t CurrentSystemTime();

}  // namespace oxa::detail
