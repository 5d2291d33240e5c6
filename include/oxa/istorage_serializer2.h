// The storage serializer with flags and error reports.
#pragma once

#include <cstdint>

#include "oxa/istorage.h"
#include "oxa/rtl/anydescrptr.h"
#include "oxa/rtl/iobject.h"

namespace oxa {

// Flags of IStorageSerializer2.
// Objects carry no "unique_id" value (not written, not required).
inline constexpr std::uint32_t kStorageSerializerNoUniqueId = 0x1u;
// Reading: a missing value or node is an error.
inline constexpr std::uint32_t kStorageSerializerStrict = 0x2u;

class IStorageSerializer2 : public IObject {
 public:
  OXA_INTERFACE_ID(0x7cc64bffu);

  // On failure *errorInfo (when given) receives the first error object (IErrorInfo and
  // IStorageSerializerErrorContext); later errors of the call are chained to it.
  virtual result_t Serialize(const anydescrptr_t* object, IStorage* node, std::uint32_t flags,
                             IObject** errorInfo) = 0;
  virtual result_t Deserialize(anydescrptr_t* object, IStorage* node, std::uint32_t flags,
                               IObject** errorInfo) = 0;

 protected:
  ~IStorageSerializer2() = default;
};

}  // namespace oxa
