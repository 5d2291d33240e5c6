// Doubles for the tracer's tests: a locator that serves an allocator counting its live
// blocks (and failing on request), a channel that records what it receives, and a clock
// that stands still.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "oxa/iallocator.h"
#include "oxa/iservice_locator.h"
#include "oxa/itracer.h"
#include "oxa/rtl/clock.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/tracer/ichannel.h"

namespace oxa::test {

// Objects owned by the test: references are counted but never destroy the object, so
// that a test can check that every reference it handed out came back.
template <class I>
class Owned : public I {
 public:
  std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++refs); }
  std::uint32_t Release() override { return static_cast<std::uint32_t>(--refs); }
  result_t QueryInterface(iid_t iid, void** out) override {
    if (iid == 0 || iid == iid_of<I>) {
      *out = static_cast<I*>(this);
      AddRef();
      return sOk;
    }
    *out = nullptr;
    return eNoInterface;
  }

  std::atomic<int> refs{0};
};

class CountingAllocator : public Owned<IAllocator> {
 public:
  void* Allocate(std::uint32_t size) override {
    if (failAllocate.load()) return nullptr;
    void* p = std::malloc(size);
    if (p) ++live;
    return p;
  }
  void* Reallocate(void* p, std::uint32_t size) override {
    if (failReallocate.load()) return nullptr;
    return std::realloc(p, size);
  }
  void Free(void* p) override {
    if (p) --live;
    std::free(p);
  }

  std::atomic<int> live{0};
  std::atomic<bool> failAllocate{false};
  std::atomic<bool> failReallocate{false};
};

class FakeLocator : public Owned<IServiceLocator> {
 public:
  result_t GetInterface(iid_t iid, clsid_t, void** out) override {
    if (iid == iid_of<IAllocator> && serveAllocator) {
      allocator.AddRef();
      *out = static_cast<IAllocator*>(&allocator);
      return sOk;
    }
    *out = nullptr;
    return eNoInterface;
  }

  CountingAllocator allocator;
  bool serveAllocator = true;
};

// What a channel received of one line, copied.
struct Line {
  std::string prefix;
  std::string text;
  std::string message;
  bool prefixNull = false;
  bool categoryNull = false;
  std::uint64_t threadId = 0;
  std::uint64_t auxiliaryValue = 0;
  std::uint64_t timestamp = 0;
  std::uint32_t level = 0;
  std::int32_t processId = 0;
};

inline std::string ToString(const types::range_t<const char*>& r) {
  return r.first ? std::string(r.first, r.last) : std::string();
}

// Records every line; answers with result, or throws when told to.
class RecordingChannel : public Owned<tracer::IChannel> {
 public:
  result_t Write(const tracer::TraceRecord* record) override {
    ++writes;
    if (throws.load()) throw std::runtime_error("channel failure");
    Line line;
    line.prefix = ToString(record->prefix);
    line.text = ToString(record->text);
    line.message = ToString(record->message);
    line.prefixNull = record->prefix.first == nullptr && record->prefix.last == nullptr;
    line.categoryNull = record->category.first == nullptr && record->category.last == nullptr;
    line.threadId = record->threadId;
    line.auxiliaryValue = record->auxiliaryValue;
    line.timestamp = record->timestamp;
    line.level = record->level;
    line.processId = record->processId;
    std::lock_guard<std::mutex> guard(mutex);
    lines.push_back(std::move(line));
    return result.load();
  }

  std::vector<Line> Lines() {
    std::lock_guard<std::mutex> guard(mutex);
    return lines;
  }

  std::mutex mutex;
  std::vector<Line> lines;
  std::atomic<int> writes{0};
  std::atomic<result_t> result{sOk};
  std::atomic<bool> throws{false};
};

// A wall clock that stands at a chosen instant (seconds and nanoseconds since 1970).
class FixedClock : public datetime::ClockProvider {
 public:
  explicit FixedClock(std::timespec now) : m_now(now) {}
  bool ReadWallClock(std::timespec& now) noexcept override {
    now = m_now;
    return true;
  }
  bool ReadMonotonicClock(std::timespec& now) noexcept override {
    return datetime::SystemClockProvider().ReadMonotonicClock(now);
  }

 private:
  std::timespec m_now;
};

}  // namespace oxa::test
