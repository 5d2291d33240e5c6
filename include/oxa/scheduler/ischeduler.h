// The scheduler service: calls attached receivers when their schedules fire. Receivers
// are attached under a 16-byte id and own schedules under 32-bit ids of their choosing;
// the schedules are kept in persistent storage, the receivers attach again after every
// start. Times crossing this interface are framework date-times (100-ns since 1601).
#pragma once

#include <cstdint>

#include "oxa/rtl/anydescrptr.h"
#include "oxa/rtl/guid.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/vector.h"
#include "oxa/scheduler/ischedule_receiver.h"
#include "oxa/scheduler/schedule_entry.h"

namespace oxa::scheduler {

// oxa::scheduler::Scheduler, the service.
inline constexpr clsid_t kClsidScheduler = 0xa762e747u;
// SchedulerMetaInfoDescriptors, the descriptors of the scheduler's structures.
inline constexpr clsid_t kClsidSchedulerMetaInfoDescriptors = 0x525425f5u;

class IScheduler : public IObject {
 public:
  OXA_INTERFACE_ID(0x1daa4e9au);

  // Attaches or replaces the receiver of that id and re-enables its waiting schedules.
  virtual result_t AttachReceiver(const guid_t& receiverId, IScheduleReceiver* receiver) = 0;
  // 0 when removed, 1 when there was none; the receiver's schedules stay.
  virtual result_t DetachReceiver(const guid_t& receiverId) = 0;
  // Appends the ids of the attached receivers, ascending.
  virtual result_t GetReceivers(types::vector_t<guid_t>* receiverIds) = 0;
  // The receiver with one reference added; 0x8000004c when none.
  virtual result_t GetReceiver(const guid_t& receiverId, IScheduleReceiver** receiver) = 0;
  // Adds or replaces a schedule (a holder of any schedule kind). A period of 0 is
  // refused with 0x80000046.
  virtual result_t SetSchedule(const guid_t& receiverId, std::uint32_t scheduleId, const anydescrptr_t& schedule) = 0;
  // 0 also when there is no such schedule.
  virtual result_t RemoveSchedule(const guid_t& receiverId, std::uint32_t scheduleId) = 0;
  // A copy of the schedule into *schedule; 0x8000004c when none.
  virtual result_t GetSchedule(const guid_t& receiverId, std::uint32_t scheduleId, anydescrptr_t* schedule) = 0;
  // Appends a descriptor of each schedule of the receiver, disabled ones included.
  virtual result_t GetSchedules(const guid_t& receiverId, types::vector_t<ScheduleDescriptor>* schedules) = 0;
  // Timer-driven mode on.
  virtual result_t StartScheduling() = 0;
  // Timer-driven mode off; cancels the timer and the queued deliveries.
  virtual result_t StopScheduling() = 0;
  // Delivers the schedules that are due now.
  virtual result_t PumpScheduleEvents() = 0;

 protected:
  ~IScheduler() = default;
};

}  // namespace oxa::scheduler
