#include "process_monitor/src/process_watcher.h"

#include <algorithm>
#include <utility>

#include "oxa/rtl/module_counter.h"

namespace vlt::procwatch {
namespace {

bool SameProcess(const RunningApplicationPtr& a, const RunningApplicationPtr& b) {
  return a->pid == b->pid && a->startTime == b->startTime;
}

bool Contains(const std::vector<RunningApplicationPtr>& list, const RunningApplicationPtr& app) {
  return std::any_of(list.begin(), list.end(), [&](const auto& other) { return SameProcess(other, app); });
}

}  // namespace

ProcessWatcher::ProcessWatcher(Lister lister, std::chrono::milliseconds interval, Listener listener)
    : m_state(std::make_shared<State>()) {
  m_state->lister = std::move(lister);
  m_state->listener = std::move(listener);
  m_state->interval = interval;
}

ProcessWatcher::~ProcessWatcher() { Stop(); }

void ProcessWatcher::Start() {
  auto known = m_state->lister();
  // The thread's copy of the lock is made here, before Start returns: the module counts the
  // thread from the start, not from whenever it gets to run.
  const oxa::detail::ObjectModuleAutoLock moduleLock;
  m_thread = std::thread(&ProcessWatcher::Run, m_state, std::move(known), moduleLock);
}

void ProcessWatcher::Stop() noexcept {
  {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->stopped = true;
  }
  m_state->wake.notify_all();
  if (!m_thread.joinable()) return;
  if (m_thread.get_id() == std::this_thread::get_id())
    m_thread.detach();
  else
    m_thread.join();
}

// moduleLock keeps the module loaded while its code runs here, also after a Stop that did
// not wait for this thread.
void ProcessWatcher::Run(std::shared_ptr<State> state, std::vector<RunningApplicationPtr> known,
                         const oxa::detail::ObjectModuleAutoLock& /*moduleLock*/) {
  const auto stopped = [&] {
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->stopped;
  };
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(state->mutex);
      if (state->wake.wait_for(lock, state->interval, [&] { return state->stopped; })) return;
    }
    std::vector<RunningApplicationPtr> current;
    try {
      current = state->lister();
    } catch (...) {
      continue;  // out of memory: try again next round with the old list
    }
    for (const auto& app : known) {
      if (Contains(current, app)) continue;
      if (stopped()) return;
      state->listener(Change::kTerminated, app);
    }
    for (const auto& app : current) {
      if (Contains(known, app)) continue;
      if (stopped()) return;
      state->listener(Change::kLaunched, app);
    }
    known = std::move(current);
  }
}

}  // namespace vlt::procwatch
