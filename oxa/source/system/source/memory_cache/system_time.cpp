#include "system_time.h"

#include "oxa/rtl/clock.h"
#include "oxa/rtl/exception.h"

namespace oxa::detail {

std::int64_t CurrentSystemTime() {
  std::timespec now{};
  if (!datetime::ReadWallClock(now))
    throw datetime::TimeSystemError(__FILE__, __LINE__, eInvalidArgument, u"Cannot get system time");
  return static_cast<std::int64_t>(now.tv_sec) * 10000000 + static_cast<std::int64_t>(now.tv_nsec / 1000) * 10;
}

}  // namespace oxa::detail
