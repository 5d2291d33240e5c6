// An IIO over a std::string for the storage tests; each operation can be made to fail,
// and reads can be cut into pieces of at most readLimit bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "oxa/iio.h"
#include "test_services.h"

namespace oxa_test {

class MemoryIO : public StackObject<oxa::IIO> {
 public:
  oxa::result_t Read(void* buffer, std::uint32_t size, std::uint32_t* read) override {
    if (failRead) return failRead;
    const std::size_t left = data.size() - std::min(position, data.size());
    const std::size_t n = std::min<std::size_t>({size, left, readLimit});
    std::memcpy(buffer, data.data() + position, n);
    position += n;
    *read = static_cast<std::uint32_t>(n);
    return oxa::sOk;
  }
  oxa::result_t Write(const void* p, std::uint32_t size, std::uint32_t* written) override {
    if (failWrite) return failWrite;
    if (data.size() < position + size) data.resize(position + size);
    std::memcpy(data.data() + position, p, size);
    position += size;
    *written = size;
    ++writes;
    return oxa::sOk;
  }
  oxa::result_t Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* pos) override {
    position = static_cast<std::size_t>(origin == 0 ? offset : origin == 1 ? position + offset : data.size() + offset);
    if (pos) *pos = position;
    return oxa::sOk;
  }
  oxa::result_t GetPosition(std::uint64_t* pos) override {
    *pos = position;
    return oxa::sOk;
  }
  oxa::result_t GetSize(std::uint64_t* size) override {
    if (failGetSize) return failGetSize;
    *size = data.size();
    return oxa::sOk;
  }
  oxa::result_t SetSize(std::uint64_t size) override {
    data.resize(static_cast<std::size_t>(size));
    return oxa::sOk;
  }
  oxa::result_t Flush() override {
    ++flushes;
    return oxa::sOk;
  }

  std::string data;
  std::size_t position = 0;
  std::size_t readLimit = std::numeric_limits<std::size_t>::max();
  oxa::result_t failRead = 0;
  oxa::result_t failWrite = 0;
  oxa::result_t failGetSize = 0;
  int writes = 0;
  int flushes = 0;
};

}  // namespace oxa_test
