// The CRC checker wrapper kind (id 2): instances, registration and the CRC-32 step.
#include "CommonFiles/SWManager/Checker.h"

#include "CommonFiles/Property/crc.h"

namespace {

void InitCheckerState(void* state) {
  auto* checker = static_cast<SWCheckerState*>(state);
  checker->writeCrc = 0;
  checker->writeCrcRegister = 0xFFFFFFFFu;
  checker->blockSize = kSWCheckerDefaultBlockSize;
  checker->flags = 0;
}

constexpr SWKindInfo kCheckerKind{SW_CRCCHECKER_ID, kSWCheckerDefaultBlockSize,
                                  sizeof(SWCheckerState), InitCheckerState, nullptr};

}  // namespace

uint32_t CountCRC(const uint8_t* data, uint32_t length, uint32_t crc) {
  return CountCRC32WithCRC(length, data, crc);
}

SWInstance* SWCRCCheckerCreateSWInstance() { return SWKind<kCheckerKind>::Create(); }

int SWM_Register_CRCInChecker(SWManager* manager) {
  return SWRegisterKind(manager, SWCRCCheckerCreateSWInstance, SWCRCCheckerRead,
                        SWCRCCheckerAcceptBuffer);
}
