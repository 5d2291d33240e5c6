// Detects launches and ends of processes by comparing successive lists of running
// processes, taken on a thread of its own at a fixed interval.
//
// Start takes the first list on the calling thread (processes already running are not
// reported) and starts the thread. The listener is called on that thread, once per change,
// ends before launches of the same round. A process is known by its identifier together
// with its start time, so an identifier reused by a new process gives an end and a launch.
//
// Stop may be called from the listener itself (the owner of the watcher may be destroyed
// by what the listener does): the thread is then left to finish on its own, and it calls
// the listener no more. The thread counts as a live object of the module while it runs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "oxa/rtl/module_counter.h"
#include "process_monitor/src/running_applications.h"

namespace vlt::procwatch {

class ProcessWatcher {
 public:
  enum class Change { kLaunched, kTerminated };
  using Listener = std::function<void(Change, const RunningApplicationPtr&)>;
  using Lister = std::function<std::vector<RunningApplicationPtr>()>;

  ProcessWatcher(Lister lister, std::chrono::milliseconds interval, Listener listener);
  ~ProcessWatcher();
  ProcessWatcher(const ProcessWatcher&) = delete;
  ProcessWatcher& operator=(const ProcessWatcher&) = delete;

  // Takes the first list and starts the thread; throws what thread creation throws.
  void Start();
  // Ends the thread; waits for it unless called on it. Idempotent.
  void Stop() noexcept;

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopped = false;
    Lister lister;
    Listener listener;
    std::chrono::milliseconds interval;
  };

  static void Run(std::shared_ptr<State> state, std::vector<RunningApplicationPtr> known,
                  const oxa::detail::ObjectModuleAutoLock& moduleLock);

  std::shared_ptr<State> m_state;
  std::thread m_thread;
};

}  // namespace vlt::procwatch
