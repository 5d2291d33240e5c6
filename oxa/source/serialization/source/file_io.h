// An IIO over an open file descriptor: the storages' own stream for files they read.
#pragma once

#include <cstdint>

#include "oxa/iio.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"

namespace oxa::detail {

// Read and Write report the count done; Seek takes the origins 0 to 2 (others
// 0x80000046); Flush makes the written data durable (fsync). A failing system call gives
// the mapped errno. The descriptor is closed when the last reference goes.
class FileIO : public IIO, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IIO>;

  // Takes over fd.
  explicit FileIO(int fd) noexcept : m_fd(fd) {}
  ~FileIO();
  FileIO(const FileIO&) = delete;
  FileIO& operator=(const FileIO&) = delete;

  result_t Read(void* buffer, std::uint32_t size, std::uint32_t* read) override;
  result_t Write(const void* data, std::uint32_t size, std::uint32_t* written) override;
  result_t Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) override;
  result_t GetPosition(std::uint64_t* position) override;
  result_t GetSize(std::uint64_t* size) override;
  result_t SetSize(std::uint64_t size) override;
  result_t Flush() override;

  // A new FileIO over fd with one reference; the descriptor is closed on failure.
  static result_t Create(int fd, IIO** out) noexcept;

 private:
  int m_fd;
};

}  // namespace oxa::detail
