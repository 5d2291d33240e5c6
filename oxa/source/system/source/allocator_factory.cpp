#include "allocator_factory.h"

#include "allocator.h"

namespace oxa::services {

namespace {

template <class T>
result_t MakeAllocator(IServiceLocator* locator, IAllocator** out) {
  if (!out) return eInvalidArgument;
  *out = nullptr;
  Object<T, SimpleObjectFactory>* allocator = nullptr;
  const result_t r = Object<T, SimpleObjectFactory>::Create(locator, &allocator);
  if (Failed(r)) return r;
  *out = allocator;
  return sOk;
}

}  // namespace

result_t AllocatorFactory::CreateAllocator(IAllocator** out) {
  return MakeAllocator<Allocator>(GetServiceLocator(), out);
}

result_t AllocatorFactory::CreateAllocatorWithFlags(std::uint32_t flags, IAllocator** out) {
  if (flags & kZeroMemory) return MakeAllocator<AllocatorZeroMemory>(GetServiceLocator(), out);
  return CreateAllocator(out);
}

}  // namespace oxa::services
