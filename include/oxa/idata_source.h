// A readable and writable source of bytes addressed by 64-bit position (a file, a
// device, or a cache in front of one).
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/range.h"

namespace oxa {

class IDataSource : public IObject {
 public:
  OXA_INTERFACE_ID(0xda9951fcu);

  using byte_range_t = types::range_t<std::uint8_t*>;
  using const_byte_range_t = types::range_t<const std::uint8_t*>;

  // Reads up to end - begin bytes at position into the buffer. On return the buffer's end
  // is moved to the end of the bytes delivered (nothing delivered: end == begin).
  virtual result_t Read(std::uint64_t position, byte_range_t& buffer) = 0;
  // Writes the bytes of the buffer at position.
  virtual result_t Write(std::uint64_t position, const_byte_range_t buffer) = 0;
  // Makes written bytes durable in whatever lies beneath the source.
  virtual result_t Flush() = 0;
  virtual result_t GetSize(std::uint64_t* size) = 0;
  virtual result_t SetSize(std::uint64_t size) = 0;

 protected:
  ~IDataSource() = default;
};

}  // namespace oxa
