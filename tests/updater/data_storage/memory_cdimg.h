// An image object over bytes in memory, for the tests and the fuzz target of the ISO code.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cdimg.h"

namespace iso9660::testing {

class MemoryCdimg : public Cdimg {
 public:
  explicit MemoryCdimg(std::vector<std::uint8_t> bytes = {}) : bytes_(std::move(bytes)) {}

  std::uint32_t ReadAt(std::uint32_t offset, void* buffer, std::uint32_t size) override {
    if (offset >= bytes_.size()) return 0;
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(size, bytes_.size() - offset));
    std::memcpy(buffer, bytes_.data() + offset, n);
    return n;
  }
  std::uint32_t WriteAt(std::uint32_t offset, const void* data, std::uint32_t size) override {
    if (bytes_.size() < std::size_t{offset} + size) bytes_.resize(std::size_t{offset} + size);
    std::memcpy(bytes_.data() + offset, data, size);
    return size;
  }
  void SetFileSize(std::uint32_t size) override { bytes_.resize(size); }
  std::uint32_t GetFileSize() override { return static_cast<std::uint32_t>(bytes_.size()); }
  void SyncFile() override {}

  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace iso9660::testing
