// oxa::scheduler::Scheduler, the published scheduler service. It counts the calls in
// progress, refuses every call after Shutdown with 0x8000006a and forwards everything to
// its implementation, which it releases once the calls in progress have ended.
#pragma once

#include <atomic>
#include <cstdint>

#include "oxa/ishutdown.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/scheduler/ischedule_conditions_checker.h"
#include "oxa/scheduler/ischeduler.h"
#include "oxa/scheduler/ischeduler_construct.h"
#include "oxa/scheduler/ischeduler_settings.h"

namespace oxa::scheduler {

class SchedulerImpl;

class Scheduler : public IScheduler,
                  public ISchedulerConstruct,
                  public ISchedulerSettings,
                  public IScheduleConditionsChecker,
                  public IShutdown,
                  public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  using interfaces =
      interface_list<IScheduler, ISchedulerSettings, IScheduleConditionsChecker, ISchedulerConstruct, IShutdown>;
  using creation_policy = LocatorObjectFactory;

  explicit Scheduler(IServiceLocator* locator);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Makes the implementation and loads the schedules; a locator without persistent
  // storage or storage serializer fails here with the locator's result.
  result_t FinishConstruction();

  result_t AttachReceiver(const guid_t& receiverId, IScheduleReceiver* receiver) override;
  result_t DetachReceiver(const guid_t& receiverId) override;
  result_t GetReceivers(types::vector_t<guid_t>* receiverIds) override;
  result_t GetReceiver(const guid_t& receiverId, IScheduleReceiver** receiver) override;
  result_t SetSchedule(const guid_t& receiverId, std::uint32_t scheduleId, const anydescrptr_t& schedule) override;
  result_t RemoveSchedule(const guid_t& receiverId, std::uint32_t scheduleId) override;
  result_t GetSchedule(const guid_t& receiverId, std::uint32_t scheduleId, anydescrptr_t* schedule) override;
  result_t GetSchedules(const guid_t& receiverId, types::vector_t<ScheduleDescriptor>* schedules) override;
  result_t StartScheduling() override;
  result_t StopScheduling() override;
  result_t PumpScheduleEvents() override;

  result_t Construct(const SchedulerSettings& settings) override;
  result_t SetSettings(const SchedulerSettings& settings) override;
  result_t GetSettings(SchedulerSettings* settings) override;
  result_t CheckConditions(std::int64_t time, const ScheduleConditions& conditions, std::int64_t* adjusted) override;
  // 0 when shut down now, 1 when already shut down.
  result_t Shutdown() override;

 private:
  template <class F>
  result_t Call(F&& f) noexcept;
  void ReleaseImpl() noexcept;

  std::atomic<std::int32_t> m_shutdown{0};
  std::atomic<std::int32_t> m_activeCalls{0};
  std::atomic<SchedulerImpl*> m_impl{nullptr};
};

}  // namespace oxa::scheduler
