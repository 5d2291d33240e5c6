// The decrypter wrapper kind (id 4): removes the XOR scrambling of a stream with a
// 16-bit shift register (see EDBinary in SWManager.h).
#pragma once

#include "CommonFiles/SWManager/SWInstanceKind.h"

// Size of the decrypter's initial buffer.
inline constexpr uint32_t BUFFER_SIZE = 16384;

// Start value of the key register. Scrambled streams are written with the same value;
// a writer and this reader agree on it.
inline constexpr uint16_t kSWScrambleStartKey = 0xA5C3;

struct SWKeyState {
  uint32_t reg;      // 16-bit key register
  uint32_t aligned;  // 1 when the scrambled stream is at an even byte position
};

struct SWEncrypterState {
  void* keyState;  // SWKeyState, allocated on the first use
  uint16_t flags;  // kept from the parameter header, not used
};

int SWEncrypterAcceptBuffer(SWInstance* instance, SWManager* manager, const uint8_t* header,
                            uint32_t headerLength, void* ctx);
int SWEncrypterRead(void* buf, uint32_t size, uint32_t* got, void* ctx);
