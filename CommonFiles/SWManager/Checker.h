// The CRC checker wrapper kind (id 2): verifies a stream cut into blocks
// {u32 check word, u16 length L, L bytes}, where the check word is the CRC-32 register
// after the L bytes, started from 0xFFFFFFFF and not inverted.
#pragma once

#include "CommonFiles/SWManager/SWInstanceKind.h"

inline constexpr uint32_t kSWCheckerDefaultBlockSize = 1024;

struct SWCheckerState {
  uint32_t writeCrc;          // used only by the writing direction
  uint32_t writeCrcRegister;  // used only by the writing direction
  uint32_t blockSize;
  uint16_t flags;             // kept from the parameter header, not used
};

int SWCRCCheckerAcceptBuffer(SWInstance* instance, SWManager* manager, const uint8_t* header,
                             uint32_t headerLength, void* ctx);
int SWCRCCheckerRead(void* buf, uint32_t size, uint32_t* got, void* ctx);
