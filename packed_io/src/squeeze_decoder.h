// The decoder of a squeezed container's payload: a bit stream of control bits (in 16-bit
// little-endian control words) and plain bytes that encodes literals and back references.
//
//   control bits  bytes        token
//   1             C            literal C
//   0 1           A B [C]      long match: distance 8192 - ((B >> 3) * 256 + A);
//                              length (B & 7) + 2 when B & 7 is not 0, else from C:
//                              0 ends the stream, 1 does nothing, any other C gives C + 1
//   0 0 x y       A            short match: length 2 + 2x + y, distance 256 - A
//
// A new control word is read the moment the last bit of the previous one is taken. Match
// bytes are copied one at a time, so a match may overlap what it produces.
#pragma once

#include <cstdint>

namespace packed_io {

enum class DecodeStatus {
  kOk,                  // the end token was reached
  kOutputOverflow,      // the stream would write past the end of the output buffer
  kPayloadOverrun,      // the stream needs bytes past the end of the payload
  kMatchBeforeStart,    // a match refers to bytes before the start of the output
};

// Decodes payload[0, payloadSize) into out[0, capacity). *produced receives the number of
// bytes written (also on failure). Never reads or writes outside the two buffers.
DecodeStatus DecodeSqueezedStream(const std::uint8_t* payload, std::uint32_t payloadSize, std::uint8_t* out,
                                  std::uint32_t capacity, std::uint32_t* produced) noexcept;

// The most bytes a payload of payloadSize bytes can decode to. The costliest token per
// output byte is a long match with a length byte: 3 payload bytes and 2 control bits (a
// quarter of a byte of control words) for at most 256 bytes, under 79 bytes per payload
// byte. A declared size above this cannot be met, so no buffer of that size is needed.
inline std::uint64_t MaxDecodedSize(std::uint32_t payloadSize) noexcept {
  return static_cast<std::uint64_t>(payloadSize) * 79u;
}

}  // namespace packed_io
