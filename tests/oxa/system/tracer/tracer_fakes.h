// Doubles for the tracer's tests: a locator that serves only the shared counting allocator,
// and a channel that records what it receives.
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
#include "support/counted.h"
#include "support/manual_clock.h"
#include "support/service_locator.h"

namespace oxa::test {

// Serves the allocator (unless told not to); nothing else, not even a tracer.
class FakeLocator : public ServiceLocator {
 public:
  FakeLocator() { serveTracer = false; }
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
class RecordingChannel : public Counted<tracer::IChannel> {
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

}  // namespace oxa::test
