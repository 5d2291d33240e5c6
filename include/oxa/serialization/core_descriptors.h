// Descriptors of the core services' own structures (scheduling, thread, thread-pool and
// memory-cache settings, disk descriptions) and the class ids of the two providers that
// publish them. (The disk descriptions are published by the scheduler's provider.)
#pragma once

#include "oxa/disk_structures.h"
#include "oxa/memory_cache_settings.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/ser_descriptor_macros.h"
#include "oxa/scheduler/schedule_base.h"
#include "oxa/scheduler/schedule_conditions.h"
#include "oxa/scheduler/schedule_entry.h"
#include "oxa/scheduler/schedule_kinds.h"
#include "oxa/scheduler/scheduler_settings.h"
#include "oxa/serialization/ip_address_descriptors.h"
#include "oxa/thread_manager_settings.h"
#include "oxa/thread_pool_params.h"
#include "oxa/thread_pool_settings.h"

namespace oxa {
// Publishes the address, schedule, scheduler, thread manager, thread pool and memory
// cache descriptors (20).
inline constexpr clsid_t kClsidOxaServicesMetaInfoDescriptors = 0xca52fe06u;
// Publishes ThreadPoolSettings, ThreadManagerSettings and ThreadPoolParams.
inline constexpr clsid_t kClsidThreadManagerMetaInfoDescriptors = 0xe8a0f48bu;
}  // namespace oxa

OXA_SER_DECLARE(oxa::scheduler::ScheduleConditions, oxa::scheduler::ScheduleConditions::kSerId);
OXA_SER_DECLARE(oxa::scheduler::ScheduleBase, oxa::scheduler::ScheduleBase::kSerId);
OXA_SER_DECLARE(oxa::scheduler::DailySchedule, oxa::scheduler::DailySchedule::kSerId);
OXA_SER_DECLARE(oxa::scheduler::ExactTimeSchedule, oxa::scheduler::ExactTimeSchedule::kSerId);
OXA_SER_DECLARE(oxa::scheduler::MonthlySchedule, oxa::scheduler::MonthlySchedule::kSerId);
OXA_SER_DECLARE(oxa::scheduler::OnStartSchedule, oxa::scheduler::OnStartSchedule::kSerId);
OXA_SER_DECLARE(oxa::scheduler::SecondsSchedule, oxa::scheduler::SecondsSchedule::kSerId);
OXA_SER_DECLARE(oxa::scheduler::WeeklySchedule, oxa::scheduler::WeeklySchedule::kSerId);
OXA_SER_DECLARE(oxa::scheduler::ScheduleDescriptor, oxa::scheduler::ScheduleDescriptor::kSerId);
OXA_SER_DECLARE(oxa::scheduler::ScheduleEntry, oxa::scheduler::ScheduleEntry::kSerId);
OXA_SER_DECLARE(oxa::scheduler::SchedulerSettings, oxa::scheduler::SchedulerSettings::kSerId);
OXA_SER_DECLARE(oxa::ThreadManagerSettings, oxa::ThreadManagerSettings::kSerId);
OXA_SER_DECLARE(oxa::ThreadPoolSettings, oxa::ThreadPoolSettings::kSerId);
OXA_SER_DECLARE(oxa::ThreadPoolParams, oxa::ThreadPoolParams::kSerId);
OXA_SER_DECLARE(oxa::MemoryCacheSettings2, oxa::MemoryCacheSettings2::kSerId);
OXA_SER_DECLARE(oxa::DiskPartitionLocation, oxa::DiskPartitionLocation::kSerId);
OXA_SER_DECLARE(oxa::LogicalDriveInfo, oxa::LogicalDriveInfo::kSerId);
OXA_SER_DECLARE(oxa::PhysicalDiskGeometry, oxa::PhysicalDiskGeometry::kSerId);
