#include "updater/storage/src/updstream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "oxa/rtl/exception.h"
#include "oxa/rtl/result_codes.h"
#include "updater/storage/src/storage_trace.h"
#include "wyr_tools/dodoror.h"
#include "wyr_tools/storage_result_codes.h"

namespace storage {

namespace {

constexpr const char* kSourceFile = "updater/storage/src/updstream";
constexpr const char* kTraceFile = "updstream";

constexpr std::uint8_t kMemberHeader[10] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0b};
constexpr std::uint32_t kMemberHeaderSize = sizeof kMemberHeader;
constexpr std::uint32_t kMemberTrailerSize = 8;
constexpr std::uint32_t kDeflateWindow = 65536;
// Deflate codes at best 258 bytes in two bits, so n bytes of deflate data never expand to
// more than n * 1032 bytes.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

void PutLe32(ByteVector& out, std::uint32_t value) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                 static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  out.append(bytes, bytes + 4);
}

void PutLe16(ByteVector& out, std::uint32_t value) {
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
  out.append(bytes, bytes + 2);
}

std::uint32_t GetLe32(const std::uint8_t* p) noexcept {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint32_t GetLe16(const std::uint8_t* p) noexcept {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}

oxa::result_t ZlibResultCode(int z) noexcept {
  switch (z) {
    case Z_BUF_ERROR:
    case Z_DATA_ERROR:
      return eDataCorrupted;
    case Z_MEM_ERROR:
      return oxa::eOutOfMemory;
    case Z_STREAM_ERROR:
      return oxa::eInvalidState;
    default:
      return oxa::eUnexpected;
  }
}

[[noreturn]] void Throw(int line, oxa::result_t code, const char16_t* text) {
  throw oxa::SystemException(kSourceFile, line, code, text);
}

// Deflates the whole input into output after what it holds; false on a zlib failure.
bool DeflateRaw(const ByteVector& input, ByteVector& output, int level) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(input.data());
  z.avail_in = static_cast<uInt>(input.size());
  ByteVector window;
  int r = Z_OK;
  try {
    window.resize(kDeflateWindow);
    do {
      z.next_out = window.data();
      z.avail_out = kDeflateWindow;
      r = deflate(&z, Z_FINISH);
      if (r != Z_OK && r != Z_STREAM_END) break;
      output.append(window.data(), window.data() + (kDeflateWindow - z.avail_out));
    } while (r != Z_STREAM_END);
  } catch (...) {
    deflateEnd(&z);
    throw;
  }
  const int end = deflateEnd(&z);
  return r == Z_STREAM_END && end == Z_OK;
}

// Expands a member giving inflate at most limit bytes of room.
void InflateMember(const std::uint8_t* member, std::uint32_t length, std::uint64_t limit, ByteVector& output,
                   oxa::ITracer* tracer) {
  if (!member) Throw(__LINE__, oxa::eInvalidArgument, u"");
  if (length <= kMemberHeaderSize + kMemberTrailerSize) Throw(__LINE__, eDataCorrupted, u"To few data");
  // Every header byte but the OS byte is fixed.
  if (std::memcmp(member, kMemberHeader, kMemberHeaderSize - 1) != 0)
    Throw(__LINE__, eDataCorrupted, u"UPDS head mistmatch");

  const std::uint8_t* trailer = member + length - kMemberTrailerSize;
  const std::uint32_t expectedCrc = GetLe32(trailer);
  const std::uint32_t isize = GetLe32(trailer + 4);
  const std::uint32_t deflated = length - kMemberHeaderSize - kMemberTrailerSize;

  std::uint64_t room = std::min<std::uint64_t>({isize, limit, deflated * kMaxDeflateRatio});
  output.resize(wyr_tools::NarrowValue<std::uint32_t>(room));

  z_stream z{};
  int r = inflateInit2(&z, -15);
  if (r != Z_OK) {
    Trace(tracer, oxa::ITracer::kError, STRG_TRACE_TAG(kTraceFile), "UPDS inflateInit failed: ", r);
    Throw(__LINE__, ZlibResultCode(r), u"inflateInit failed");
  }
  // zlib refuses a null output pointer even for an empty window.
  std::uint8_t none = 0;
  z.next_in = const_cast<Bytef*>(member + kMemberHeaderSize);
  z.avail_in = deflated;
  z.next_out = output.empty() ? &none : output.data();
  z.avail_out = static_cast<uInt>(output.size());
  r = inflate(&z, Z_FINISH);
  if (r != Z_STREAM_END) {
    inflateEnd(&z);
    Trace(tracer, oxa::ITracer::kError, STRG_TRACE_TAG(kTraceFile), "UPDS inflate failed: ", r);
    Throw(__LINE__, ZlibResultCode(r), u"inflate failed");
  }
  const std::uint32_t produced = static_cast<std::uint32_t>(z.total_out);
  inflateEnd(&z);
  output.resize(produced);

  const uLong crc = crc32(0, output.empty() ? Z_NULL : output.data(), static_cast<uInt>(output.size()));
  if (crc != expectedCrc) {
    Trace(tracer, oxa::ITracer::kError, STRG_TRACE_TAG(kTraceFile), "UPDS CRC mistmatch");
    Throw(__LINE__, eDataCorrupted, u"UPDS CRC mistmatch");
  }
}

}  // namespace

bool TryDeflateUPDS(const ByteVector& input, ByteVector& output, const UpdsHeaderInfo& info) {
  output.clear();
  // A length that the header's 32-bit field cannot hold is written as 0 and refused below.
  const bool fits = input.size() <= std::numeric_limits<std::uint32_t>::max();
  PutLe32(output, kUpdsMagic);
  PutLe32(output, fits ? static_cast<std::uint32_t>(input.size()) : 0);
  PutLe16(output, info.reserved & 0xffff);
  PutLe16(output, info.level & 0xffff);
  if (input.empty() || info.level > kUpdsMaxLevel || !fits) return false;

  output.append(kMemberHeader, kMemberHeader + kMemberHeaderSize);
  if (!DeflateRaw(input, output, static_cast<int>(info.level))) return false;
  const uLong crc = crc32(0, input.data(), static_cast<uInt>(input.size()));
  PutLe32(output, static_cast<std::uint32_t>(crc));
  PutLe32(output, static_cast<std::uint32_t>(input.size()));
  return true;
}

bool ParseUpdsHeader(const std::uint8_t* begin, const std::uint8_t* end, UpdsHeaderInfo& info) noexcept {
  if (!begin || !end || end < begin || static_cast<std::size_t>(end - begin) < kUpdsHeaderSize) return false;
  if (GetLe32(begin) != kUpdsMagic) return false;
  if (GetLe16(begin + 8) != 0) return false;
  const std::uint32_t level = GetLe16(begin + 10);
  if (level > kUpdsMaxLevel) return false;
  info.reserved = 0;
  info.level = level;
  info.size = GetLe32(begin + 4);
  return true;
}

bool IsUpdsHeader(const std::uint8_t* begin, const std::uint8_t* end) noexcept {
  UpdsHeaderInfo info;
  return ParseUpdsHeader(begin, end, info);
}

bool ReadUpdsHeader(oxa::IIO* io, UpdsHeaderInfo& info, oxa::ITracer* tracer) noexcept {
  if (!io) return false;
  std::uint8_t header[kUpdsHeaderSize] = {};
  // An IO may hand out fewer bytes than asked before its end.
  std::uint32_t total = 0;
  while (total < kUpdsHeaderSize) {
    std::uint32_t read = 0;
    if (io->Read(header + total, static_cast<std::uint32_t>(kUpdsHeaderSize) - total, &read) < 0) {
      Trace(tracer, oxa::ITracer::kError, STRG_TRACE_TAG(kTraceFile), "UPDS header reading failed");
      return false;
    }
    if (read == 0) return false;
    total += read;
  }
  return ParseUpdsHeader(header, header + kUpdsHeaderSize, info);
}

void InflateUpds(const std::uint8_t* begin, const std::uint8_t* end, ByteVector& output, UpdsHeaderInfo& info,
                 oxa::ITracer* tracer) {
  if (!ParseUpdsHeader(begin, end, info)) Throw(__LINE__, eNotCompressed, u"UPDS header missed");
  output.clear();
  const std::uint32_t memberLength =
      wyr_tools::NarrowValue<std::uint32_t>(static_cast<std::size_t>(end - begin) - kUpdsHeaderSize);
  InflateMember(begin + kUpdsHeaderSize, memberLength, info.size, output, tracer);
}

void InflateUpdsMember(const std::uint8_t* member, std::uint32_t length, ByteVector& output, oxa::ITracer* tracer) {
  InflateMember(member, length, std::numeric_limits<std::uint32_t>::max(), output, tracer);
}

}  // namespace storage
