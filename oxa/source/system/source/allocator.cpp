#include "allocator.h"

#include <cstdlib>

namespace oxa::services {

void* Allocator::Allocate(std::uint32_t size) { return std::malloc(size); }

void* Allocator::Reallocate(void* p, std::uint32_t size) {
  // Shrinking to nothing frees the block: callers rely on the null result meaning "gone"
  // rather than on whatever realloc(p, 0) gives on this C library.
  if (p && size == 0) {
    std::free(p);
    return nullptr;
  }
  return std::realloc(p, size);
}

void Allocator::Free(void* p) { std::free(p); }

void* AllocatorZeroMemory::Allocate(std::uint32_t size) { return std::calloc(size, 1); }

}  // namespace oxa::services
