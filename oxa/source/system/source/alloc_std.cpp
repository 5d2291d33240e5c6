#include "alloc_std.h"

#include <cstdlib>

namespace oxa {

void* AllocStd::Allocate(std::uint32_t size) { return std::malloc(size); }

void* AllocStd::Reallocate(void* p, std::uint32_t size) { return std::realloc(p, size); }

void AllocStd::Free(void* p) { std::free(p); }

}  // namespace oxa
