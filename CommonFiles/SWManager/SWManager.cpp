// Stream-wrapper manager: library set-up, the table of registered wrappers, chain
// levels, attaching wrappers while a stream is read, and preparing a chain for a read.
#include "CommonFiles/SWManager/SWManager.h"

#include "CommonFiles/SWManager/SWInstanceKind.h"

#include <cstring>

namespace {

SWAllocProc SWAllocator = nullptr;
SWFreeProc SWLiberator = nullptr;
SWLockProc SWLocker = nullptr;
SWLockProc SWUnlocker = nullptr;
void* SWLContext = nullptr;

constexpr uint32_t kTerminatorId = 0xFFFFFFFFu;

int InstallAllocatorPair(SWAllocProc alloc, SWFreeProc release) {
  if (!alloc || !release) return 0;
  if ((SWAllocator && SWAllocator != alloc) || (SWLiberator && SWLiberator != release)) return 0;
  SWAllocator = alloc;
  SWLiberator = release;
  return 1;
}

int RemoveAllocatorPair() {
  if (!SWAllocator || !SWLiberator) return 0;
  SWAllocator = nullptr;
  SWLiberator = nullptr;
  return 1;
}

SWManager* ManagerOrGlobal(SWManager* manager) {
  if (manager) return manager;
  if (!gpSWManager) gpSWManager = SWM_Create_Manager();
  return gpSWManager;
}

// Entries in use, the terminator left out.
uint32_t UsedEntries(const SWManager* manager) {
  return manager->entryCount ? manager->entryCount - 1 : 0;
}

uint32_t ManagerAddRef(SWManager* manager) { return ++manager->refCount; }

uint32_t ManagerRelease(SWManager* manager) {
  if (!manager || manager->refCount == 0) return 0;
  uint32_t left = --manager->refCount;
  if (left != 0) return left;
  for (uint32_t i = 0; i < UsedEntries(manager); ++i) {
    SWInstance* instance = manager->table[i].instance;
    if (instance) instance->ops->Release(instance);
  }
  SWFree(manager->table);
  SWFree(manager->ops);
  SWFree(manager);
  return 0;
}

// The first entry with `id` whose instance sits at `level`; null when there is none.
SWInstance* FindAtLevel(SWManager* manager, uint16_t id, uint32_t level) {
  for (uint32_t i = 0; i < UsedEntries(manager); ++i) {
    const SWMEntry& entry = manager->table[i];
    if (entry.id == id && entry.instance->data->level == level) return entry.instance;
  }
  return nullptr;
}

// Any instance of the chain at `level` (FindSiblingControl).
SWInstance* FindSiblingControl(SWManager* manager, uint32_t level) {
  for (uint32_t i = 0; i < UsedEntries(manager); ++i) {
    SWInstance* instance = manager->table[i].instance;
    if (instance->data->level == level) return instance;
  }
  return nullptr;
}

// Moves the instance at `level` and, below it, every deeper one a level down.
void MoveChainDown(SWManager* manager, uint32_t level) {
  SWInstance* deepest = FindSiblingControl(manager, level);
  if (!deepest) return;
  MoveChainDown(manager, level + 1);
  deepest->data->level = level + 1;
}

uint32_t ChainWrappersBelow(SWManager* manager, uint32_t level) {
  uint32_t count = 0;
  for (uint32_t i = 0; i < UsedEntries(manager); ++i) {
    if (manager->table[i].instance->data->level > level) ++count;
  }
  return count;
}

}  // namespace

SWManager* gpSWManager = nullptr;

void* SWAlloc(uint32_t size) {
  if (!SWAllocator) return nullptr;
  void* block = SWAllocator(size);
  if (block) std::memset(block, 0, size);
  return block;
}

void SWFree(void* block) {
  if (block && SWLiberator) SWLiberator(block);
}

int SWM_Init_Library(SWAllocProc alloc, SWFreeProc release) {
  return InstallAllocatorPair(alloc, release);
}

int SWM_Init_LibraryEx(SWAllocProc alloc, SWFreeProc release, SWLockProc lock,
                       SWLockProc unlock, void* context) {
  if (!lock || !unlock) return SWM_Init_Library(alloc, release);
  lock(context);
  int result = InstallAllocatorPair(alloc, release);
  SWLocker = lock;
  SWUnlocker = unlock;
  SWLContext = context;
  unlock(context);
  return result;
}

int SWM_Deinit_Library() {
  if (!SWLocker || !SWUnlocker) return RemoveAllocatorPair();
  SWLockProc unlock = SWUnlocker;
  void* context = SWLContext;
  SWLocker(context);
  int result = RemoveAllocatorPair();
  SWLocker = nullptr;
  SWUnlocker = nullptr;
  SWLContext = nullptr;
  unlock(context);
  return result;
}

SWManager* SWM_Create_Manager() {
  auto* manager = static_cast<SWManager*>(SWAlloc(sizeof(SWManager)));
  if (!manager) return nullptr;
  auto* ops = static_cast<SWMOps*>(SWAlloc(sizeof(SWMOps)));
  if (!ops) {
    SWFree(manager);
    return nullptr;
  }
  ops->AddRef = ManagerAddRef;
  ops->Release = ManagerRelease;
  ops->SWMIsSWRegistered = SWMIsSWRegistered;
  ops->SWMGetContext = SWMGetContext;
  ops->SWMAttachSW = SWMAttachSW;
  ops->SWMEnterBufferProc = SWMEnterBufferProc;
  ops->SWMLeaveBufferProc = SWMLeaveBufferProc;
  manager->refCount = 1;
  manager->ops = ops;
  return manager;
}

SWManager* SWMCreateInstance(SWManager* source) {
  if (source && UsedEntries(source) == 0) return nullptr;
  SWManager* manager = SWM_Create_Manager();
  if (!manager || !source) return manager;
  // SWMAdvise puts each entry in front, so walking the source backwards keeps its order.
  for (uint32_t i = UsedEntries(source); i-- > 0;) {
    SWInstance* original = source->table[i].instance;
    SWInstance* copy = original->ops->SWDuplicate(original);
    if (!copy) {
      ManagerRelease(manager);
      return nullptr;
    }
    if (!SWMAdvise(manager, copy)) {
      copy->ops->Release(copy);
      ManagerRelease(manager);
      return nullptr;
    }
  }
  return manager;
}

int SWMAdvise(SWManager* manager, SWInstance* instance) {
  manager = ManagerOrGlobal(manager);
  if (!manager || !instance) return 0;
  uint32_t used = UsedEntries(manager);
  auto* table = static_cast<SWMEntry*>(SWAlloc((used + 2) * sizeof(SWMEntry)));
  if (!table) return 0;
  table[0] = {instance->ops->SWGetId(instance), instance};
  if (used) std::memcpy(table + 1, manager->table, used * sizeof(SWMEntry));
  table[used + 1] = {kTerminatorId, nullptr};
  SWFree(manager->table);
  manager->table = table;
  manager->entryCount = used + 2;
  return 1;
}

int SWMIsSWRegistered(SWManager* manager, uint16_t id) {
  if (!manager) return 0;
  for (uint32_t i = 0; i < UsedEntries(manager); ++i) {
    if (manager->table[i].id == id) return 1;
  }
  return 0;
}

SWInstanceData* SWMGetContext(SWManager* manager, uint16_t id) {
  if (!manager) return nullptr;
  SWInstance* instance = FindAtLevel(manager, id, manager->level);
  return instance ? instance->data : nullptr;
}

void SWMEnterBufferProc(SWManager* manager) {
  if (manager) ++manager->level;
}

void SWMLeaveBufferProc(SWManager* manager) {
  if (manager && manager->level) --manager->level;
}

int SWMAttachSW(SWManager* manager, uint16_t id, uint16_t belowId, const uint8_t* header,
                uint32_t headerLength, void* ctx) {
  if (!manager) return 0;
  SWInstanceData* top = SWMGetContext(manager, belowId);
  if (!top) return 0;
  if (ChainWrappersBelow(manager, top->level) >= SW_MAX_CHAIN_WRAPPERS) return 0;

  SWInstance* wrapper = nullptr;
  for (uint32_t i = 0; i < UsedEntries(manager); ++i) {
    if (manager->table[i].id == id) {
      wrapper = manager->table[i].instance;
      break;
    }
  }
  if (!wrapper) return 0;
  if (wrapper->data->level != 0) {
    SWInstance* created = nullptr;
    if (!wrapper->ops->SWCreateInstance ||
        !wrapper->ops->SWCreateInstance(wrapper, manager, &created)) {
      return 0;
    }
    wrapper = FindAtLevel(manager, id, 0);
    if (!wrapper) return 0;
  }

  // The new wrapper goes directly below the top reader; the chain already there
  // moves one level deeper and becomes the new wrapper's input.
  SWInstanceData* data = wrapper->data;
  uint32_t level = top->level + 1;
  SWInstance* sibling = FindSiblingControl(manager, level);
  if (sibling) {
    MoveChainDown(manager, level);
    data->lowerRead = sibling->data->ownRead;
  } else {
    data->lowerRead = top->lowerRead;
  }
  data->level = level;
  top->lowerRead = data->ownRead;
  if (!wrapper->ops->SWAcceptBuffer) return 0;
  return wrapper->ops->SWAcceptBuffer(wrapper, manager, header, headerLength, ctx);
}

void SWM_Shut_Down_Library(SWManager* manager) {
  if (manager) {
    ManagerRelease(manager);
    return;
  }
  if (gpSWManager) {
    ManagerRelease(gpSWManager);
    gpSWManager = nullptr;
  }
}

SWManager* SWM_Prepare_To_Read(SWManager* manager, SWReadProc* callerRead, SWReadProc* entry) {
  if (!callerRead || !entry) return nullptr;
  manager = ManagerOrGlobal(manager);
  if (!manager) return nullptr;
  if (!SWMIsSWRegistered(manager, SW_RAWDATA_ID)) SWM_Register_UnRawData(manager);
  if (!SWMIsSWRegistered(manager, SW_RAWDATA_ID)) return nullptr;
  SWManager* chain = SWMCreateInstance(manager);
  if (!chain) return nullptr;
  for (uint32_t i = 0; i < UsedEntries(chain); ++i) {
    SWMEntry& entryRow = chain->table[i];
    SWInstanceData* data = entryRow.instance->data;
    if (entryRow.id != SW_RAWDATA_ID) {
      data->level = 0;
      continue;
    }
    data->level = i + 1;
    data->lowerRead = *callerRead;
    *entry = data->ownRead;
  }
  return chain;
}
