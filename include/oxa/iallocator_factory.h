// Maker of allocator services.
#pragma once

#include <cstdint>

#include "oxa/iallocator.h"

namespace oxa {

// The framework's allocator factory (services::AllocatorFactory).
inline constexpr clsid_t kClsidAllocatorFactory = 0x50346620u;

class IAllocatorFactory : public IObject {
 public:
  OXA_INTERFACE_ID(0x8b877874u);

  // Bit of CreateAllocatorWithFlags: the allocator hands out zero-filled memory.
  static constexpr std::uint32_t kZeroMemory = 0x1u;

  // Stores a new C-heap allocator with one reference in *out.
  virtual result_t CreateAllocator(IAllocator** out) = 0;
  // As CreateAllocator; with kZeroMemory set the allocator zero-fills what Allocate returns.
  // Other bits are ignored.
  virtual result_t CreateAllocatorWithFlags(std::uint32_t flags, IAllocator** out) = 0;

 protected:
  ~IAllocatorFactory() = default;
};

}  // namespace oxa
