// The allocator factory service ("OXA Allocators Factory" of the root service locator).
#pragma once

#include <cstdint>

#include "oxa/iallocator_factory.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"

namespace oxa::services {

class AllocatorFactory : public IAllocatorFactory, public ObjectRootEx<AllocatorLocatorStrategy> {
 public:
  using interfaces = interface_list<IAllocatorFactory>;
  using creation_policy = LocatorObjectFactory;

  explicit AllocatorFactory(IServiceLocator* locator) : ObjectRootEx(locator) {}

  // A new services::Allocator with one reference. A null out gives 0x80000046.
  result_t CreateAllocator(IAllocator** out) override;
  // Bit 0 set: a new services::AllocatorZeroMemory; clear: as CreateAllocator.
  result_t CreateAllocatorWithFlags(std::uint32_t flags, IAllocator** out) override;
};

}  // namespace oxa::services
