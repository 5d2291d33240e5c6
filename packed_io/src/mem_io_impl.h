// A read-only IO over bytes that it owns: what the packed IO factory hands out.
//
// The position is an unsigned 32-bit value starting at 0. Read copies from the position
// up to the end and fails with 0x8000004b (count 0) at the end or for a size of 0. Seek
// takes the low 32 bits of the offset and adds them modulo 2^32 to the start (origin 0),
// the position (1) or the end (2); any other origin keeps the position; a target past the
// end gives 0x8000004b and keeps the position. Write, SetSize and Flush give 0x80000042.
// No lock: one user at a time.
#pragma once

#include <cstdint>

#include "oxa/iio.h"
#include "oxa/rtl/object.h"
#include "packed_io/src/unpack_squeezed.h"

namespace packed_io {

class MemIoImpl : public oxa::IIO, public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = oxa::interface_list<oxa::IIO>;
  using creation_policy = oxa::LocatorObjectFactory;

  // Takes data over (its buffer moves in, nothing is copied).
  MemIoImpl(oxa::IServiceLocator* locator, ByteVector&& data);

  oxa::result_t Read(void* buffer, std::uint32_t size, std::uint32_t* read) noexcept override;
  oxa::result_t Write(const void* data, std::uint32_t size, std::uint32_t* written) noexcept override;
  oxa::result_t Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) noexcept override;
  oxa::result_t GetPosition(std::uint64_t* position) noexcept override;
  oxa::result_t GetSize(std::uint64_t* size) noexcept override;
  oxa::result_t SetSize(std::uint64_t size) noexcept override;
  oxa::result_t Flush() noexcept override;

 private:
  ByteVector m_data;
  std::uint32_t m_position = 0;
};

// Makes a memory IO over data through locator (its allocator, tracer and itself). On
// success *io holds the only reference and data is empty; on failure *io is untouched and
// the code is returned (the locator's, or that of an exception during construction).
oxa::result_t CreateMemIo(oxa::IServiceLocator* locator, ByteVector&& data, oxa::IIO** io) noexcept;

}  // namespace packed_io
