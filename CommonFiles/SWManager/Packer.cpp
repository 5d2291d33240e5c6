// The unpacker wrapper kind (id 1): instances and registration.
#include "CommonFiles/SWManager/Packer.h"

namespace {

void InitPackerState(void* state) {
  auto* packer = static_cast<SWPackerState*>(state);
  packer->windowCapacity = kSWUnpackerHistory;
  packer->historySize = kSWUnpackerHistory;
}

void FreePackerStateParts(void* state) {
  auto* packer = static_cast<SWPackerState*>(state);
  SWFree(packer->window);
  SWFree(packer->decoder);
}

uint32_t PackerRelease(SWInstance* instance);
uint16_t PackerGetId(SWInstance*) { return SW_PACKER_ID; }
SWInstance* PackerDuplicate(SWInstance* instance) {
  return SWDuplicateInstance(instance, SWPackerCreateSWInstance);
}

const SWKindInfo kPackerKind{kSWUnpackerInputSize, sizeof(SWPackerState), InitPackerState,
                             FreePackerStateParts, PackerRelease,         PackerGetId,
                             PackerDuplicate};

uint32_t PackerRelease(SWInstance* instance) { return SWReleaseInstance(instance, kPackerKind); }

}  // namespace

SWInstance* SWPackerCreateSWInstance() { return SWNewInstance(kPackerKind); }

int SWM_Register_Unpacker(SWManager* manager) {
  return SWRegisterKind(manager, SWPackerCreateSWInstance, SWPackerRead, SWPackerAcceptBuffer);
}
