// Writing side of layered streams, for the tests and the fuzz seeds: layer headers,
// CRC-checked blocks, the bit-flag LZ77 form and scrambling, plus a byte source that
// serves as the caller's read function at the bottom of a chain.
#pragma once

#include "CommonFiles/Property/crc.h"
#include "CommonFiles/SWManager/SWInstanceKind.h"
#include "CommonFiles/SWManager/SWManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace sw_test {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline void PutU16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void PutU32(Bytes& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

inline Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline Bytes LayerHeader(uint16_t id) {
  Bytes out{'Z', 'M', 's', 'w'};
  PutU16(out, id);
  return out;
}

// "ZMsw" 2, block size and the unused 16-bit value.
inline Bytes CheckerHeader(uint32_t blockSize) {
  Bytes out = LayerHeader(SW_CRCCHECKER_ID);
  PutU32(out, blockSize);
  PutU16(out, 0);
  return out;
}

inline Bytes PackerHeader(uint32_t history) {
  Bytes out = LayerHeader(SW_PACKER_ID);
  PutU32(out, history);
  PutU16(out, 0);
  return out;
}

inline Bytes EncrypterHeader() {
  Bytes out = LayerHeader(SW_ENCRYPTER_ID);
  PutU16(out, 0);
  return out;
}

inline Bytes CrcBlock(const uint8_t* data, uint32_t length) {
  Bytes out;
  PutU32(out, CountCRC32WithCRC(length, data, 0xFFFFFFFFu));
  PutU16(out, length);
  out.insert(out.end(), data, data + length);
  return out;
}

// Blocks of `blockSize` bytes, the last one shorter (or a full one when the content
// divides evenly).
inline Bytes CrcBlocks(const Bytes& content, uint32_t blockSize) {
  Bytes out;
  for (size_t at = 0; at < content.size(); at += blockSize) {
    auto n = static_cast<uint32_t>(std::min<size_t>(blockSize, content.size() - at));
    out = Cat(out, CrcBlock(content.data() + at, n));
  }
  return out;
}

// Bit-flag LZ77 writer: control words least significant bit first; a new word is
// reserved as soon as the previous one has all sixteen bits.
class PackWriter {
 public:
  PackWriter() { out_ = {0, 0}; }

  void Literal(uint8_t b) {
    Bit(1);
    out_.push_back(b);
  }
  void ShortMatch(uint32_t distance, uint32_t length) {  // distance 1-256, length 2-5
    Bit(0);
    Bit(0);
    Bit((length - 2) >> 1);
    Bit((length - 2) & 1);
    out_.push_back(static_cast<uint8_t>(256 - distance));
  }
  void LongMatch(uint32_t distance, uint32_t length) {  // distance 1-8192, length 3-256
    uint32_t v = 8192 - distance;
    Bit(0);
    Bit(1);
    out_.push_back(static_cast<uint8_t>(v & 0xFF));
    if (length <= 9) {
      out_.push_back(static_cast<uint8_t>(((v >> 8) << 3) | (length - 2)));
    } else {
      out_.push_back(static_cast<uint8_t>((v >> 8) << 3));
      out_.push_back(static_cast<uint8_t>(length - 1));
    }
  }
  void LongCode(uint8_t c) {  // 0 ends the stream, 1 is a filler
    Bit(0);
    Bit(1);
    out_.push_back(0);
    out_.push_back(0);
    out_.push_back(c);
  }
  // The items so far, without the end item.
  const Bytes& Unfinished() const { return out_; }
  Bytes Finish() {
    LongCode(0);
    return out_;
  }

 private:
  void Bit(uint32_t b) {
    if (b) out_[word_ + (bits_ >> 3)] |= static_cast<uint8_t>(1u << (bits_ & 7));
    if (++bits_ == 16) {
      word_ = out_.size();
      out_.push_back(0);
      out_.push_back(0);
      bits_ = 0;
    }
  }

  Bytes out_;
  size_t word_ = 0;
  uint32_t bits_ = 0;
};

// Greedy packing with matches up to `maxDistance` back.
inline Bytes Pack(const Bytes& data, uint32_t maxDistance = 8192) {
  PackWriter w;
  size_t i = 0;
  while (i < data.size()) {
    uint32_t bestLength = 0;
    uint32_t bestDistance = 0;
    size_t lowest = i > maxDistance ? i - maxDistance : 0;
    for (size_t j = i; j-- > lowest;) {
      uint32_t n = 0;
      while (n < 256 && i + n < data.size() && data[j + n] == data[i + n]) ++n;
      if (n > bestLength) {
        bestLength = n;
        bestDistance = static_cast<uint32_t>(i - j);
      }
      if (bestLength == 256) break;
    }
    if (bestLength >= 2 && bestDistance <= 256 && bestLength <= 5) {
      w.ShortMatch(bestDistance, bestLength);
    } else if (bestLength >= 3) {
      w.LongMatch(bestDistance, bestLength);
    } else {
      w.Literal(data[i]);
      bestLength = 1;
    }
    i += bestLength;
  }
  return w.Finish();
}

// Scrambles in one call; a reader that reads in even-sized pieces undoes it.
inline Bytes Scramble(Bytes data) {
  void* key = nullptr;
  EDBinary(&key, data.data(), static_cast<uint32_t>(data.size()));
  SWFree(key);
  return data;
}

// The caller's side of a chain: an SWReadContext followed by the bytes to serve.
struct ByteSource {
  SWReadContext base{};
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
  bool fail = false;  // the read function reports failure
};

inline int ByteSourceRead(void* buf, uint32_t size, uint32_t* got, void* ctx) {
  auto* source = static_cast<ByteSource*>(ctx);
  *got = 0;
  if (!buf) return 1;
  if (source->fail) return 0;
  size_t n = std::min<size_t>(size, source->size - source->at);
  if (n) std::memcpy(buf, source->data + source->at, n);
  source->at += n;
  *got = static_cast<uint32_t>(n);
  return 1;
}

}  // namespace sw_test
