#include "scheduler_descriptors.h"

#include <iterator>

namespace oxa {
namespace {

template <class T>
constexpr SerObjDescriptorCell* CellOf() noexcept {
  return &ser_descriptor_traits<T>::cell;
}

// Registration order is fixed; the first failure ends it.
constexpr SerObjDescriptorCell* kScheduler[] = {
    CellOf<scheduler::ScheduleConditions>(), CellOf<scheduler::ScheduleBase>(),
    CellOf<scheduler::DailySchedule>(),      CellOf<scheduler::ExactTimeSchedule>(),
    CellOf<scheduler::MonthlySchedule>(),    CellOf<scheduler::OnStartSchedule>(),
    CellOf<scheduler::SecondsSchedule>(),    CellOf<scheduler::WeeklySchedule>(),
    CellOf<scheduler::ScheduleDescriptor>(), CellOf<scheduler::ScheduleEntry>(),
    CellOf<scheduler::SchedulerSettings>(),  CellOf<PhysicalDiskGeometry>(),
    CellOf<DiskPartitionLocation>(),         CellOf<LogicalDriveInfo>(),
};

}  // namespace

types::range_t<SerObjDescriptorCell* const*> SchedulerMetaInfoDescriptors::Descriptors() noexcept {
  return {kScheduler, kScheduler + std::size(kScheduler)};
}

}  // namespace oxa
