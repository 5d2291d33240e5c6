// Sector buffers of the memory cache: one anonymous private mapping per sector, so that
// sector memory never comes from (or fragments) the allocator, and every buffer given
// back returns its pages to the system at once.
#pragma once

#include <cstdint>

namespace oxa::detail {

// A read-write anonymous mapping of size bytes (zero-filled), or null when the system
// refuses it.
std::uint8_t* MapSector(std::uint32_t size) noexcept;

// Returns a buffer made by MapSector with the same size; null is ignored.
void UnmapSector(std::uint8_t* data, std::uint32_t size) noexcept;

}  // namespace oxa::detail
