// The unpacker wrapper kind (id 1): expands a bit-flag LZ77 stream. Control bits come
// least significant bit first from 16-bit words; items are a literal (1), a short
// match (0 0 b1 b0, one distance byte) and a long match (0 1, two bytes, maybe a
// length byte, which also carries the end and filler items).
#pragma once

#include "CommonFiles/SWManager/SWInstanceKind.h"

inline constexpr uint32_t kSWUnpackerInputSize = 16384;
inline constexpr uint32_t kSWUnpackerHistory = 8192;
// Room after the requested bytes that lets the last match run past them.
inline constexpr uint32_t gnGetOutSize = 2048;

// Decoder position kept between reads.
struct SWUnpackDecoder {
  uint32_t bits;        // control bits not yet taken
  uint32_t bitCount;    // how many of them are left
  uint32_t history;     // history bytes kept at the start of the window
  uint64_t produced;    // bytes decoded so far, which bounds how far back a match reaches
};

struct SWPackerState {
  uint8_t* window;
  uint32_t windowCapacity;
  uint8_t* delivery;      // next byte to hand out
  uint32_t pending;       // decoded bytes from `delivery` on not yet handed out
  SWUnpackDecoder* decoder;
  uint32_t historySize;   // H from the parameter header
  uint16_t flags;         // kept from the parameter header, not used
};

int SWPackerAcceptBuffer(SWInstance* instance, SWManager* manager, const uint8_t* header,
                         uint32_t headerLength, void* ctx);
int SWPackerRead(void* buf, uint32_t size, uint32_t* got, void* ctx);
