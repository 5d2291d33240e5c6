// Implemented by the clients of the scheduler: called when one of their schedules fires.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"

namespace oxa::scheduler {

class IScheduleReceiver : public IObject {
 public:
  OXA_INTERFACE_ID(0x34fb3221u);
  // The schedule scheduleId of this receiver has fired. A failure is only traced.
  virtual result_t ProcessSchedule(std::uint32_t scheduleId) = 0;

 protected:
  ~IScheduleReceiver() = default;
};

}  // namespace oxa::scheduler
