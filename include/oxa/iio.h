// The framework's byte stream, as the storages read and write documents through it.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"

namespace oxa {

class IIO : public IObject {
 public:
  OXA_INTERFACE_ID(0x0000000au);

  // Seek origins.
  static constexpr std::uint32_t kSeekBegin = 0;
  static constexpr std::uint32_t kSeekCurrent = 1;
  static constexpr std::uint32_t kSeekEnd = 2;

  // Reads up to size bytes; *read receives the count (0 at the end).
  virtual result_t Read(void* buffer, std::uint32_t size, std::uint32_t* read) = 0;
  // Writes size bytes; *written receives the count.
  virtual result_t Write(const void* data, std::uint32_t size, std::uint32_t* written) = 0;
  // Moves the position by offset from origin; position (may be null) receives the new one.
  virtual result_t Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) = 0;
  virtual result_t GetPosition(std::uint64_t* position) = 0;
  virtual result_t GetSize(std::uint64_t* size) = 0;
  virtual result_t SetSize(std::uint64_t size) = 0;
  // Makes what was written durable.
  virtual result_t Flush() = 0;

 protected:
  ~IIO() = default;
};

}  // namespace oxa
