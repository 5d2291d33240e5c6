#include "packed_io/src/squeeze_decoder.h"

namespace packed_io {

DecodeStatus DecodeSqueezedStream(const std::uint8_t* payload, std::uint32_t payloadSize, std::uint8_t* out,
                                  std::uint32_t capacity, std::uint32_t* produced) noexcept {
  std::uint32_t in = 0;
  std::uint32_t written = 0;
  std::uint32_t control = 0;
  std::uint32_t bitsLeft = 0;
  DecodeStatus status = DecodeStatus::kOk;

  // Each helper reports a failure by setting status and returning false.
  auto readByte = [&](std::uint8_t* byte) {
    if (in >= payloadSize) {
      status = DecodeStatus::kPayloadOverrun;
      return false;
    }
    *byte = payload[in++];
    return true;
  };
  auto readControlWord = [&] {
    if (payloadSize - in < 2) {
      status = DecodeStatus::kPayloadOverrun;
      return false;
    }
    control = static_cast<std::uint32_t>(payload[in]) | static_cast<std::uint32_t>(payload[in + 1]) << 8;
    in += 2;
    bitsLeft = 16;
    return true;
  };
  auto takeBit = [&](std::uint32_t* bit) {
    *bit = control & 1u;
    if (--bitsLeft == 0) return readControlWord();
    control >>= 1;
    return true;
  };
  auto copyMatch = [&](std::uint32_t distance, std::uint32_t length) {
    if (distance > written) {
      status = DecodeStatus::kMatchBeforeStart;
      return false;
    }
    if (length > capacity - written) {
      status = DecodeStatus::kOutputOverflow;
      return false;
    }
    for (std::uint32_t i = 0; i < length; ++i, ++written) out[written] = out[written - distance];
    return true;
  };

  bool ok = readControlWord();
  while (ok) {
    std::uint32_t bit = 0;
    if (!takeBit(&bit)) break;
    if (bit == 1) {
      std::uint8_t c = 0;
      if (!readByte(&c)) break;
      if (written == capacity) {
        status = DecodeStatus::kOutputOverflow;
        break;
      }
      out[written++] = c;
      continue;
    }
    if (!takeBit(&bit)) break;
    if (bit == 1) {
      std::uint8_t a = 0;
      std::uint8_t b = 0;
      if (!readByte(&a) || !readByte(&b)) break;
      const std::uint32_t distance = 8192u - ((static_cast<std::uint32_t>(b >> 3) << 8) + a);
      std::uint32_t length = (b & 7u) + 2u;
      if ((b & 7u) == 0) {
        std::uint8_t c = 0;
        if (!readByte(&c)) break;
        if (c == 0) break;      // end of the stream
        if (c == 1) continue;   // a token that does nothing
        length = static_cast<std::uint32_t>(c) + 1u;
      }
      ok = copyMatch(distance, length);
      continue;
    }
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    if (!takeBit(&x) || !takeBit(&y)) break;
    std::uint8_t a = 0;
    if (!readByte(&a)) break;
    ok = copyMatch(256u - a, 2u + 2u * x + y);
  }
  *produced = written;
  return status;
}

}  // namespace packed_io
