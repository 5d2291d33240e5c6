#include "scheduler.h"

#include <chrono>
#include <thread>

#include "fire_time.h"
#include "oxa/rtl/exception_handling.h"
#include "scheduler_impl.h"

namespace oxa::scheduler {
namespace {
constexpr const char* kException = "excp\tException in component method: ";
}  // namespace

Scheduler::Scheduler(IServiceLocator* locator) : ObjectRootEx(locator) {}

Scheduler::~Scheduler() { ReleaseImpl(); }

result_t Scheduler::FinishConstruction() {
  auto* impl = new SchedulerImpl(GetServiceLocator(), GetTracer(), GetAllocator());
  const result_t r = impl->Init();
  if (Failed(r)) {
    delete impl;
    return r;
  }
  m_impl.store(impl);
  return sOk;
}

void Scheduler::ReleaseImpl() noexcept {
  if (SchedulerImpl* impl = m_impl.exchange(nullptr)) {
    impl->FinalRelease();
    delete impl;
  }
}

template <class F>
result_t Scheduler::Call(F&& f) noexcept {
  m_activeCalls.fetch_add(1);
  result_t r;
  SchedulerImpl* impl = m_impl.load();
  if (m_shutdown.load() != 0 || !impl) {
    r = eInvalidState;
  } else {
    try {
      r = f(*impl);
    } catch (...) {
      r = ManageException(GetTracer(), ITracer::kError, kException);
    }
  }
  m_activeCalls.fetch_sub(1);
  return r;
}

result_t Scheduler::Shutdown() {
  const std::int32_t previous = m_shutdown.fetch_add(1);
  if (previous != 0 && previous != -1) return sFalse;
  for (std::uint32_t spins = 1; m_activeCalls.load() != 0; ++spins)
    if (spins % 1000 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ReleaseImpl();
  return sOk;
}

result_t Scheduler::AttachReceiver(const guid_t& receiverId, IScheduleReceiver* receiver) {
  return Call([&](SchedulerImpl& i) { return i.AttachReceiver(receiverId, receiver); });
}
result_t Scheduler::DetachReceiver(const guid_t& receiverId) {
  return Call([&](SchedulerImpl& i) { return i.DetachReceiver(receiverId); });
}
result_t Scheduler::GetReceivers(types::vector_t<guid_t>* receiverIds) {
  return Call([&](SchedulerImpl& i) { return i.GetReceivers(receiverIds); });
}
result_t Scheduler::GetReceiver(const guid_t& receiverId, IScheduleReceiver** receiver) {
  return Call([&](SchedulerImpl& i) { return i.GetReceiver(receiverId, receiver); });
}
result_t Scheduler::SetSchedule(const guid_t& receiverId, std::uint32_t scheduleId, const anydescrptr_t& schedule) {
  return Call([&](SchedulerImpl& i) { return i.SetSchedule(receiverId, scheduleId, schedule); });
}
result_t Scheduler::RemoveSchedule(const guid_t& receiverId, std::uint32_t scheduleId) {
  return Call([&](SchedulerImpl& i) { return i.RemoveSchedule(receiverId, scheduleId); });
}
result_t Scheduler::GetSchedule(const guid_t& receiverId, std::uint32_t scheduleId, anydescrptr_t* schedule) {
  return Call([&](SchedulerImpl& i) { return i.GetSchedule(receiverId, scheduleId, schedule); });
}
result_t Scheduler::GetSchedules(const guid_t& receiverId, types::vector_t<ScheduleDescriptor>* schedules) {
  return Call([&](SchedulerImpl& i) { return i.GetSchedules(receiverId, schedules); });
}
result_t Scheduler::StartScheduling() {
  return Call([&](SchedulerImpl& i) { return i.StartScheduling(); });
}
result_t Scheduler::StopScheduling() {
  return Call([&](SchedulerImpl& i) { return i.StopScheduling(); });
}
result_t Scheduler::PumpScheduleEvents() {
  return Call([&](SchedulerImpl& i) { return i.PumpScheduleEvents(); });
}
result_t Scheduler::Construct(const SchedulerSettings& settings) {
  return Call([&](SchedulerImpl& i) { return i.Construct(settings); });
}
result_t Scheduler::SetSettings(const SchedulerSettings& settings) {
  return Call([&](SchedulerImpl& i) { return i.SetSettings(settings); });
}
result_t Scheduler::GetSettings(SchedulerSettings* settings) {
  return Call([&](SchedulerImpl& i) { return i.GetSettings(settings); });
}
result_t Scheduler::CheckConditions(std::int64_t time, const ScheduleConditions& conditions, std::int64_t* adjusted) {
  return Call([&](SchedulerImpl&) {
    if (!adjusted) return eInvalidArgument;
    return AdjustToConditions(time, conditions, adjusted);
  });
}

}  // namespace oxa::scheduler
