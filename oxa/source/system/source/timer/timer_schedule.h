// The schedules of a timer: one record per task object, found by task address in one
// ordered container and by due time in another. Times are monotonic clock ticks; the
// all-ones value means none (no end, no deadline). Not thread-safe: the timer guards it
// with its lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>

#include "oxa/iallocator.h"
#include "oxa/irunnable.h"
#include "oxa/rtl/allocator.h"

namespace oxa::services::detail {

inline constexpr std::uint64_t kNoTime = ~std::uint64_t{0};

// How long a schedule lasts: one run, runs until cancelled, or runs within a limit.
enum class ScheduleKind { Once, Forever, Until };

struct ScheduleTimes {
  std::uint64_t period;
  std::uint64_t end;
  std::uint64_t due;
};

// The times of a schedule made at now (ticks) with a delay or period and, for Until, a
// limit (milliseconds). Runs are repeated while they fall before now + limit + 1 - period;
// a limit shorter than the period leaves a negative window and the task runs once. A
// repeating schedule's period is at least one millisecond.
ScheduleTimes ComputeScheduleTimes(std::uint64_t now, std::uint32_t delayMs, std::uint32_t limitMs,
                                   ScheduleKind kind) noexcept;

struct ScheduledTask {
  IRunnable* task = nullptr;  // one reference, held by the schedule
  std::uint64_t period = 0;   // ticks between runs
  std::uint64_t end = 0;      // after a run the task is scheduled again only before this
  std::uint64_t due = 0;      // next run
};

// What firing the first due record gave.
struct FiredTask {
  IRunnable* task = nullptr;
  // The final run: the schedule is gone and its reference to the task is handed over
  // in reference (released by the caller once the run has been dispatched).
  bool final = false;
  objptr_t<IRunnable> reference;
};

class TimerSchedule {
 public:
  // Nodes of both containers come from allocator.
  explicit TimerSchedule(IAllocator* allocator);
  ~TimerSchedule();
  TimerSchedule(const TimerSchedule&) = delete;
  TimerSchedule& operator=(const TimerSchedule&) = delete;

  // Adds the task's schedule (taking a reference) or replaces the one it has.
  // Throws std::bad_alloc when a node cannot be allocated; the schedules stay as they were.
  void Schedule(IRunnable* task, std::uint64_t period, std::uint64_t end, std::uint64_t due);
  // Drops the task's schedule, releasing its reference; false when it had none.
  bool Remove(IRunnable* task);
  // Drops every schedule.
  void Clear();

  // When the first record is due at now: takes it out of the time order and either
  // schedules it again at now + period (a repeat, while end is none or after now) or
  // drops it (the final run). Returns false when nothing is due.
  bool FireDue(std::uint64_t now, FiredTask& fired);

  // Due time of the first record, or kNoTime.
  std::uint64_t NextDue() const;
  std::size_t MapCount() const { return m_byTask.size(); }
  std::size_t OrderCount() const { return m_byTime.size(); }

 private:
  // Time order: due time, then task address (lower first).
  struct DueOrder {
    bool operator()(const ScheduledTask* a, const ScheduledTask* b) const {
      if (a->due != b->due) return a->due < b->due;
      return std::less<const IRunnable*>()(a->task, b->task);
    }
  };

  using TaskMap = std::map<const IRunnable*, ScheduledTask, std::less<const IRunnable*>,
                           Allocator<std::pair<const IRunnable* const, ScheduledTask>>>;
  using TimeOrder = std::set<ScheduledTask*, DueOrder, Allocator<ScheduledTask*>>;

  TaskMap m_byTask;
  TimeOrder m_byTime;
};

}  // namespace oxa::services::detail
