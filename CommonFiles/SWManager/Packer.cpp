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

constexpr SWKindInfo kPackerKind{SW_PACKER_ID, kSWUnpackerInputSize, sizeof(SWPackerState),
                                 InitPackerState, FreePackerStateParts};

}  // namespace

SWInstance* SWPackerCreateSWInstance() { return SWKind<kPackerKind>::Create(); }

int SWM_Register_Unpacker(SWManager* manager) {
  return SWRegisterKind(manager, SWPackerCreateSWInstance, SWPackerRead, SWPackerAcceptBuffer);
}
