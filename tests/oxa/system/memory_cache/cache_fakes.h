// Fakes for the memory cache tests: an in-memory data source with injectable failures.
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

}  // namespace cache_test
