// Pieces shared by the wrapper kinds of the stream-wrapper library: allocation through
// the installed allocator pair, creation and release of instances, registration and
// duplication, and little-endian field reading.
#pragma once

#include "CommonFiles/SWManager/SWManager.h"

#include <cstdint>

// Allocates through SWAllocator (null when none is installed); the block is zeroed.
void* SWAlloc(uint32_t size);
// Frees through SWLiberator; null is ignored.
void SWFree(void* block);

// What distinguishes one wrapper kind from another at creation and release.
struct SWKindInfo {
  uint16_t id;
  uint32_t bufferSize;                  // 0: no buffer
  uint32_t stateSize;                   // 0: no state record
  void (*initState)(void* state);       // default parameters, may be null
  void (*freeStateParts)(void* state);  // frees what the state owns, may be null
};

// A fresh instance of a kind (reference count 1, initial buffer and state) with the
// given per-kind operations; null when out of memory. Its read function,
// SWAcceptBuffer and SWCreateInstance are empty.
SWInstance* SWNewInstance(const SWKindInfo& kind, uint32_t (*release)(SWInstance*),
                          uint16_t (*getId)(SWInstance*), SWInstance* (*duplicate)(SWInstance*));
// Release of an instance: at zero frees the state (and what it owns), the buffer, the
// data, the operations table and the instance.
uint32_t SWReleaseInstance(SWInstance* instance, const SWKindInfo& kind);
// Gives the fresh instance `copy` the read functions and the two registered operations
// of `source`; returns `copy` (null stays null).
SWInstance* SWDuplicateInstance(SWInstance* source, SWInstance* copy);

// The per-kind operations of a wrapper kind described by `Kind`.
template <const SWKindInfo& Kind>
struct SWKind {
  static uint32_t Release(SWInstance* instance) { return SWReleaseInstance(instance, Kind); }
  static uint16_t GetId(SWInstance*) { return Kind.id; }
  static SWInstance* Duplicate(SWInstance* instance) {
    return SWDuplicateInstance(instance, Create());
  }
  static SWInstance* Create() { return SWNewInstance(Kind, Release, GetId, Duplicate); }
};

// SWCreateInstance of every kind: a duplicate registered with `manager`.
int SWCreateRegisteredInstance(SWInstance* instance, SWManager* manager, SWInstance** created);
// Registration of a kind: create, set the read function and operations, SWMAdvise.
int SWRegisterKind(SWManager* manager, SWInstance* (*create)(), SWReadProc read,
                   int (*accept)(SWInstance*, SWManager*, const uint8_t*, uint32_t, void*));

// What a kind's read function does once it has found its own data.
using SWReadWork = int (*)(SWInstanceData* data, SWManager* manager, uint8_t* buf, uint32_t size,
                           uint32_t* got, void* ctx);

// The frame of every wrapper read function: a null `buf` is a probe (`got` 0, result
// 1); otherwise the level is raised, the data of kind `id` at that level is handed to
// `work` and the level is restored. `missing` is the result when there is no such data.
int SWWrapperRead(uint16_t id, int missing, SWReadWork work, void* buf, uint32_t size,
                  uint32_t* got, void* ctx);

// Reads a kind's `n`-byte parameter header through its lower read function with the
// level raised, as its SWAcceptBuffer does. `data` receives the kind's data (null when
// absent). 1 when all `n` bytes arrived.
int SWReadParameters(SWManager* manager, uint16_t id, uint8_t* parameters, uint32_t n, void* ctx,
                     SWInstanceData** data);

// Manager of the read in progress, taken from the read context.
inline SWManager* SWContextManager(void* ctx) {
  return ctx ? static_cast<SWReadContext*>(ctx)->manager : nullptr;
}

inline uint16_t SWReadU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t SWReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
