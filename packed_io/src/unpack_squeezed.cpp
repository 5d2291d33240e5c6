#include "packed_io/src/unpack_squeezed.h"

#include <cstring>
#include <utility>

#include "packed_io/src/crc32.h"
#include "packed_io/src/pkdio_trace.h"
#include "packed_io/src/squeeze_decoder.h"
#include "packed_io/src/squeeze_format.h"

namespace packed_io {
namespace {

bool Fail(oxa::ITracer* tracer, const char* text) noexcept {
  TracePkdio(tracer, oxa::ITracer::kError, text);
  return true;
}

const char* DecodeFailureText(DecodeStatus status) noexcept {
  switch (status) {
    case DecodeStatus::kPayloadOverrun:
      return kPayloadOverrunText;
    case DecodeStatus::kMatchBeforeStart:
      return kMatchBeforeStartText;
    default:
      return kDecodedLengthText;
  }
}

}  // namespace

bool UnpackSqueezed(ByteVector& input, ByteVector& output, oxa::ITracer* tracer) {
  if (input.size() < kSqueezeHeaderSize) return Fail(tracer, kTooShortText);
  const std::uint8_t* header = input.data();
  if (ReadLe32(header) != kSqueezeSignature) return Fail(tracer, kBadSignatureText);
  if (ReadLe32(header + 4) != kSqueezeVersion) return Fail(tracer, kBadVersionText);
  const std::uint32_t originalSize = ReadLe32(header + kOriginalSizeOffset);
  const std::uint32_t compressedSize = ReadLe32(header + kCompressedSizeOffset);
  const std::uint32_t checksum = ReadLe32(header + kChecksumOffset);
  if (compressedSize > input.size() - kSqueezeHeaderSize) return Fail(tracer, kCompressedSizeText);
  input.resize(kSqueezeHeaderSize + compressedSize);

  const std::uint8_t* payload = input.data() + kSqueezeHeaderSize;
  if (Crc32(payload, compressedSize) != checksum) return Fail(tracer, kCrcText);

  // A declared size that no payload of this length can reach would only make the
  // working buffer needlessly large: the decoded length could never match it.
  if (originalSize > MaxDecodedSize(compressedSize)) return Fail(tracer, kDecodedLengthText);
  ByteVector work(originalSize, input.get_allocator());
  std::uint32_t produced = 0;
  const DecodeStatus status = DecodeSqueezedStream(payload, compressedSize, work.data(), originalSize, &produced);
  if (status != DecodeStatus::kOk) return Fail(tracer, DecodeFailureText(status));
  if (produced != originalSize) return Fail(tracer, kDecodedLengthText);

  for (std::uint8_t& byte : work) byte ^= kSqueezeMask;

  if (work.size() < kFileRecordHeaderSize) return Fail(tracer, kNoFileHeaderText);
  if (ReadLe32(work.data()) != kFileRecordSignature) return Fail(tracer, kBadRecordSignatureText);
  const std::uint32_t dataLength = ReadLe32(work.data() + 4);
  const std::uint32_t extraLength = ReadLe32(work.data() + 8);
  const std::uint32_t room = work.size() - kFileRecordHeaderSize;
  if (extraLength > room || dataLength != room - extraLength) return Fail(tracer, kRecordLengthText);

  if (dataLength != 0) std::memmove(work.data(), work.data() + kFileRecordHeaderSize + extraLength, dataLength);
  work.resize(dataLength);
  output = std::move(work);
  return false;
}

}  // namespace packed_io
