// The counters of a thread cache. Each fills a 64-byte block of its own so that counting
// does not share cache lines with the lists and the mutex. The blocks are padded rather
// than over-aligned: the objects that hold them come from allocators that give only the
// platform's default alignment.
#pragma once

#include <atomic>
#include <cstdint>

#include "auto_reset_event.h"

namespace oxa::threadpool {

struct TaskCounter_Tag {};
struct ThreadCounter_Tag {};

// A bounded atomic count.
template <class Tag>
struct SimpleCounter {
  // Adds one only while the count is below limit; previous receives the count before.
  bool IncrementBelow(std::int32_t limit, std::int32_t* previous = nullptr) noexcept {
    std::int32_t current = count.load();
    while (current < limit) {
      if (count.compare_exchange_weak(current, current + 1)) {
        if (previous) *previous = current;
        return true;
      }
    }
    return false;
  }
  // Takes one away only while the count is above floor.
  bool DecrementAbove(std::int32_t floor) noexcept {
    std::int32_t current = count.load();
    while (current > floor) {
      if (count.compare_exchange_weak(current, current - 1)) return true;
    }
    return false;
  }
  std::int32_t load() const noexcept { return count.load(); }
  void add(std::int32_t n) noexcept { count.fetch_add(n); }

  std::atomic<std::int32_t> count{0};
  char padding[64 - sizeof(std::atomic<std::int32_t>)];
};

// No task counting (the manager).
template <class Tag>
struct NoCounter {
  result_t Create() noexcept { return sOk; }
};

// The task count of a pool with an event for waiters on zero. The count covers admitted
// tasks not yet finished plus one unit per worker being started.
template <class Tag>
struct SignalCounter {
  result_t Create() noexcept { return reachedZero.Create(); }

  bool AdmitBelow(std::int32_t limit) noexcept {
    std::int32_t current = count.load();
    while (current < limit) {
      if (count.compare_exchange_weak(current, current + 1)) return true;
    }
    return false;
  }
  void Add(std::int32_t n) noexcept { count.fetch_add(n); }
  // Takes n away; the decrease that reaches zero while someone waits sets the event.
  void Subtract(std::int32_t n) noexcept {
    if (n == 0) return;
    if (count.fetch_sub(n) == n && waiters.load() > 0) reachedZero.Set();
  }
  std::int32_t load() const noexcept { return count.load(); }

  // Returns once the count has been zero. The event is reset before the waiter registers
  // and the count read again after, so a zero reached in between is not missed.
  result_t WaitForZero() noexcept {
    if (count.load() == 0) return sOk;
    reachedZero.Reset();
    waiters.fetch_add(1);
    result_t result = sOk;
    if (count.load() != 0) result = reachedZero.Wait();
    // Hand the signal on to the next waiter, if any.
    if (waiters.fetch_sub(1) > 1 && count.load() == 0) reachedZero.Set();
    return result;
  }

  std::atomic<std::int32_t> count{0};
  std::atomic<std::int32_t> waiters{0};
  AutoResetEvent reachedZero;
  char padding[64 - (2 * sizeof(std::atomic<std::int32_t>) + sizeof(AutoResetEvent)) % 64];
};

}  // namespace oxa::threadpool
