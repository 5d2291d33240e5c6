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

namespace oxa::threadpool::testing {

// Reference counting for objects that live as long as the test that owns them.
template <class I>
class Unowned : public I {
 public:
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  result_t QueryInterface(iid_t iid, void** out) override {
    if (iid == 0 || iid == iid_of<I>) {
      *out = static_cast<I*>(this);
      return sOk;
    }
    *out = nullptr;
    return eNoInterface;
  }
};

class HeapAllocator final : public Unowned<IAllocator> {
 public:
  void* Allocate(std::uint32_t size) override { return std::malloc(size); }
  void* Reallocate(void* p, std::uint32_t size) override { return std::realloc(p, size); }
  void Free(void* p) override { std::free(p); }
};

// Keeps every line it is given, with its level.
class RecordingTracer final : public Unowned<ITracer> {
 public:
  // The level travels in front of the buffer, so lines from several threads keep theirs.
  result_t CreateMessage(TraceLevel level, char** buffer, std::uint32_t size) override {
    auto* block = static_cast<char*>(std::calloc(sizeof(TraceLevel) + size + 1, 1));
    std::memcpy(block, &level, sizeof level);
    *buffer = block + sizeof(TraceLevel);
    return sOk;
  }
  result_t WriteMessage(char* buffer, std::int32_t length) override {
    char* block = buffer - sizeof(TraceLevel);
    TraceLevel level;
    std::memcpy(&level, block, sizeof level);
    std::string text = length < 0 ? std::string(buffer) : std::string(buffer, static_cast<std::size_t>(length));
    std::free(block);
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back({level, std::move(text)});
    return sOk;
  }
  bool Has(TraceLevel level, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [l, t] : lines_)
      if (l == level && t == text) return true;
    return false;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<TraceLevel, std::string>> lines_;
};

// Offers the allocator, the tracer and, once set, the thread manager.
class FakeLocator final : public Unowned<IServiceLocator> {
 public:
  result_t GetInterface(iid_t iid, clsid_t, void** out) override {
    *out = nullptr;
    if (iid == iid_of<IAllocator>) {
      *out = static_cast<IAllocator*>(&allocator);
      return sOk;
    }
    if (iid == iid_of<ITracer>) {
      *out = static_cast<ITracer*>(&tracer);
      return sOk;
    }
    if (manager && (iid == iid_of<IThreadManager> || iid == iid_of<IThreadProvider> ||
                    iid == iid_of<IThreadPoolFactory>))
      return manager->QueryInterface(iid, out);
    return eNoInterface;
  }

  HeapAllocator allocator;
  RecordingTracer tracer;
  IThreadManager* manager = nullptr;
};

// A gate that tasks wait at until the test opens it.
class Gate {
 public:
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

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
