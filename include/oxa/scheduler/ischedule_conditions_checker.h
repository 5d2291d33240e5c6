// Checks an instant against a schedule's time window (read in UTC) and date range.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/scheduler/schedule_conditions.h"

namespace oxa::scheduler {

class IScheduleConditionsChecker : public IObject {
 public:
  OXA_INTERFACE_ID(0xcdf64fdfu);
  // time and *adjusted are date-times. 0: time is allowed (*adjusted = time); 1: it is
  // not and *adjusted is the start of the next allowed window; 0x8000004a: no allowed
  // instant follows.
  virtual result_t CheckConditions(std::int64_t time, const ScheduleConditions& conditions,
                                   std::int64_t* adjusted) = 0;

 protected:
  ~IScheduleConditionsChecker() = default;
};

}  // namespace oxa::scheduler
