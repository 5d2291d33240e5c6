// The "UPDS" stream: the compressed form in which the updater storage keeps one file.
//
//   offset  size  field
//   0       4     "UPDS"
//   4       4     uncompressed size (little-endian, as every number here)
//   8       2     reserved, 0
//   10      2     deflate level 0..9 the writer used
//   12      10    gzip member header 1F 8B 08 00 00000000 00 0B
//   22      n     raw deflate data (window 2^15)
//   22+n    4     CRC-32 of the uncompressed data
//   26+n    4     ISIZE, the uncompressed length
//
// Streams are held whole in memory. The stream comes from files that other processes
// wrote, so the expanding side treats it as outside input: lengths are checked and the
// room given to inflate is bounded by what the stream can truthfully declare.
#pragma once

#include <cstddef>
#include <cstdint>

#include "oxa/iio.h"
#include "oxa/itracer.h"
#include "oxa/rtl/vector.h"

namespace storage {

using ByteVector = oxa::types::vector_t<std::uint8_t>;

inline constexpr std::size_t kUpdsHeaderSize = 12;
inline constexpr std::uint32_t kUpdsMagic = 0x53445055;  // "UPDS"
inline constexpr std::uint32_t kUpdsMaxLevel = 9;

struct UpdsHeaderInfo {
  // Writing: its low 16 bits go into the reserved field (callers give 0). Reading: 0.
  std::uint32_t reserved = 0;
  // Deflate level 0..9.
  std::uint32_t level = 0;
  // Reading: the header's uncompressed size. Not used for writing.
  std::uint64_t size = 0;
};

// Writes the whole input as a stream into output (emptied first). The 12-byte header
// stays in output even when a later step fails. False for an empty input, a level above 9,
// an input longer than 32 bits can count, or a deflate failure.
bool TryDeflateUPDS(const ByteVector& input, ByteVector& output, const UpdsHeaderInfo& info);

// True when [begin, end) starts with a valid header (magic, reserved 0, level at most 9);
// info then receives reserved 0, the level and the size.
bool ParseUpdsHeader(const std::uint8_t* begin, const std::uint8_t* end, UpdsHeaderInfo& info) noexcept;
bool IsUpdsHeader(const std::uint8_t* begin, const std::uint8_t* end) noexcept;

// Reads 12 bytes at the IO's position (left behind them; short reads are continued) and
// parses them. A failed read is traced at level 300 and gives false, as does an IO that
// ends before 12 bytes.
bool ReadUpdsHeader(oxa::IIO* io, UpdsHeaderInfo& info, oxa::ITracer* tracer) noexcept;

// Expands the whole stream in [begin, end) into output. Throws oxa::SystemException:
// 0xa0420102 "UPDS header missed" for a range without a valid header, otherwise as
// InflateUpdsMember. The output is never given more room than the header declares.
void InflateUpds(const std::uint8_t* begin, const std::uint8_t* end, ByteVector& output, UpdsHeaderInfo& info,
                 oxa::ITracer* tracer);

// Expands the gzip member of length bytes at member into output and checks its CRC.
// Throws oxa::SystemException: 0x80000046 for a null member, 0xa0420101 for a short member
// ("To few data"), a foreign member header ("UPDS head mistmatch") or a CRC that differs
// ("UPDS CRC mistmatch"), the mapped zlib result for "inflateInit failed" and "inflate
// failed". The output room is ISIZE, but never more than the deflate data can expand to.
void InflateUpdsMember(const std::uint8_t* member, std::uint32_t length, ByteVector& output, oxa::ITracer* tracer);

}  // namespace storage
