// The decrypter wrapper kind (id 4): instances, registration and the descrambling step.
#include "CommonFiles/SWManager/Encrypt.h"

namespace {

void FreeEncrypterStateParts(void* state) {
  SWFree(static_cast<SWEncrypterState*>(state)->keyState);
}

constexpr SWKindInfo kEncrypterKind{SW_ENCRYPTER_ID, BUFFER_SIZE, sizeof(SWEncrypterState),
                                    nullptr, FreeEncrypterStateParts};

// Shifts right by one; the new bit 15 is the XOR of the old bits 0 and 1.
uint32_t StepRegister(uint32_t reg) {
  return ((reg >> 1) | (((reg ^ (reg >> 1)) & 1u) << 15)) & 0xFFFFu;
}

}  // namespace

int EDBinary(void** keyState, uint8_t* data, uint32_t length) {
  if (!keyState) return 0;
  if (!*keyState) {
    auto* fresh = static_cast<SWKeyState*>(SWAlloc(sizeof(SWKeyState)));
    if (!fresh) return 0;
    fresh->reg = kSWScrambleStartKey;
    fresh->aligned = 1;
    *keyState = fresh;
  }
  if (length == 0 || !data) return 1;
  auto* key = static_cast<SWKeyState*>(*keyState);
  uint32_t i = 0;
  // The second half of a word whose first half ended the previous call: same register
  // value, no step.
  if (!key->aligned) {
    data[i++] ^= static_cast<uint8_t>(key->reg >> 8);
  }
  for (; i + 1 < length; i += 2) {
    data[i] ^= static_cast<uint8_t>(key->reg);
    data[i + 1] ^= static_cast<uint8_t>(key->reg >> 8);
    key->reg = StepRegister(key->reg);
  }
  if (i < length) {
    data[i] ^= static_cast<uint8_t>(key->reg);
    key->aligned = 0;
  } else {
    key->aligned = 1;
  }
  return 1;
}

SWInstance* SWEncrypterCreateSWInstance() { return SWKind<kEncrypterKind>::Create(); }

int SWM_Register_Decrypter(SWManager* manager) {
  return SWRegisterKind(manager, SWEncrypterCreateSWInstance, SWEncrypterRead,
                        SWEncrypterAcceptBuffer);
}
