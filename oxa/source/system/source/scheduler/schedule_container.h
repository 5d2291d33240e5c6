// The scheduler's schedules: one entry per (receiver id, schedule id) with its schedule
// and firing state. Decides which schedules are due, keeps the nearest firing time,
// counts runs, disables or deletes schedules that run out, parks schedules whose receiver
// is missing, notices shifts of the local time, and writes itself to and reads itself
// from a storage tree (node "schedules", one "descriptor" child per schedule).
//
// Entries are never removed, only marked free, so that entry indexes stay stable while
// fired records are in flight. Every operation runs under the container's recursive
// mutex; ScheduleFailed takes the receiver container's mutex inside it, never the reverse.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "fire_time.h"
#include "oxa/iallocator.h"
#include "oxa/istorage.h"
#include "oxa/istorage_serializer.h"
#include "oxa/itracer.h"
#include "oxa/rtl/anydescrptr.h"
#include "oxa/rtl/guid.h"
#include "oxa/rtl/trace_stream.h"
#include "oxa/rtl/vector.h"
#include "oxa/scheduler/schedule_entry.h"
#include "receiver_container.h"

namespace oxa::scheduler {

// One schedule handed to the service for delivery.
struct FiredSchedule {
  std::uint32_t index = 0;
  guid_t receiverId;
  std::uint32_t scheduleId = 0;
};

class ScheduleContainer {
 public:
  // Bits of an entry's state.
  static constexpr std::uint8_t kFree = 0x01;
  static constexpr std::uint8_t kFired = 0x02;
  static constexpr std::uint8_t kTemporarilyDisabled = 0x04;
  static constexpr std::uint8_t kWaitingForReceiver = 0x08;
  static constexpr std::uint8_t kModified = 0x10;

  // The allocator copies the schedules (one reference kept).
  ScheduleContainer(ITracer* tracer, IAllocator* allocator);
  ScheduleContainer(const ScheduleContainer&) = delete;
  ScheduleContainer& operator=(const ScheduleContainer&) = delete;

  // Adds or replaces a schedule. A holder that is empty, is no schedule kind, or holds a
  // seconds or daily schedule with a period of 0 is refused with 0x80000046.
  result_t SetSchedule(const guid_t& receiverId, std::uint32_t scheduleId, const anydescrptr_t& schedule);
  // 0 also when there is no such schedule.
  result_t RemoveSchedule(const guid_t& receiverId, std::uint32_t scheduleId);
  // Replaces *schedule with a copy; 0x8000004c when none.
  result_t GetSchedule(const guid_t& receiverId, std::uint32_t scheduleId, anydescrptr_t* schedule);
  // Appends the receiver's schedules (disabled included) with their next fire times.
  result_t GetSchedules(const guid_t& receiverId, types::vector_t<ScheduleDescriptor>* schedules);
  // Appends the due entries in index order and marks them fired.
  result_t GetFiredSchedules(std::int64_t now, std::vector<FiredSchedule>& fired);
  result_t ScheduleDone(std::uint32_t index, std::int64_t deliveryTime);
  result_t ScheduleFailed(std::uint32_t index, ReceiverContainer& receivers);
  std::int64_t GetNearestFireTime();
  result_t ReEnableSchedules(const guid_t& receiverId);
  // AdjustToConditions of the entry's schedule for a date-time, with the window read in
  // the schedule's own time type (as its firing times were computed).
  result_t CheckEntryConditions(std::uint32_t index, std::int64_t dateTime);
  // A fired entry whose conditions refused the firing at dateTime: ScheduleFailed, and an
  // entry that would be due again at once waits for the next allowed instant (or is
  // disabled when none follows), so that a refused firing is never retried in a loop.
  result_t ScheduleRefused(std::uint32_t index, std::int64_t dateTime, ReceiverContainer& receivers);
  // 0, 0x8000004c without storage or serializer, or the failing step's result.
  result_t LoadFromStorage(IStorage* storage, IStorageSerializer* serializer);
  // The storage's commit result, or 0x80000063 without storage or serializer.
  result_t SaveToStorage(IStorage* storage, IStorageSerializer* serializer);
  bool IsModified();

  std::int64_t StartTime() const noexcept { return m_startTime; }

 private:
  struct Entry {
    ScheduleEntry stored;  // ids, schedule, stored delivery time, disabled flag
    std::int64_t fireTime = kNoTime;
    std::int64_t effectiveFireTime = kNoTime;
    std::int64_t lastDelivery = kNoTime;
    std::uint8_t state = 0;
  };

  static bool TakesPart(const Entry& e) noexcept;
  static guid_t ReceiverOf(const Entry& e) noexcept;
  static std::uint32_t ScheduleIdOf(const Entry& e) noexcept;
  static ScheduleBase& BaseOf(Entry& e) noexcept;
  bool Matches(const Entry& e, const guid_t& receiverId, std::uint32_t scheduleId) const noexcept;
  void MergeNearest(std::int64_t t) noexcept;
  void RecomputeNearest() noexcept;
  void UpdateFireTime(std::uint32_t index);
  void RecalculateFireTimes();
  bool CheckLocalTimeShift();
  void TraceIds(detail::TraceStream& s, const Entry& e, const char* separator = ".") noexcept;

  ITracer* m_tracer;
  std::int64_t m_startTime;
  objptr_t<IAllocator> m_allocator;
  std::recursive_mutex m_mutex;
  std::vector<Entry> m_entries;
  std::int64_t m_nearestFireTime = kNoTime;
  std::int64_t m_localOffset = 0;
  bool m_modified = false;
  std::uint32_t m_waitingCount = 0;
  std::uint32_t m_seed;
};

}  // namespace oxa::scheduler
