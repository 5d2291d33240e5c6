// The squeezed container: a 24-byte header, a compressed payload, and inside the decoded
// and masked stream one file record.
//
//   container header (all fields unsigned 32-bit little-endian)
//     0  signature        "SQZE"
//     4  version          1
//     8  reserved         not read
//    12  original size    length of the decoded stream
//    16  compressed size  length of the payload that follows the header
//    20  checksum         CRC-32 of the payload
//   file record (after unmasking the decoded stream)
//     0  signature        "FILE"
//     4  data length
//     8  extra length     bytes between this header and the data (skipped)
//    12  extra bytes, then the data; the record ends exactly where the stream ends
#pragma once

#include <cstdint>

namespace packed_io {

inline constexpr std::uint32_t kSqueezeSignature = 0x455a5153u;  // "SQZE"
inline constexpr std::uint32_t kSqueezeVersion = 1;
inline constexpr std::uint32_t kSqueezeHeaderSize = 24;
inline constexpr std::uint32_t kOriginalSizeOffset = 12;
inline constexpr std::uint32_t kCompressedSizeOffset = 16;
inline constexpr std::uint32_t kChecksumOffset = 20;

inline constexpr std::uint32_t kFileRecordSignature = 0x454c4946u;  // "FILE"
inline constexpr std::uint32_t kFileRecordHeaderSize = 12;

// Every byte of the decoded stream is XORed with this value; writer and reader share it.
inline constexpr std::uint8_t kSqueezeMask = 0xa5;

inline std::uint32_t ReadLe32(const std::uint8_t* p) noexcept {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace packed_io
