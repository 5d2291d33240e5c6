#include "sector_memory.h"

#include <sys/mman.h>

namespace oxa::detail {

std::uint8_t* MapSector(std::uint32_t size) noexcept {
  if (size == 0) return nullptr;
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_ANONYMOUS | MAP_PRIVATE, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(p);
}

void UnmapSector(std::uint8_t* data, std::uint32_t size) noexcept {
  if (data) munmap(data, size);
}

}  // namespace oxa::detail
