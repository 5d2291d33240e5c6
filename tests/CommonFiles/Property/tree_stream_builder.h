// Builds serialised property-tree streams for the reader's tests and fuzz seeds: node
// records by hand, then the header and the CRC check words around them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CommonFiles/Property/crc.h"

namespace tree_stream {

using Bytes = std::vector<unsigned char>;

inline void U8(Bytes& b, std::uint8_t v) { b.push_back(v); }
inline void U16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
inline void U32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
inline void Raw(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
// A string or byte-block value: 16-bit length, then the bytes.
inline void Text(Bytes& b, const std::string& s) {
  U16(b, static_cast<std::uint16_t>(s.size()));
  Raw(b, s);
}

constexpr std::uint32_t kEndOfProps = 0x09000001u;

// Header and check words around the node records `body`: the ten header bytes count
// toward the first block but not into its register.
inline Bytes Frame(const Bytes& body, std::uint32_t block, std::uint16_t magic = 0xADAD,
                   std::uint32_t version = 1) {
  Bytes out;
  U16(out, magic);
  U32(out, version);
  U32(out, block);
  if (block == 0) {
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }
  std::uint32_t counted = 10;
  std::uint32_t reg = 0xFFFFFFFFu;
  for (unsigned char byte : body) {
    if (counted == block) {
      U32(out, reg);
      reg = 0xFFFFFFFFu;
      counted = 0;
    }
    out.push_back(byte);
    reg = CountCRC32WithCRC(1, &byte, reg);
    ++counted;
  }
  if (counted == block) {  // the last request ends on a boundary and reads its word
    U32(out, reg);
    reg = 0xFFFFFFFFu;
    counted = 0;
  }
  if (counted != 0 && reg != 0xFFFFFFFFu) U32(out, reg);
  return out;
}

}  // namespace tree_stream
