// The scheduler's settings; a change of mode takes effect at the next pump.
#pragma once

#include "oxa/rtl/iobject.h"
#include "oxa/scheduler/scheduler_settings.h"

namespace oxa::scheduler {

class ISchedulerSettings : public IObject {
 public:
  OXA_INTERFACE_ID(0x128a5adau);
  virtual result_t SetSettings(const SchedulerSettings& settings) = 0;
  virtual result_t GetSettings(SchedulerSettings* settings) = 0;

 protected:
  ~ISchedulerSettings() = default;
};

}  // namespace oxa::scheduler
