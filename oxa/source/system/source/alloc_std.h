// The heap allocator that a root service locator without a parent makes for itself.
#pragma once

#include <cstdint>

#include "oxa/iallocator.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/service_strategy.h"

namespace oxa {

// malloc, realloc and free, each called with the arguments unchanged.
class AllocStd : public IAllocator, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IAllocator>;

  explicit AllocStd(IServiceLocator* = nullptr) noexcept {}

  void* Allocate(std::uint32_t size) override;
  void* Reallocate(void* p, std::uint32_t size) override;
  void Free(void* p) override;
};

}  // namespace oxa
