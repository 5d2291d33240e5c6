// CRC-32 of ISO 3309 (the checksum of zlib's crc32): reflected polynomial 0xEDB88320,
// start value 0xFFFFFFFF, final complement. The CRC of no bytes is 0.
#pragma once

#include <cstdint>

namespace packed_io {

std::uint32_t Crc32(const std::uint8_t* data, std::uint32_t size) noexcept;

}  // namespace packed_io
