// The C-heap allocators that the allocator factory hands out.
#pragma once

#include <cstdint>

#include "oxa/iallocator.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/service_strategy.h"

namespace oxa::services {

// malloc / realloc / free; Reallocate of a block to size 0 frees it and returns null.
class Allocator : public IAllocator, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IAllocator>;

  explicit Allocator(IServiceLocator* = nullptr) noexcept {}

  void* Allocate(std::uint32_t size) override;
  void* Reallocate(void* p, std::uint32_t size) override;
  void Free(void* p) override;
};

// As Allocator, but Allocate returns zero-filled memory.
class AllocatorZeroMemory : public Allocator {
 public:
  explicit AllocatorZeroMemory(IServiceLocator* locator = nullptr) noexcept : Allocator(locator) {}

  void* Allocate(std::uint32_t size) override;
};

}  // namespace oxa::services
