// The binary serializer with ranges, size computation and error reports.
#pragma once

#include <cstdint>

#include "oxa/iallocator.h"
#include "oxa/ibinary_serializer.h"
#include "oxa/ierror_info.h"
#include "oxa/rtl/anydescrptr.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/range.h"

namespace oxa {

class IBinarySerializer2 : public IObject {
 public:
  OXA_INTERFACE_ID(0x08c25a9cu);
  // buffer in: the caller's buffer, or an empty range to allocate; out: the stream.
  // errors (may be null) receives the chain of error objects of a failed call.
  virtual result_t SerializeToRange(const serobj_t* object, IAllocator* allocator, const std::uint32_t* flags,
                                    types::range_t<std::uint8_t*>* buffer, IErrorInfo** errors) = 0;
  virtual result_t GetSerializedSize(const serobj_t* object, const std::uint32_t* flags, std::uint32_t* size,
                                     IErrorInfo** errors) = 0;
  // flagsAndVersion: [0] the flag word (0: receives the stream's), [1] the header version.
  // input: on return its end is begin + the bytes consumed.
  virtual result_t DeserializeFromRange(anydescrptr_holder_t* holder, std::uint32_t* flagsAndVersion,
                                        types::range_t<const std::uint8_t*>* input, IErrorInfo** errors) = 0;

 protected:
  ~IBinarySerializer2() = default;
};

}  // namespace oxa
