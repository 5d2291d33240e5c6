// The scheduler's implementation: the receiver table and the schedule container, the
// framework timer armed for the nearest firing time, the pump that delivers due
// schedules in the pumping thread (synchronous mode) or on a private thread pool
// (asynchronous mode), and the throttled saving of the schedules.
//
// Locks, all recursive, taken in this order when nested: pump, state, then a
// container's own. The pool mutex is released before the state mutex is taken. No
// scheduler mutex but the pump mutex is held while a receiver runs.
#pragma once

#include <cstdint>
#include <mutex>

#include "oxa/iallocator.h"
#include "oxa/iservice_locator.h"
#include "oxa/ithread_pool.h"
#include "oxa/itimer.h"
#include "oxa/itracer.h"
#include "oxa/rtl/anydescrptr.h"
#include "oxa/rtl/guid.h"
#include "oxa/rtl/vector.h"
#include "oxa/scheduler/ischedule_receiver.h"
#include "oxa/scheduler/schedule_entry.h"
#include "oxa/scheduler/scheduler_settings.h"
#include "receiver_container.h"
#include "schedule_container.h"

namespace oxa::scheduler {

class SchedulerTimerTask;

// What a callback task calls for its fired schedule.
class IProcessSchedule {
 public:
  virtual void ProcessSchedule(const FiredSchedule& fired) = 0;

 protected:
  ~IProcessSchedule() = default;
};

class SchedulerImpl : public IProcessSchedule {
 public:
  SchedulerImpl(IServiceLocator* locator, ITracer* tracer, IAllocator* allocator);
  ~SchedulerImpl();
  SchedulerImpl(const SchedulerImpl&) = delete;
  SchedulerImpl& operator=(const SchedulerImpl&) = delete;

  // Takes the storage and the serializer, makes the timer task and loads the schedules.
  result_t Init();
  // Stops, saves whatever the save time, and leaves nothing running.
  void FinalRelease();

  result_t AttachReceiver(const guid_t& receiverId, IScheduleReceiver* receiver);
  result_t DetachReceiver(const guid_t& receiverId);
  result_t GetReceivers(types::vector_t<guid_t>* receiverIds);
  result_t GetReceiver(const guid_t& receiverId, IScheduleReceiver** receiver);
  result_t SetSchedule(const guid_t& receiverId, std::uint32_t scheduleId, const anydescrptr_t& schedule);
  result_t RemoveSchedule(const guid_t& receiverId, std::uint32_t scheduleId);
  result_t GetSchedule(const guid_t& receiverId, std::uint32_t scheduleId, anydescrptr_t* schedule);
  result_t GetSchedules(const guid_t& receiverId, types::vector_t<ScheduleDescriptor>* schedules);
  result_t StartScheduling();
  result_t StopScheduling();
  result_t PumpScheduleEvents();
  result_t Construct(const SchedulerSettings& settings);
  result_t SetSettings(const SchedulerSettings& settings);
  result_t GetSettings(SchedulerSettings* settings);

  // What the timer task runs when the nearest firing time has come.
  void ProcessEventsByTimer();
  void ProcessSchedule(const FiredSchedule& fired) override;

 private:
  result_t UpdateTimer(bool pumpWhenDue);
  result_t SetTimer();
  result_t PumpSync();
  result_t PumpAsync();
  result_t QueueCallbackTask(IThreadPool* pool, const FiredSchedule& fired);
  result_t CreateThreadPool();
  void DeliverSchedule(const FiredSchedule& fired);
  void SaveSchedulesIfDue();
  void SaveSchedules();
  void TraceFailedCheck(const char* message, int line, const char* expression, result_t result,
                        const char* condition = "OXA_SUCCEEDED(_result)");

  objptr_t<IServiceLocator> m_locator;
  objptr_t<ITracer> m_tracer;
  objptr_t<IAllocator> m_allocator;

  std::recursive_mutex m_stateMutex;
  bool m_started = false;
  objptr_t<ITimer> m_timer;
  objptr_t<SchedulerTimerTask> m_timerTask;
  bool m_armed = false;
  bool m_async = false;
  std::int64_t m_nearestFireTime = kNoTime;
  std::int64_t m_nextSaveTime;

  std::recursive_mutex m_poolMutex;
  objptr_t<IThreadPool> m_threadPool;

  std::recursive_mutex m_pumpMutex;
  ScheduleContainer m_schedules;
  ReceiverContainer m_receivers;
};

}  // namespace oxa::scheduler
