// Writes described structures to the compact binary stream and reads them back.
#pragma once

#include <cstdint>

#include "oxa/iallocator.h"
#include "oxa/rtl/anydescrptr.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/range.h"
#include "oxa/rtl/ser_obj_descriptor.h"

namespace oxa {

// Class id of services::BinarySerializer.
inline constexpr clsid_t kClsidBinarySerializer = 0x7bbedf0du;

// An object with its descriptor.
struct serobj_t {
  const void* object;
  const SerObjDescriptor* descriptor;
};

class IBinarySerializer : public IObject {
 public:
  OXA_INTERFACE_ID(0x239fc1dbu);

  // Bits of the flag word of a call.
  // The low two bits are written, inverted, into the "strm" header.
  static constexpr std::uint32_t kStreamHeaderBits = 0x3;
  // Structure bodies carry no length prefix.
  static constexpr std::uint32_t kNoLengthPrefixes = 0x8;
  // No stream header is written or read.
  static constexpr std::uint32_t kNoHeader = 0x10;
  // SerializeEx: a buffer that cannot grow makes the call count the size and fail with
  // 0x80000044.
  static constexpr std::uint32_t kSizeOnlyOnOverflow = 0x100;
  // Length prefixes hold the absolute end offset; the top-level object gets one too.
  static constexpr std::uint32_t kAbsoluteLengths = 0x100000;
  // The "strm" header in place of the two-value header; changes the string layouts.
  static constexpr std::uint32_t kStreamHeader = 0x200000;

  // SerializeEx with flag word 0.
  virtual result_t Serialize(const void* object, const SerObjDescriptor* descriptor, IAllocator* allocator,
                             void** buffer, std::uint32_t* size) = 0;
  // *buffer: the caller's buffer of *size bytes, or null; on success the stream (a new
  // block of allocator when the caller's could not hold it) and *size its length.
  virtual result_t SerializeEx(const serobj_t* object, IAllocator* allocator, void** buffer,
                               std::uint32_t* size, std::uint32_t flags) = 0;
  // Reads into *object (created through the descriptor when null).
  virtual result_t Deserialize(const void* data, std::uint32_t size, void** object,
                               const SerObjDescriptor* descriptor) = 0;
  virtual result_t DeserializeEx(const types::range_t<const std::uint8_t*>* input, anydescrptr_holder_t* holder,
                                 std::uint32_t* consumed, std::uint32_t flags) = 0;

 protected:
  ~IBinarySerializer() = default;
};

}  // namespace oxa
