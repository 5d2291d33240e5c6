// The place of one idle worker in its cache's idle list. A dispatcher that claims the slot
// stores the task to run in it and sets the worker's event; a worker whose idle wait
// expires abandons it. The two sides decide their race by the state's compare-and-swap.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>

#include "auto_reset_event.h"
#include "intrusive_list.h"
#include "runnable_waitable.h"

namespace oxa::threadpool {

struct IdleSlot_Tag {};

struct IdleSlot : ListHook<IdleSlot_Tag> {
  enum State : std::int32_t {
    kAbandoned = 0,  // its worker gave up waiting; whoever unlinks it frees it
    kIdle = 1,       // in the idle list, its worker waits
    kClaimed = 2,    // removed from the idle list by a dispatcher or by the stop
    kSignalled = 3,  // the dispatcher or the stop has set the worker's event
  };

  bool TrySwap(std::int32_t from, std::int32_t to) noexcept { return state.compare_exchange_strong(from, to); }

  // Gives the slot's worker a task (or none) and wakes it. The slot must be Claimed.
  void HandOver(RunnableWaitable* wrapper) noexcept {
    if (wrapper) wrapper->AddRef();
    task = wrapper;
    if (TrySwap(kClaimed, kSignalled)) event->Set();
  }

  AutoResetEvent* event = nullptr;
  // The task handed over, owning one reference while set.
  RunnableWaitable* task = nullptr;
  std::atomic<std::int32_t> state{kIdle};
};

using IdleList = IntrusiveList<IdleSlot, IdleSlot_Tag>;
using PendingList = IntrusiveList<RunnableWaitable, RunnableWaitable_Tag>;

}  // namespace oxa::threadpool
