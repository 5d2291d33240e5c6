// Fakes for the timer tests: the shared locator with a thread pool added, a thread pool
// that either waits for the test to run its tasks or runs them on worker threads, a
// monotonic clock the test moves, and a runnable that counts its runs.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "oxa/iallocator.h"
#include "oxa/irunnable.h"
#include "oxa/iservice_locator.h"
#include "oxa/ithread_pool.h"
#include "oxa/itracer.h"
#include "oxa/rtl/clock.h"
#include "oxa/rtl/object.h"
#include "support/service_locator.h"

namespace timer_test {

using oxa::test::CountingAllocator;
using oxa::test::RecordingTracer;

// A thread pool with a visible queue. Without workers the test runs the queued tasks
// (RunNext, RunAll); with workers they run on their own threads.
class FakePool : public oxa::IThreadPool, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<oxa::IThreadPool>;

  ~FakePool() { StopWorkers(); }

  void StartWorkers(int count) {
    for (int i = 0; i < count; ++i)
      m_workers.emplace_back([this] {
        while (RunNext(true)) {
        }
      });
  }
  void StopWorkers() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_changed.notify_all();
    for (auto& w : m_workers) w.join();
    m_workers.clear();
  }

  oxa::result_t InitWithContext(const oxa::ThreadPoolParams*, oxa::ITPThreadContext*) override { return 0; }
  oxa::result_t GetParams(oxa::ThreadPoolParams*) override { return 0; }
  oxa::result_t SetParams(const oxa::ThreadPoolParams*) override { return 0; }
  oxa::result_t AddTask(oxa::IRunnable* task, std::int32_t) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++added;
    if (failAdd) return failAdd;
    m_queue.emplace_back(task);
    m_changed.notify_all();
    return 0;
  }
  oxa::result_t AddTaskUnique(oxa::IRunnable* task, std::int32_t priority) override { return AddTask(task, priority); }
  oxa::result_t WaitForTask(oxa::IRunnable* task) override {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return !Holds(task); });
    return 0;
  }
  oxa::result_t CancelTask(oxa::IRunnable* task) override {
    oxa::objptr_t<oxa::IRunnable> dropped;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = std::find_if(m_queue.begin(), m_queue.end(), [&](const auto& q) { return q.get() == task; });
    if (it == m_queue.end()) return oxa::sFalse;
    dropped = std::move(*it);
    m_queue.erase(it);
    m_changed.notify_all();
    return 0;
  }
  oxa::result_t GetTaskState(oxa::IRunnable*, std::int32_t* state) override {
    *state = kTaskNotInPool;
    return 0;
  }
  // Without workers the remaining tasks run here, as a pool finishes what it holds.
  oxa::result_t WaitForAllTasks() override {
    ++waitsForAll;
    if (m_workers.empty()) {
      while (RunNext(false)) {
      }
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_queue.empty() && m_running.empty(); });
    return 0;
  }
  oxa::result_t CancelAllTasks() override { return 0; }

  // Runs the first queued task; false when none is queued (and, blocking, the pool stops).
  bool RunNext(bool block) {
    oxa::objptr_t<oxa::IRunnable> task;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      if (block) m_changed.wait(lock, [&] { return m_stop || !m_queue.empty(); });
      if (m_queue.empty()) return false;
      task = std::move(m_queue.front());
      m_queue.pop_front();
      m_running.push_back(task.get());
    }
    try {
      task->Run(0);
    } catch (...) {
    }
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_running.erase(std::find(m_running.begin(), m_running.end(), task.get()));
      task = nullptr;
    }
    m_changed.notify_all();
    return true;
  }
  void RunAll() {
    while (RunNext(false)) {
    }
  }
  std::size_t Queued() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
  }
  // Waits (up to a generous bound) until at least n tasks are queued.
  bool WaitQueued(std::size_t n) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_queue.size() >= n; });
  }

  std::atomic<int> added{0};
  std::atomic<int> waitsForAll{0};
  std::atomic<oxa::result_t> failAdd{0};

 private:
  bool Holds(oxa::IRunnable* task) {
    return std::find(m_running.begin(), m_running.end(), task) != m_running.end() ||
           std::any_of(m_queue.begin(), m_queue.end(), [&](const auto& q) { return q.get() == task; });
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<oxa::objptr_t<oxa::IRunnable>> m_queue;
  std::vector<oxa::IRunnable*> m_running;
  std::vector<std::thread> m_workers;
  bool m_stop = false;
};

// The shared locator (a counting allocator, a recording tracer and further services by
// interface id) that also offers the fake pool unless told not to.
class FakeLocator : public oxa::test::ServiceLocator {
 public:
  oxa::result_t GetInterface(oxa::iid_t iid, oxa::clsid_t clsid, void** out) override {
    if (iid == oxa::iid_of<oxa::IThreadPool> && offerPool) return pool.QueryInterface(iid, out);
    return oxa::test::ServiceLocator::GetInterface(iid, clsid, out);
  }
  oxa::AutoObject<FakePool> pool;
  bool offerPool = true;
};

// A monotonic clock that moves only when the test says so.
class FakeMonotonicClock : public oxa::datetime::ClockProvider {
 public:
  bool ReadWallClock(std::timespec& now) noexcept override {
    return oxa::datetime::SystemClockProvider().ReadWallClock(now);
  }
  bool ReadMonotonicClock(std::timespec& now) noexcept override {
    const std::uint64_t ns = nanoseconds.load();
    now.tv_sec = static_cast<std::time_t>(ns / 1000000000u);
    now.tv_nsec = static_cast<long>(ns % 1000000000u);
    return true;
  }
  void AdvanceMs(std::uint64_t ms) { nanoseconds += ms * 1000000u; }
  std::atomic<std::uint64_t> nanoseconds{5000000000u};
};

// A runnable that counts its runs (and its references, to see that the timer lets go).
class CountingTask : public oxa::IRunnable {
 public:
  CountingTask() = default;
  // The timer may still be letting go of its last reference on its own thread: the task
  // lives on until then (bounded, so that a leaked reference fails instead of hanging).
  ~CountingTask() { SettlesToOneReference(); }
  // Whether only the test's own reference remains once the timer thread has let go of
  // its reference (bounded, so that a leaked reference fails instead of hanging).
  bool SettlesToOneReference() const {
    for (int i = 0; i < 10000 && refs.load() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return refs.load() == 1;
  }
  std::uint32_t AddRef() override { return ++refs; }
  std::uint32_t Release() override { return --refs; }
  oxa::result_t QueryInterface(oxa::iid_t iid, void** out) override {
    *out = nullptr;
    if (iid != 0 && iid != oxa::iid_of<oxa::IRunnable>) return oxa::eNoInterface;
    *out = static_cast<oxa::IRunnable*>(this);
    AddRef();
    return 0;
  }
  // A run counts once its body is done, so a test that sees the count also sees what the
  // body did.
  oxa::result_t Run(std::int32_t) override {
    if (body) body();
    ++runs;
    return 0;
  }
  std::atomic<std::uint32_t> refs{1};
  std::atomic<int> runs{0};
  std::function<void()> body;
};

}  // namespace timer_test
