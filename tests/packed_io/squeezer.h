// A container writer for the tests: encodes tokens of the squeezed bit stream one by one,
// compresses whole buffers greedily, and wraps a payload into a container with any header
// values a test wants to break.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "packed_io/src/crc32.h"
#include "packed_io/src/squeeze_format.h"

namespace packed_io::test {

using Bytes = std::vector<std::uint8_t>;

inline void PutLe32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Writes tokens as the decoder reads them: a control word's place is reserved when its
// first bit is needed, and the next one the moment the 16th bit is written, before the
// bytes of the token in progress.
class StreamWriter {
 public:
  StreamWriter() { Reserve(); }

  StreamWriter& Literal(std::uint8_t c) {
    Bit(1);
    m_out.push_back(c);
    return *this;
  }
  // Length 2 to 5, distance 1 to 256.
  StreamWriter& Short(std::uint32_t length, std::uint32_t distance) {
    const std::uint32_t n = length - 2;
    Bit(0).Bit(0).Bit(n >> 1).Bit(n & 1);
    m_out.push_back(static_cast<std::uint8_t>(256 - distance));
    return *this;
  }
  // Length 3 to 256, distance 1 to 8192: the short form (length in B) up to 9 unless
  // forced, the form with a length byte otherwise.
  StreamWriter& Long(std::uint32_t length, std::uint32_t distance, bool lengthByte = false) {
    const std::uint32_t d = 8192 - distance;
    const bool inB = !lengthByte && length <= 9;
    Bit(0).Bit(1);
    m_out.push_back(static_cast<std::uint8_t>(d & 0xff));
    m_out.push_back(static_cast<std::uint8_t>(((d >> 8) << 3) | (inB ? length - 2 : 0)));
    if (!inB) m_out.push_back(static_cast<std::uint8_t>(length - 1));
    return *this;
  }
  StreamWriter& Nop() { return LongWithC(1); }
  StreamWriter& End() { return LongWithC(0); }

  // Raw control bits and bytes, to write streams that are broken on purpose.
  StreamWriter& Bit(std::uint32_t bit) {
    if (bit) {
      const std::uint32_t mask = 1u << m_bits;
      m_out[m_word] |= static_cast<std::uint8_t>(mask & 0xff);
      m_out[m_word + 1] |= static_cast<std::uint8_t>(mask >> 8);
    }
    if (++m_bits == 16) Reserve();
    return *this;
  }
  StreamWriter& Byte(std::uint8_t b) {
    m_out.push_back(b);
    return *this;
  }

  const Bytes& bytes() const { return m_out; }

 private:
  StreamWriter& LongWithC(std::uint8_t c) {
    Bit(0).Bit(1);
    m_out.push_back(0);
    m_out.push_back(0);
    m_out.push_back(c);
    return *this;
  }
  void Reserve() {
    m_word = m_out.size();
    m_out.push_back(0);
    m_out.push_back(0);
    m_bits = 0;
  }

  Bytes m_out;
  std::size_t m_word = 0;
  std::uint32_t m_bits = 0;
};

// Compresses data greedily: the longest earlier match within 8192 bytes (up to 256), as
// a short match when it fits one, else a long match from length 3, else a literal.
inline Bytes Compress(const Bytes& data) {
  StreamWriter w;
  std::size_t i = 0;
  while (i < data.size()) {
    std::size_t bestLength = 0;
    std::size_t bestDistance = 0;
    const std::size_t window = std::min<std::size_t>(i, 8192);
    for (std::size_t d = 1; d <= window; ++d) {
      std::size_t n = 0;
      while (n < 256 && i + n < data.size() && data[i + n - d] == data[i + n]) ++n;
      if (n > bestLength) bestLength = n, bestDistance = d;
    }
    if (bestLength >= 2 && bestLength <= 5 && bestDistance <= 256) {
      w.Short(static_cast<std::uint32_t>(bestLength), static_cast<std::uint32_t>(bestDistance));
    } else if (bestLength >= 3) {
      w.Long(static_cast<std::uint32_t>(bestLength), static_cast<std::uint32_t>(bestDistance));
    } else {
      w.Literal(data[i]);
      bestLength = 1;
    }
    i += bestLength;
  }
  w.End();
  return w.bytes();
}

// The masked file record of data with extra bytes before it.
inline Bytes FileRecord(const Bytes& data, const Bytes& extra = {}) {
  Bytes record;
  PutLe32(record, kFileRecordSignature);
  PutLe32(record, static_cast<std::uint32_t>(data.size()));
  PutLe32(record, static_cast<std::uint32_t>(extra.size()));
  record.insert(record.end(), extra.begin(), extra.end());
  record.insert(record.end(), data.begin(), data.end());
  return record;
}

inline Bytes Mask(Bytes stream) {
  for (auto& b : stream) b ^= kSqueezeMask;
  return stream;
}

// The header fields; each may be set to a wrong value.
struct Header {
  std::uint32_t signature = kSqueezeSignature;
  std::uint32_t version = kSqueezeVersion;
  std::uint32_t originalSize = 0;
  std::uint32_t compressedSize = 0;
  std::uint32_t checksum = 0;
};

inline Bytes Container(const Header& h, const Bytes& payload) {
  Bytes out;
  PutLe32(out, h.signature);
  PutLe32(out, h.version);
  PutLe32(out, 0);
  PutLe32(out, h.originalSize);
  PutLe32(out, h.compressedSize);
  PutLe32(out, h.checksum);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// The header of a sound container over payload that decodes to originalSize bytes.
inline Header HeaderFor(const Bytes& payload, std::uint32_t originalSize) {
  Header h;
  h.originalSize = originalSize;
  h.compressedSize = static_cast<std::uint32_t>(payload.size());
  h.checksum = Crc32(payload.data(), static_cast<std::uint32_t>(payload.size()));
  return h;
}

// A sound container of data, with extra bytes in its record.
inline Bytes Squeeze(const Bytes& data, const Bytes& extra = {}) {
  const Bytes stream = Mask(FileRecord(data, extra));
  const Bytes payload = Compress(stream);
  return Container(HeaderFor(payload, static_cast<std::uint32_t>(stream.size())), payload);
}

}  // namespace packed_io::test
