// Memory allocator service. Memory that crosses modules is freed through the allocator
// that allocated it; framework strings and vectors carry it (null meaning the C heap).
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"

namespace oxa {

class IAllocator : public IObject {
 public:
  OXA_INTERFACE_ID(0x9cca5603u);
  // Returns a block of at least size bytes, or null.
  virtual void* Allocate(std::uint32_t size) = 0;
  virtual void* Reallocate(void* p, std::uint32_t size) = 0;
  virtual void Free(void* p) = 0;

 protected:
  ~IAllocator() = default;
};

}  // namespace oxa
