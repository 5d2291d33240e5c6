#include "timer_schedule.h"

#include <utility>

#include "timer_clock.h"

namespace oxa::services::detail {

ScheduleTimes ComputeScheduleTimes(std::uint64_t now, std::uint32_t delayMs, std::uint32_t limitMs,
                                   ScheduleKind kind) noexcept {
  ScheduleTimes times{TicksOfMilliseconds(delayMs), now, 0};
  times.due = now + times.period;
  // A repeating schedule with period 0 would be due again at once after every run: the
  // timer thread would fire it round after round without ever waiting. Its repeats come
  // at least a millisecond apart instead (the first run still comes at once).
  if (kind != ScheduleKind::Once && times.period == 0) times.period = TicksOfMilliseconds(1);
  if (kind == ScheduleKind::Forever) {
    times.end = kNoTime;
  } else if (kind == ScheduleKind::Until && limitMs != 0) {
    // Taken as an unsigned number, a negative window would repeat the task for about
    // 49.7 days; it leaves the single run instead.
    const std::int64_t window = static_cast<std::int64_t>(limitMs) + 1 - static_cast<std::int64_t>(delayMs);
    if (window > 0) times.end = now + TicksOfMilliseconds(static_cast<std::uint64_t>(window));
  }
  return times;
}

TimerSchedule::TimerSchedule(IAllocator* allocator)
    : m_byTask(TaskMap::key_compare(), TaskMap::allocator_type(allocator)),
      m_byTime(TimeOrder::key_compare(), TimeOrder::allocator_type(allocator)) {}

TimerSchedule::~TimerSchedule() { Clear(); }

void TimerSchedule::Schedule(IRunnable* task, std::uint64_t period, std::uint64_t end, std::uint64_t due) {
  auto found = m_byTask.find(task);
  if (found == m_byTask.end()) {
    auto inserted = m_byTask.emplace(task, ScheduledTask{task, period, end, due}).first;
    try {
      m_byTime.insert(&inserted->second);
    } catch (...) {
      m_byTask.erase(inserted);
      throw;
    }
    task->AddRef();
    return;
  }
  ScheduledTask& record = found->second;
  // The time order node is reused: extracted, changed and put back, so that replacing a
  // schedule cannot fail for memory.
  auto node = m_byTime.extract(&record);
  record.period = period;
  record.end = end;
  record.due = due;
  if (node.empty())
    m_byTime.insert(&record);
  else
    m_byTime.insert(std::move(node));
}

bool TimerSchedule::Remove(IRunnable* task) {
  auto found = m_byTask.find(task);
  if (found == m_byTask.end()) return false;
  m_byTime.erase(&found->second);
  IRunnable* held = found->second.task;
  m_byTask.erase(found);
  held->Release();
  return true;
}

void TimerSchedule::Clear() {
  m_byTime.clear();
  while (!m_byTask.empty()) {
    IRunnable* held = m_byTask.begin()->second.task;
    m_byTask.erase(m_byTask.begin());
    held->Release();
  }
}

bool TimerSchedule::FireDue(std::uint64_t now, FiredTask& fired) {
  if (m_byTime.empty()) return false;
  auto first = m_byTime.begin();
  ScheduledTask* record = *first;
  if (record->due > now) return false;
  auto node = m_byTime.extract(first);
  fired.task = record->task;
  if (record->end == kNoTime || record->end > now) {
    // A repeat: counted from the moment it fired, so missed periods are not made up.
    record->due = now + record->period;
    m_byTime.insert(std::move(node));
    fired.final = false;
    fired.reference = nullptr;
  } else {
    fired.final = true;
    fired.reference = objptr_t<IRunnable>::adopt(record->task);
    m_byTask.erase(record->task);
  }
  return true;
}

std::uint64_t TimerSchedule::NextDue() const {
  return m_byTime.empty() ? kNoTime : (*m_byTime.begin())->due;
}

}  // namespace oxa::services::detail
