#include "schedule_container.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "oxa/rtl/datetime.h"
#include "oxa/scheduler/schedule_kinds.h"
#include "oxa/serialization/core_descriptors.h"
#include "sched_trace.h"
#include "schedule_text.h"

namespace oxa::scheduler {
namespace {

constexpr const char* kSchedulesNode = "schedules";
constexpr const char* kDescriptorNode = "descriptor";
// The conditions window that a stored schedule without one gets: the whole day but its
// last second.
constexpr std::uint32_t kDefaultDuration = 86399;

std::int64_t Now() { return datetime::GetSystemTime(); }

bool IsScheduleId(std::uint32_t serId) noexcept {
  switch (serId) {
    case ScheduleBase::kSerId:
    case SecondsSchedule::kSerId:
    case DailySchedule::kSerId:
    case WeeklySchedule::kSerId:
    case MonthlySchedule::kSerId:
    case ExactTimeSchedule::kSerId:
    case OnStartSchedule::kSerId:
      return true;
    default:
      return false;
  }
}

std::uint32_t SerIdOf(const anydescrptr_t& h) noexcept {
  return h.object() && h.descriptor() ? h.descriptor()->serId : 0;
}

void TraceCode(ITracer* tracer, const char* text, result_t code) {
  if (SchedTrace t(tracer, ITracer::kError); t)
    t.s() << text << ". code=0x" << std::hex << static_cast<std::uint32_t>(code) << std::dec;
}

}  // namespace

ScheduleContainer::ScheduleContainer(ITracer* tracer, IAllocator* allocator)
    : m_tracer(tracer), m_startTime(Now()), m_allocator(allocator) {
  m_seed = static_cast<std::uint32_t>((m_startTime / kTicksPerSecond) % 2147483647);
  CheckLocalTimeShift();
  if (SchedTrace t(m_tracer, ITracer::kInfo); t) {
    t.s() << "UTC<->Local: ";
    WriteInt64(t.s(), m_localOffset);
  }
}

bool ScheduleContainer::TakesPart(const Entry& e) noexcept {
  return !e.stored.isDisabled && (e.state & (kFree | kFired | kTemporarilyDisabled)) == 0;
}

guid_t ScheduleContainer::ReceiverOf(const Entry& e) noexcept {
  guid_t id;
  std::memcpy(id.data, e.stored.schedule.scheduleReceiverId, sizeof(id.data));
  return id;
}

std::uint32_t ScheduleContainer::ScheduleIdOf(const Entry& e) noexcept {
  return static_cast<std::uint32_t>(e.stored.schedule.scheduleId);
}

ScheduleBase& ScheduleContainer::BaseOf(Entry& e) noexcept {
  // Every kind derives from ScheduleBase as its first base.
  return *static_cast<ScheduleBase*>(e.stored.schedule.schedule.object());
}

bool ScheduleContainer::Matches(const Entry& e, const guid_t& receiverId, std::uint32_t scheduleId) const noexcept {
  return (e.state & kFree) == 0 && ScheduleIdOf(e) == scheduleId && ReceiverOf(e) == receiverId;
}

void ScheduleContainer::TraceIds(detail::TraceStream& s, const Entry& e, const char* separator) noexcept {
  WriteGuid(s, ReceiverOf(e));
  s << separator << ScheduleIdOf(e);
}

void ScheduleContainer::MergeNearest(std::int64_t t) noexcept {
  if (!IsValidTime(m_nearestFireTime) || t < m_nearestFireTime) m_nearestFireTime = t;
}

void ScheduleContainer::RecomputeNearest() noexcept {
  m_nearestFireTime = kNoTime;
  for (const Entry& e : m_entries)
    if (TakesPart(e)) MergeNearest(e.effectiveFireTime);
}

bool ScheduleContainer::CheckLocalTimeShift() {
  const std::int64_t now = Now();
  const std::int64_t offset =
      datetime::MakeUtcTime(datetime::PosixTimeToLocalTime(now)) - datetime::MakeUtcTime(datetime::BreakDownUtcTime(now));
  if (offset == m_localOffset) return false;
  if (SchedTrace t(m_tracer, ITracer::kInfo); t) {
    t.s() << "local time has shifted: ";
    WriteInt64(t.s(), m_localOffset);
    t.s() << " -> ";
    WriteInt64(t.s(), offset);
  }
  m_localOffset = offset;
  return true;
}

void ScheduleContainer::UpdateFireTime(std::uint32_t index) {
  Entry& e = m_entries[index];
  FireTimeInput in;
  in.now = Now();
  in.lastDelivery = e.lastDelivery;
  in.startTime = m_startTime;
  const anydescrptr_t& schedule = e.stored.schedule.schedule;
  result_t r = sOk;
  if (SerIdOf(schedule) == ScheduleBase::kSerId) {
    // A schedule of no kind has no firing time of its own, and postponing no time would
    // make it fire at once after every delivery: it gets none.
    e.fireTime = kNoTime;
    e.effectiveFireTime = kNoTime;
    return;
  }
  r = NextFireTime(schedule, in, &e.fireTime);
  ScheduleBase& base = BaseOf(e);
  if (r == eAlreadyDone) {
    if (SchedTrace t(m_tracer, ITracer::kInfo); t) {
      t.s() << "schedule has no next time - temporary disabled: ";
      TraceIds(t.s(), e);
    }
    e.state |= kTemporarilyDisabled;
    return;
  }
  if (r == eNotFound) {
    const bool remove = (base.flags & 0x8) != 0;
    if (SchedTrace t(m_tracer, ITracer::kInfo); t) {
      t.s() << "schedule has no next time - " << (remove ? "deleted" : "disabled") << ": ";
      TraceIds(t.s(), e);
    }
    if (remove)
      e.state |= kFree;
    else
      e.stored.isDisabled = true;
    m_modified = true;
    return;
  }
  const std::uint64_t postpone = base.postponeTime;
  if (postpone == 0) {
    e.effectiveFireTime = e.fireTime;
  } else if ((base.flags & 0x2) != 0) {
    const std::uint64_t random = (static_cast<std::uint32_t>(std::rand()) ^ m_seed) % 32767u;
    const std::uint64_t delay = random * postpone / 32767u;
    e.effectiveFireTime = e.fireTime + static_cast<std::int64_t>(delay) * 10000;
  } else {
    e.effectiveFireTime = e.fireTime + static_cast<std::int64_t>(postpone) * 10000;
  }
  if (SchedTrace t(m_tracer, ITracer::kInfo); t) {
    t.s() << "schedule next fire time is ";
    WriteValidTime(t.s(), e.effectiveFireTime);
    t.s() << ": ";
    TraceIds(t.s(), e);
  }
  MergeNearest(e.effectiveFireTime);
}

void ScheduleContainer::RecalculateFireTimes() {
  m_nearestFireTime = kNoTime;
  for (std::uint32_t i = 0; i < m_entries.size(); ++i) {
    Entry& e = m_entries[i];
    if (!TakesPart(e)) continue;
    if (BaseOf(e).timeType != 0)
      MergeNearest(e.effectiveFireTime);
    else
      UpdateFireTime(i);
  }
}

result_t ScheduleContainer::SetSchedule(const guid_t& receiverId, std::uint32_t scheduleId,
                                        const anydescrptr_t& schedule) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (SchedTrace t(m_tracer, ITracer::kInfo); t) {
    t.s() << "set schedule: ";
    WriteGuid(t.s(), receiverId);
    t.s() << "." << scheduleId << " = " << schedule;
  }
  // The holder may come from another process: only schedule kinds with a usable period
  // are taken (a period of 0 has no next time and would make the period grid divide by
  // zero).
  if (!IsScheduleId(SerIdOf(schedule)) || !HasUsablePeriod(schedule)) {
    if (SchedTrace t(m_tracer, ITracer::kError); t) {
      t.s() << "set schedule refused: not a schedule, or a period of 0: ";
      WriteGuid(t.s(), receiverId);
      t.s() << "." << scheduleId;
    }
    return eInvalidArgument;
  }
  const bool shifted = CheckLocalTimeShift();

  const std::int64_t now = Now();
  std::int64_t candidate = -1;
  std::int64_t found = -1;
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    const Entry& e = m_entries[i];
    if ((e.state & kFree) && !(e.state & (kFired | kModified))) candidate = static_cast<std::int64_t>(i);
    if (Matches(e, receiverId, scheduleId)) {
      found = static_cast<std::int64_t>(i);
      break;
    }
  }
  // The stored copy: a replacement without a start inherits the old schedule's start
  // (and window); a new schedule without one starts now, with a whole-day window.
  anydescrptr_t copy(schedule, m_allocator.get());
  ScheduleBase& fresh = *static_cast<ScheduleBase*>(copy.object());
  std::int64_t lastDelivery = kNoTime;
  if (found >= 0) {
    const Entry& old = m_entries[static_cast<std::size_t>(found)];
    const ScheduleBase& previous = *static_cast<const ScheduleBase*>(old.stored.schedule.schedule.object());
    if (fresh.conditions.scheduleFrom == 0) {
      fresh.conditions.scheduleFrom = previous.conditions.scheduleFrom;
      if (fresh.conditions.duration == 0) fresh.conditions.duration = previous.conditions.duration;
    }
    lastDelivery = old.lastDelivery;
  } else if (fresh.conditions.scheduleFrom == 0) {
    if (fresh.conditions.duration == 0) fresh.conditions.duration = kDefaultDuration;
    fresh.conditions.scheduleFrom = now + datetime::kEpochDifference;
  }
  // A date-time that the calendar cannot take (it may come from another process) would
  // leave an entry without a usable time: the schedule is refused before it is stored.
  try {
    FireTimeInput in;
    in.now = now;
    in.lastDelivery = lastDelivery;
    in.startTime = m_startTime;
    std::int64_t probe = kNoTime;
    NextFireTime(copy, in, &probe);
  } catch (...) {
    if (SchedTrace t(m_tracer, ITracer::kError); t) {
      t.s() << "set schedule refused: a date-time out of range: ";
      WriteGuid(t.s(), receiverId);
      t.s() << "." << scheduleId;
    }
    return eInvalidArgument;
  }

  std::uint32_t index;
  if (found >= 0) {
    index = static_cast<std::uint32_t>(found);
    Entry& e = m_entries[index];
    e.stored.schedule.schedule = std::move(copy);
    e.state |= kModified;
    e.stored.isDisabled = (BaseOf(e).flags & 0x4) != 0;
  } else {
    if (candidate >= 0) {
      index = static_cast<std::uint32_t>(candidate);
    } else {
      m_entries.emplace_back();
      index = static_cast<std::uint32_t>(m_entries.size() - 1);
    }
    Entry& e = m_entries[index];
    e.state = kModified;
    std::memcpy(e.stored.schedule.scheduleReceiverId, receiverId.data, sizeof(receiverId.data));
    e.stored.schedule.scheduleId = static_cast<std::int32_t>(scheduleId);
    e.stored.schedule.schedule = std::move(copy);
    e.lastDelivery = kNoTime;
    e.stored.isDisabled = (BaseOf(e).flags & 0x4) != 0;
  }
  UpdateFireTime(index);
  m_modified = true;
  if (shifted) RecalculateFireTimes();
  return sOk;
}

result_t ScheduleContainer::RemoveSchedule(const guid_t& receiverId, std::uint32_t scheduleId) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (SchedTrace t(m_tracer, ITracer::kInfo); t) {
    t.s() << "remove schedule: ";
    WriteGuid(t.s(), receiverId);
    t.s() << "." << scheduleId;
  }
  const bool shifted = CheckLocalTimeShift();
  for (Entry& e : m_entries) {
    if (!Matches(e, receiverId, scheduleId)) continue;
    e.state |= kFree | kModified;
    m_modified = true;
    if (shifted)
      RecalculateFireTimes();
    else if (e.effectiveFireTime == m_nearestFireTime)
      RecomputeNearest();
    return sOk;
  }
  if (shifted) RecalculateFireTimes();
  return sOk;
}

result_t ScheduleContainer::GetSchedule(const guid_t& receiverId, std::uint32_t scheduleId,
                                        anydescrptr_t* schedule) {
  if (!schedule) return eInvalidArgument;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  for (const Entry& e : m_entries) {
    if (!Matches(e, receiverId, scheduleId)) continue;
    schedule->destroy();
    schedule->assign(e.stored.schedule.schedule, m_allocator.get());
    return sOk;
  }
  return eNotFound;
}

result_t ScheduleContainer::GetSchedules(const guid_t& receiverId, types::vector_t<ScheduleDescriptor>* schedules) {
  if (!schedules) return eInvalidArgument;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  for (Entry& e : m_entries) {
    if ((e.state & kFree) || !(ReceiverOf(e) == receiverId)) continue;
    e.stored.schedule.nextFireTime = IsValidTime(e.effectiveFireTime)
                                         ? static_cast<std::uint64_t>(e.effectiveFireTime + datetime::kEpochDifference)
                                         : ~std::uint64_t{0};
    ScheduleDescriptor copy;
    std::memcpy(copy.scheduleReceiverId, e.stored.schedule.scheduleReceiverId, sizeof(copy.scheduleReceiverId));
    copy.scheduleId = e.stored.schedule.scheduleId;
    copy.schedule.assign(e.stored.schedule.schedule, m_allocator.get());
    copy.nextFireTime = e.stored.schedule.nextFireTime;
    schedules->push_back(std::move(copy));
  }
  return sOk;
}

result_t ScheduleContainer::GetFiredSchedules(std::int64_t now, std::vector<FiredSchedule>& fired) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (SchedTrace t(m_tracer, ITracer::kInfo); t) t.s() << "fired schedules:";
  const bool shifted = CheckLocalTimeShift();
  m_nearestFireTime = kNoTime;
  for (std::uint32_t i = 0; i < m_entries.size(); ++i) {
    Entry& e = m_entries[i];
    if (!TakesPart(e)) continue;
    if (now < e.effectiveFireTime) {
      if (shifted && BaseOf(e).timeType == 0)
        UpdateFireTime(i);
      else
        MergeNearest(e.effectiveFireTime);
      continue;
    }
    if (SchedTrace t(m_tracer, ITracer::kInfo); t) {
      t.s() << " - ";
      TraceIds(t.s(), e);
    }
    e.state |= kFired;
    fired.push_back(FiredSchedule{i, ReceiverOf(e), ScheduleIdOf(e)});
  }
  return sOk;
}

result_t ScheduleContainer::ScheduleDone(std::uint32_t index, std::int64_t deliveryTime) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (index >= m_entries.size()) return eInvalidArgument;
  Entry& e = m_entries[index];
  e.state = static_cast<std::uint8_t>((e.state & ~kFired) | kModified);
  e.lastDelivery = deliveryTime;
  if (SchedTrace t(m_tracer, ITracer::kInfo); t) {
    // The braces of this line come on top of those of the receiver id.
    t.s() << "schedule done: {";
    TraceIds(t.s(), e, "}.");
  }
  ScheduleBase& base = BaseOf(e);
  if (base.executionCount != 0 && --base.executionCount == 0) {
    if (base.flags & 0x8) {
      e.state |= kFree;
      if (SchedTrace t(m_tracer, ITracer::kInfo); t) t.s() << "schedule count exceeded: marked for deletion";
    } else {
      e.stored.isDisabled = true;
      if (SchedTrace t(m_tracer, ITracer::kInfo); t) t.s() << "schedule count exceeded: disabled";
    }
    m_modified = true;
    return sOk;
  }
  UpdateFireTime(index);
  m_modified = true;
  return sOk;
}

result_t ScheduleContainer::ScheduleFailed(std::uint32_t index, ReceiverContainer& receivers) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (index >= m_entries.size()) return eInvalidArgument;
  Entry& e = m_entries[index];
  e.state = static_cast<std::uint8_t>(e.state & ~kFired);
  if (SchedTrace t(m_tracer, ITracer::kInfo); t) {
    // The braces of this line come on top of those of the receiver id.
    t.s() << "schedule failed: {";
    TraceIds(t.s(), e, "}.");
  }
  ScheduleBase& base = BaseOf(e);
  if ((base.flags & 0x1) == 0 && base.executionCount != 0 && --base.executionCount == 0) {
    if (base.flags & 0x8) {
      if (SchedTrace t(m_tracer, ITracer::kInfo); t) t.s() << "schedule count exceeded: marked for deletion";
      e.state |= kFree | kModified;
    } else {
      if (SchedTrace t(m_tracer, ITracer::kInfo); t) t.s() << "schedule count exceeded: disabled";
      e.state |= kModified;
      e.stored.isDisabled = true;
    }
    m_modified = true;
    return sOk;
  }
  if (receivers.FindReceiver(ReceiverOf(e))) {
    UpdateFireTime(index);
  } else {
    if (SchedTrace t(m_tracer, ITracer::kInfo); t) t.s() << "schedule has no receiver: temporary disabled";
    e.state |= kTemporarilyDisabled | kWaitingForReceiver;
    ++m_waitingCount;
  }
  return sOk;
}

std::int64_t ScheduleContainer::GetNearestFireTime() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (SchedTrace t(m_tracer, ITracer::kDebug); t) {
    t.s() << "nearest fire time: ";
    WriteValidTime(t.s(), m_nearestFireTime);
  }
  return m_nearestFireTime;
}

result_t ScheduleContainer::ReEnableSchedules(const guid_t& receiverId) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  for (std::uint32_t i = 0; i < m_entries.size() && m_waitingCount != 0; ++i) {
    Entry& e = m_entries[i];
    if (!(e.state & kWaitingForReceiver) || (e.state & kFree) || !(ReceiverOf(e) == receiverId)) continue;
    if (SchedTrace t(m_tracer, ITracer::kInfo); t) {
      t.s() << "schedule re-enabled: ";
      TraceIds(t.s(), e);
    }
    e.state = static_cast<std::uint8_t>(e.state & ~(kTemporarilyDisabled | kWaitingForReceiver));
    UpdateFireTime(i);
    --m_waitingCount;
  }
  return sOk;
}

result_t ScheduleContainer::CheckEntryConditions(std::uint32_t index, std::int64_t dateTime) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (index >= m_entries.size()) return eInvalidArgument;
  std::int64_t adjusted = 0;
  const ScheduleBase& base = BaseOf(m_entries[index]);
  return AdjustToConditions(dateTime, base.conditions, base.timeType, &adjusted);
}

result_t ScheduleContainer::ScheduleRefused(std::uint32_t index, std::int64_t dateTime, ReceiverContainer& receivers) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (index >= m_entries.size()) return eInvalidArgument;
  const result_t r = ScheduleFailed(index, receivers);
  Entry& e = m_entries[index];
  const std::int64_t refusedAt = dateTime - datetime::kEpochDifference;
  if (!TakesPart(e) || refusedAt < e.effectiveFireTime) return r;
  const ScheduleBase& base = BaseOf(e);
  std::int64_t adjusted = 0;
  const result_t check = AdjustToConditions(dateTime, base.conditions, base.timeType, &adjusted);
  if (check == sOk) return r;
  if (check == sFalse) {
    e.effectiveFireTime = adjusted - datetime::kEpochDifference;
    if (SchedTrace t(m_tracer, ITracer::kInfo); t) {
      t.s() << "schedule waits for its window until ";
      WriteValidTime(t.s(), e.effectiveFireTime);
      t.s() << ": ";
      TraceIds(t.s(), e);
    }
  } else {
    if (SchedTrace t(m_tracer, ITracer::kInfo); t) {
      t.s() << "schedule has no allowed time left - disabled: ";
      TraceIds(t.s(), e);
    }
    e.stored.isDisabled = true;
    e.state |= kModified;
    m_modified = true;
  }
  RecomputeNearest();
  return r;
}

bool ScheduleContainer::IsModified() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_modified;
}

result_t ScheduleContainer::LoadFromStorage(IStorage* storage, IStorageSerializer* serializer) {
  if (!storage || !serializer) {
    TraceCode(m_tracer, "Empty storage detected - use default configuration", eNotFound);
    return eNotFound;
  }
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  objptr_t<IStorage> node;
  if (Failed(storage->OpenNode(kSchedulesNode, node.receive_typed()))) {
    const result_t r = storage->CreateNode(kSchedulesNode, node.receive_typed());
    if (Failed(r)) {
      if (SchedTrace t(m_tracer, ITracer::kError); t)
        t.s() << "Cannot add node \"" << kSchedulesNode << "\". code=0x" << std::hex << static_cast<std::uint32_t>(r)
              << std::dec;
      return r;
    }
  }
  std::uint32_t count = 0;
  result_t r = node->GetNodesCount(&count);
  if (Failed(r)) {
    TraceCode(m_tracer, "Cannot get number of schedule subnodes", r);
    return r;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    objptr_t<IStorage> child;
    r = node->OpenNodeByIndex(i, child.receive_typed());
    if (Failed(r)) {
      TraceCode(m_tracer, "Cannot get schedule descriptor node", r);
      return r;
    }
    m_entries.emplace_back();
    Entry& e = m_entries.back();
    e.state = kFree;
    void* object = &e.stored;
    const SerObjDescriptor* descriptor = GetSerDescriptor<ScheduleEntry>();
    r = serializer->Deserialize(child.get(), &object, &descriptor);
    if (Failed(r)) {
      TraceCode(m_tracer, "Cannot load schedule descriptor", r);
      m_entries.pop_back();
      return r;
    }
    const std::uint32_t serId = SerIdOf(e.stored.schedule.schedule);
    if (!IsScheduleId(serId)) {
      if (SchedTrace t(m_tracer, ITracer::kError); t)
        t.s() << "Unknown schedule type SerId=" << serId << " - skip";
      m_entries.pop_back();
      continue;
    }
    bool duplicate = false;
    for (std::size_t j = 0; j + 1 < m_entries.size(); ++j)
      if (Matches(m_entries[j], ReceiverOf(e), ScheduleIdOf(e))) duplicate = true;
    if (duplicate) {
      if (SchedTrace t(m_tracer, ITracer::kError); t) {
        const std::uint8_t* b = e.stored.schedule.scheduleReceiverId;
        char text[48];
        std::snprintf(text, sizeof text, "r_%.02hX%.02hX%.02hX%.02hX-%.02hX%.02hX-%.02hX%.02hX-%.02hX%.02hX-%.02hX%.02hX%.02hX%.02hX%.02hX%.02hX",
                      b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                      b[15]);
        t.s() << "Duplicated schedule entry found: " << text << "." << ScheduleIdOf(e);
      }
      m_entries.pop_back();
      continue;
    }
    // A damaged delivery time counts as none.
    const std::int64_t stored = e.stored.lastDeliveryTimeForStorage;
    e.lastDelivery = stored < -1 ? kNoTime : datetime::FileTimeToPosixTime(stored);
    if (BaseOf(e).flags & 0x4) e.stored.isDisabled = true;
    e.state = 0;
  }
  m_nearestFireTime = kNoTime;
  for (std::uint32_t i = 0; i < m_entries.size(); ++i) {
    Entry& e = m_entries[i];
    if (e.state & kFree) continue;
    // One stored schedule whose date-times the calendar cannot take must not keep the
    // others from loading: it is disabled.
    try {
      UpdateFireTime(i);
    } catch (...) {
      if (SchedTrace t(m_tracer, ITracer::kError); t) {
        t.s() << "schedule has a date-time out of range - disabled: ";
        TraceIds(t.s(), e);
      }
      e.stored.isDisabled = true;
      e.effectiveFireTime = kNoTime;
    }
  }
  return sOk;
}

result_t ScheduleContainer::SaveToStorage(IStorage* storage, IStorageSerializer* serializer) {
  if (!storage || !serializer) {
    TraceCode(m_tracer, "Cannot prepare storage to save schedules", eNotReady);
    return eNotReady;
  }
  // The commit runs under the mutex too: a storage tree is not synchronised.
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  {
    if (m_modified) {
      storage->DeleteNode(kSchedulesNode);
      objptr_t<IStorage> node;
      const result_t r = storage->CreateNode(kSchedulesNode, node.receive_typed());
      if (Failed(r)) {
        if (SchedTrace t(m_tracer, ITracer::kError); t)
          t.s() << "Cannot add node \"" << kSchedulesNode << "\". code=0x" << std::hex
                << static_cast<std::uint32_t>(r) << std::dec;
      } else {
        bool all = true;
        for (Entry& e : m_entries) {
          if (e.state & kFree) continue;
          objptr_t<IStorage> child;
          result_t w = node->CreateNode(kDescriptorNode, child.receive_typed());
          if (Failed(w)) {
            TraceCode(m_tracer, "Cannot add schedule descriptor node", w);
            all = false;
            continue;
          }
          e.stored.lastDeliveryTimeForStorage = e.lastDelivery + datetime::kEpochDifference;
          w = serializer->Serialize(child.get(), &e.stored, GetSerDescriptor<ScheduleEntry>());
          if (Failed(w)) {
            TraceCode(m_tracer, "Cannot save schedule descriptor", w);
            all = false;
            continue;
          }
          e.state = static_cast<std::uint8_t>(e.state & ~kModified);
        }
        if (all) m_modified = false;
      }
    }
  }
  return storage->Flush();
}

}  // namespace oxa::scheduler
