// Fakes for the memory cache tests: a locator with an allocator and a recording tracer,
// an in-memory data source with injectable failures, and a wall clock the test sets.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "oxa/iallocator.h"
#include "oxa/idata_source.h"
#include "oxa/iservice_locator.h"
#include "oxa/itracer.h"
#include "oxa/rtl/clock.h"
#include "oxa/rtl/object.h"

namespace cache_test {

class CountingAllocator : public oxa::IAllocator, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<oxa::IAllocator>;
  void* Allocate(std::uint32_t size) override {
    ++live;
    return std::malloc(size);
  }
  void* Reallocate(void* p, std::uint32_t size) override { return std::realloc(p, size); }
  void Free(void* p) override {
    if (p) --live;
    std::free(p);
  }
  std::atomic<int> live{0};
};

// Accepts every level and keeps the lines.
class RecordingTracer : public oxa::ITracer, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<oxa::ITracer>;
  oxa::result_t CreateMessage(TraceLevel, char** buffer, std::uint32_t size) override {
    *buffer = static_cast<char*>(std::realloc(*buffer, size));
    return oxa::sOk;
  }
  oxa::result_t WriteMessage(char* buffer, std::int32_t length) override {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_lines.emplace_back(buffer, static_cast<std::size_t>(length));
    }
    std::free(buffer);
    return oxa::sOk;
  }
  // Lines that contain text.
  int Count(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const auto& line : m_lines)
      if (line.find(text) != std::string::npos) ++n;
    return n;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
};

class FakeLocator : public oxa::IServiceLocator, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<oxa::IServiceLocator>;
  oxa::result_t GetInterface(oxa::iid_t iid, oxa::clsid_t, void** out) override {
    if (iid == oxa::iid_of<oxa::IAllocator>) return allocator.QueryInterface(iid, out);
    if (iid == oxa::iid_of<oxa::ITracer>) return tracer.QueryInterface(iid, out);
    *out = nullptr;
    return oxa::eNoInterface;
  }
  oxa::AutoObject<CountingAllocator> allocator;
  oxa::AutoObject<RecordingTracer> tracer;
};

// Bytes in memory behind the IDataSource interface; counts transfers and can fail them.
class MemorySource : public oxa::IDataSource, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<oxa::IDataSource>;

  oxa::result_t Read(std::uint64_t position, byte_range_t& buffer) override {
    std::lock_guard<std::mutex> lock(mutex);
    ++reads;
    if (failReads) return failReads;
    std::size_t n = 0;
    if (position < data.size())
      n = std::min<std::size_t>(buffer.last - buffer.first, data.size() - position);
    if (n) std::memcpy(buffer.first, data.data() + position, n);
    buffer.last = buffer.first + n;
    return oxa::sOk;
  }
  oxa::result_t Write(std::uint64_t position, const_byte_range_t buffer) override {
    std::lock_guard<std::mutex> lock(mutex);
    ++writes;
    if (failWrites) return failWrites;
    const std::size_t n = buffer.last - buffer.first;
    if (data.size() < position + n) data.resize(position + n);
    if (n) std::memcpy(data.data() + position, buffer.first, n);
    return oxa::sOk;
  }
  oxa::result_t Flush() override {
    ++flushes;
    return oxa::sOk;
  }
  oxa::result_t GetSize(std::uint64_t* size) override {
    std::lock_guard<std::mutex> lock(mutex);
    *size = data.size();
    return oxa::sOk;
  }
  oxa::result_t SetSize(std::uint64_t size) override {
    std::lock_guard<std::mutex> lock(mutex);
    data.resize(size);
    return oxa::sOk;
  }

  std::mutex mutex;
  std::vector<std::uint8_t> data;
  std::atomic<int> reads{0};
  std::atomic<int> writes{0};
  std::atomic<int> flushes{0};
  oxa::result_t failReads = 0;
  oxa::result_t failWrites = 0;
};

// A wall clock that only moves when the test says so.
class FakeWallClock : public oxa::datetime::ClockProvider {
 public:
  bool ReadWallClock(std::timespec& now) noexcept override {
    now.tv_sec = seconds.load();
    now.tv_nsec = 0;
    return true;
  }
  bool ReadMonotonicClock(std::timespec& now) noexcept override {
    return oxa::datetime::SystemClockProvider().ReadMonotonicClock(now);
  }
  std::atomic<std::int64_t> seconds{1700000000};
};

}  // namespace cache_test
