#include "core_descriptor_providers.h"

namespace oxa {

namespace {
template <class T>
constexpr SerObjDescriptorCell* CellOf() noexcept {
  return &ser_descriptor_traits<T>::cell;
}

// Registration order is fixed.
constexpr SerObjDescriptorCell* kOxaServices[] = {
    CellOf<ipv4_t>(),
    CellOf<ipv6_t>(),
    CellOf<ip_t>(),
    CellOf<ipv4_endpoint_t>(),
    CellOf<ipv6_endpoint_t>(),
    CellOf<ip_endpoint_t>(),
    CellOf<scheduler::ScheduleConditions>(),
    CellOf<scheduler::ScheduleBase>(),
    CellOf<scheduler::DailySchedule>(),
    CellOf<scheduler::ExactTimeSchedule>(),
    CellOf<scheduler::MonthlySchedule>(),
    CellOf<scheduler::OnStartSchedule>(),
    CellOf<scheduler::SecondsSchedule>(),
    CellOf<scheduler::WeeklySchedule>(),
    CellOf<scheduler::ScheduleDescriptor>(),
    CellOf<scheduler::ScheduleEntry>(),
    CellOf<scheduler::SchedulerSettings>(),
    CellOf<ThreadManagerSettings>(),
    CellOf<ThreadPoolSettings>(),
    CellOf<MemoryCacheSettings2>(),
};

constexpr SerObjDescriptorCell* kThreadManager[] = {
    CellOf<ThreadPoolSettings>(),
    CellOf<ThreadManagerSettings>(),
    CellOf<ThreadPoolParams>(),
};
}  // namespace

types::range_t<SerObjDescriptorCell* const*> OxaServicesMetaInfoDescriptors::Descriptors() noexcept {
  return {kOxaServices, kOxaServices + std::size(kOxaServices)};
}

types::range_t<SerObjDescriptorCell* const*> ThreadManagerMetaInfoDescriptors::Descriptors() noexcept {
  return {kThreadManager, kThreadManager + std::size(kThreadManager)};
}

}  // namespace oxa
