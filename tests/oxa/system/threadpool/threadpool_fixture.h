// Shared pieces of the thread source tests: a service locator that offers an allocator, a
// recording tracer and (once set) the thread manager; tasks that count, block, throw or
// record their order; and polling with a generous limit.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "oxa/iallocator.h"
#include "oxa/irunnable.h"
#include "oxa/iservice_locator.h"
#include "oxa/ithread_manager.h"
#include "oxa/ithread_pool_factory.h"
#include "oxa/itracer.h"
#include "oxa/rtl/iobject.h"
#include "support/gate.h"
#include "support/service_locator.h"

namespace oxa::threadpool::testing {

// The shared locator (a counting allocator and a tracer that keeps every line with its
// level) that also offers, once set, the thread manager.
class FakeLocator final : public test::ServiceLocator {
 public:
  result_t GetInterface(iid_t iid, clsid_t clsid, void** out) override {
    if (manager && (iid == iid_of<IThreadManager> || iid == iid_of<IThreadProvider> ||
                    iid == iid_of<IThreadPoolFactory>))
      return manager->QueryInterface(iid, out);
    return test::ServiceLocator::GetInterface(iid, clsid, out);
  }

  IThreadManager* manager = nullptr;
};

// A gate that tasks wait at until the test opens it.
using Gate = test::Gate;

// A heap task with its own count; the action runs with the thread-context value.
class Task final : public IRunnable {
 public:
  static objptr_t<Task> Make(std::function<void(std::int32_t)> action) {
    return objptr_t<Task>::adopt(new Task(std::move(action)));
  }

  std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++refs_); }
  std::uint32_t Release() override {
    const int left = --refs_;
    if (left == 0) delete this;
    return static_cast<std::uint32_t>(left);
  }
  result_t QueryInterface(iid_t iid, void** out) override {
    if (iid == 0 || iid == iid_of<IRunnable>) {
      AddRef();
      *out = static_cast<IRunnable*>(this);
      return sOk;
    }
    *out = nullptr;
    return eNoInterface;
  }
  result_t Run(std::int32_t threadContext) override {
    started.store(true);
    action_(threadContext);
    runs.fetch_add(1);
    return sOk;
  }

  std::atomic<bool> started{false};
  std::atomic<int> runs{0};

 private:
  explicit Task(std::function<void(std::int32_t)> action) : action_(std::move(action)) {}
  std::function<void(std::int32_t)> action_;
  std::atomic<int> refs_{1};
};

inline objptr_t<Task> CountingTask(std::atomic<int>* counter = nullptr) {
  return Task::Make([counter](std::int32_t) {
    if (counter) counter->fetch_add(1);
  });
}

inline objptr_t<Task> BlockingTask(Gate& gate) {
  return Task::Make([&gate](std::int32_t) { gate.Pass(); });
}

// Polls pred every millisecond for up to ten seconds.
inline bool WaitUntil(const std::function<bool()>& pred) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace oxa::threadpool::testing
