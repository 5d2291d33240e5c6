// The descriptors of the core services' structures. Unsigned members that the stored
// format codes as 32-bit integers (code 18) say so explicitly.
#include "oxa/serialization/core_descriptors.h"

using oxa::sertype::kBool;
using oxa::sertype::kByte;
using oxa::sertype::kDateTime;
using oxa::sertype::kInt32;
using oxa::sertype::kInt64;

OXA_SER_DEFINE(oxa::scheduler::ScheduleConditions, "ScheduleConditions",
               OXA_SER_FIELD_CODE(from, kInt32), OXA_SER_FIELD_CODE(duration, kInt32),
               OXA_SER_FIELD_CODE(weekDays, kByte), OXA_SER_FIELD_CODE(monthDays, kInt32),
               OXA_SER_FIELD_CODE(scheduleFrom, kDateTime), OXA_SER_FIELD_CODE(scheduleTo, kDateTime));

OXA_SER_DEFINE(oxa::scheduler::ScheduleBase, "ScheduleBase", OXA_SER_FIELD_CODE(flags, kInt32),
               OXA_SER_FIELD_CODE(executionCount, kInt32), OXA_SER_FIELD_CODE(postponeTime, kInt32),
               OXA_SER_FIELD(conditions), OXA_SER_FIELD_CODE(timeType, kInt32));

OXA_SER_DEFINE(oxa::scheduler::DailySchedule, "DailySchedule", OXA_SER_BASE(oxa::scheduler::ScheduleBase),
               OXA_SER_FIELD_CODE(periodInDays, kInt32), OXA_SER_FIELD_CODE(timeOfDay, kInt32));
OXA_SER_DEFINE(oxa::scheduler::ExactTimeSchedule, "ExactTimeSchedule", OXA_SER_BASE(oxa::scheduler::ScheduleBase),
               OXA_SER_FIELD_CODE(exactTime, kDateTime));
OXA_SER_DEFINE(oxa::scheduler::MonthlySchedule, "MonthlySchedule", OXA_SER_BASE(oxa::scheduler::ScheduleBase),
               OXA_SER_FIELD_CODE(monthDays, kInt32), OXA_SER_FIELD_CODE(timeOfDay, kInt32));
OXA_SER_DEFINE(oxa::scheduler::OnStartSchedule, "OnStartSchedule", OXA_SER_BASE(oxa::scheduler::ScheduleBase),
               OXA_SER_FIELD_CODE(delayInSeconds, kInt32));
OXA_SER_DEFINE(oxa::scheduler::SecondsSchedule, "SecondsSchedule", OXA_SER_BASE(oxa::scheduler::ScheduleBase),
               OXA_SER_FIELD_CODE(periodInSeconds, kInt32));
OXA_SER_DEFINE(oxa::scheduler::WeeklySchedule, "WeeklySchedule", OXA_SER_BASE(oxa::scheduler::ScheduleBase),
               OXA_SER_FIELD_CODE(weekDays, kByte), OXA_SER_FIELD_CODE(timeOfDay, kInt32));

OXA_SER_DEFINE(oxa::scheduler::ScheduleDescriptor, "ScheduleDescriptor", OXA_SER_FIELD(scheduleReceiverId),
               OXA_SER_FIELD_CODE(scheduleId, kInt32),
               OXA_SER_DESCRIBED_PTR(schedule, oxa::scheduler::ScheduleBase::kSerId));

OXA_SER_DEFINE(oxa::scheduler::ScheduleEntry, "ScheduleEntry", OXA_SER_FIELD(schedule),
               OXA_SER_FIELD_CODE(lastDeliveryTimeForStorage, kDateTime), OXA_SER_FIELD_CODE(isDisabled, kBool));

OXA_SER_DEFINE(oxa::scheduler::SchedulerSettings, "SchedulerSettings",
               OXA_SER_FIELD_CODE(asyncConcurrentSchedulesProcessing, kBool));

OXA_SER_DEFINE(oxa::ThreadManagerSettings, "ThreadManagerSettings", OXA_SER_FIELD_CODE(maximumThreads, kInt32),
               OXA_SER_FIELD_CODE(idleTimeout, kInt32));

OXA_SER_DEFINE(oxa::ThreadPoolSettings, "ThreadPoolSettings", OXA_SER_FIELD_CODE(minimumThreads, kInt32),
               OXA_SER_FIELD_CODE(maximumThreads, kInt32), OXA_SER_FIELD_CODE(taskQueueMaxLength, kInt32),
               OXA_SER_FIELD_CODE(idleTimeout, kInt32), OXA_SER_FIELD_CODE(asyncReservation, kBool));

OXA_SER_DEFINE(oxa::ThreadPoolParams, "ThreadPoolParams", OXA_SER_FIELD_CODE(MinimumThreads, kInt32),
               OXA_SER_FIELD_CODE(MaximumThreads, kInt32), OXA_SER_FIELD_CODE(DefaultThreadPriority, kInt32),
               OXA_SER_FIELD_CODE(AllowTerminating, kBool), OXA_SER_FIELD_CODE(TerminateTimeout, kInt32),
               OXA_SER_FIELD_CODE(YieldTimeout, kInt32), OXA_SER_FIELD_CODE(TasksQueueMaxLen, kInt32),
               OXA_SER_FIELD_CODE(MaxIdleTimeout, kInt32));

OXA_SER_DEFINE(oxa::MemoryCacheSettings2, "MemoryCacheSettings2", OXA_SER_FIELD_CODE(minimumCacheSize, kInt64),
               OXA_SER_FIELD_CODE(maximumCacheSize, kInt64), OXA_SER_FIELD_CODE(shrinkAgeLimit, kInt32));

OXA_SER_DEFINE(oxa::DiskPartitionLocation, "DiskPartitionLocation", OXA_SER_FIELD(FirstSector),
               OXA_SER_FIELD(LastSector));
OXA_SER_DEFINE(oxa::LogicalDriveInfo, "LogicalDriveInfo", OXA_SER_FIELD(DeviceType), OXA_SER_FIELD(SerialNumber),
               OXA_SER_FIELD(FileSystemType), OXA_SER_FIELD(Clusters), OXA_SER_FIELD(BytesPerCluster),
               OXA_SER_FIELD(Bootable), OXA_SER_FIELD(Removable));
OXA_SER_DEFINE(oxa::PhysicalDiskGeometry, "PhysicalDiskGeometry", OXA_SER_FIELD(Cylinders),
               OXA_SER_FIELD(TracksPerCylinder), OXA_SER_FIELD(SectorsPerTrack), OXA_SER_FIELD(BytesPerSector));
