// Sets the scheduler's processing mode; may be called at any time and more than once.
#pragma once

#include "oxa/rtl/iobject.h"
#include "oxa/scheduler/scheduler_settings.h"

namespace oxa::scheduler {

class ISchedulerConstruct : public IObject {
 public:
  OXA_INTERFACE_ID(0xd70a98e2u);
  virtual result_t Construct(const SchedulerSettings& settings) = 0;

 protected:
  ~ISchedulerConstruct() = default;
};

}  // namespace oxa::scheduler
