// Creation, release, duplication and registration shared by every wrapper kind.
#include "CommonFiles/SWManager/SWInstanceKind.h"

namespace {

uint32_t InstanceAddRef(SWInstance* instance) { return ++instance->refCount; }

}  // namespace

SWInstance* SWNewInstance(const SWKindInfo& kind, uint32_t (*release)(SWInstance*),
                          uint16_t (*getId)(SWInstance*), SWInstance* (*duplicate)(SWInstance*)) {
  auto* instance = static_cast<SWInstance*>(SWAlloc(sizeof(SWInstance)));
  auto* data = static_cast<SWInstanceData*>(SWAlloc(sizeof(SWInstanceData)));
  auto* ops = static_cast<SWOps*>(SWAlloc(sizeof(SWOps)));
  uint8_t* buffer = kind.bufferSize ? static_cast<uint8_t*>(SWAlloc(kind.bufferSize)) : nullptr;
  void* state = kind.stateSize ? SWAlloc(kind.stateSize) : nullptr;
  if (!instance || !data || !ops || (kind.bufferSize && !buffer) || (kind.stateSize && !state)) {
    SWFree(state);
    SWFree(buffer);
    SWFree(ops);
    SWFree(data);
    SWFree(instance);
    return nullptr;
  }
  if (state && kind.initState) kind.initState(state);
  data->buffer = buffer;
  data->capacity = kind.bufferSize;
  data->readPointer = buffer;
  data->state = state;
  ops->AddRef = InstanceAddRef;
  ops->Release = release;
  ops->SWGetId = getId;
  ops->SWDuplicate = duplicate;
  instance->refCount = 1;
  instance->data = data;
  instance->ops = ops;
  return instance;
}

uint32_t SWReleaseInstance(SWInstance* instance, const SWKindInfo& kind) {
  if (!instance || instance->refCount == 0) return 0;
  uint32_t left = --instance->refCount;
  if (left != 0) return left;
  SWInstanceData* data = instance->data;
  if (data->state && kind.freeStateParts) kind.freeStateParts(data->state);
  SWFree(data->state);
  SWFree(data->buffer);
  SWFree(data);
  SWFree(instance->ops);
  SWFree(instance);
  return 0;
}

SWInstance* SWDuplicateInstance(SWInstance* source, SWInstance* copy) {
  if (!copy) return nullptr;
  copy->data->ownRead = source->data->ownRead;
  copy->data->secondRead = source->data->secondRead;
  copy->ops->SWAcceptBuffer = source->ops->SWAcceptBuffer;
  copy->ops->SWCreateInstance = source->ops->SWCreateInstance;
  return copy;
}

int SWCreateRegisteredInstance(SWInstance* instance, SWManager* manager, SWInstance** created) {
  if (!instance || !created) return 0;
  SWInstance* copy = instance->ops->SWDuplicate(instance);
  if (!copy) return 0;
  if (!SWMAdvise(manager, copy)) {
    copy->ops->Release(copy);
    return 0;
  }
  *created = copy;
  return 1;
}

int SWRegisterKind(SWManager* manager, SWInstance* (*create)(), SWReadProc read,
                   int (*accept)(SWInstance*, SWManager*, const uint8_t*, uint32_t, void*)) {
  SWInstance* instance = create();
  if (!instance) return 0;
  instance->data->ownRead = read;
  instance->ops->SWAcceptBuffer = accept;
  instance->ops->SWCreateInstance = SWCreateRegisteredInstance;
  if (!SWMAdvise(manager, instance)) {
    instance->ops->Release(instance);
    return 0;
  }
  return 1;
}

int SWWrapperRead(uint16_t id, int missing, SWReadWork work, void* buf, uint32_t size,
                  uint32_t* got, void* ctx) {
  if (!got) return 0;
  *got = 0;
  if (!buf) return 1;
  SWManager* manager = SWContextManager(ctx);
  if (!manager) return 0;
  SWMEnterBufferProc(manager);
  SWInstanceData* data = SWMGetContext(manager, id);
  int result = data ? work(data, manager, static_cast<uint8_t*>(buf), size, got, ctx) : missing;
  SWMLeaveBufferProc(manager);
  return result;
}

int SWReadParameters(SWManager* manager, uint16_t id, uint8_t* parameters, uint32_t n, void* ctx,
                     SWInstanceData** data) {
  *data = nullptr;
  if (!manager) return 0;
  SWMEnterBufferProc(manager);
  *data = SWMGetContext(manager, id);
  uint32_t got = 0;
  int complete = *data && (*data)->lowerRead && (*data)->lowerRead(parameters, n, &got, ctx) &&
                 got == n;
  SWMLeaveBufferProc(manager);
  return complete;
}
