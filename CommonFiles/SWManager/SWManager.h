// Stream-wrapper library: turns a layered stream ("ZMsw" layer headers naming CRC
// checking, compression and scrambling layers) back into plain bytes while it is read.
//
// A manager holds a table of registered wrapper instances. For each read,
// SWM_Prepare_To_Read builds a private chain manager of fresh instances and hands out
// the entry read function; the entry reads the layer headers, inserts the named
// wrappers into the chain as they appear and from the payload header on delivers
// plain bytes. All objects are allocated through the allocator pair installed with
// SWM_Init_Library; functions answer 0 or null on failure.
#pragma once

#include <cstdint>

// Wrapper ids; also the ids carried in layer headers. In a header, 0 and 3 mark the
// start of the payload.
inline constexpr uint16_t SW_RAWDATA_ID = 0;
inline constexpr uint16_t SW_PACKER_ID = 1;
inline constexpr uint16_t SW_CRCCHECKER_ID = 2;
inline constexpr uint16_t SW_NOWRAPPER_ID = 3;
inline constexpr uint16_t SW_ENCRYPTER_ID = 4;

// Size of a layer header: "ZMsw" and the 16-bit little-endian wrapper id.
inline constexpr uint32_t SW_LAYER_HEADER_SIZE = 6;

// Most wrappers one chain takes. Real streams use a few layers; the limit keeps a
// stream that names wrappers over and over from nesting reads without bound.
inline constexpr uint32_t SW_MAX_CHAIN_WRAPPERS = 32;

struct SWManager;
struct SWInstance;

// Read function of every wrapper and of the caller at the bottom of a chain: delivers
// up to `size` bytes into `buf`, stores the count in `got` and returns non-zero on
// success. A null `buf` is a probe (`got` 0, result 1). `ctx` points to an
// SWReadContext (or a caller structure that starts with one).
using SWReadProc = int (*)(void* buf, uint32_t size, uint32_t* got, void* ctx);

// First part of the context every read function of a chain receives. A caller that
// needs its own data puts an SWReadContext first in a structure of its own.
struct SWReadContext {
  SWManager* manager;
};

using SWAllocProc = void* (*)(uint32_t size);
using SWFreeProc = void (*)(void* block);
using SWLockProc = void (*)(void* context);

struct SWInstanceData {
  uint8_t* buffer;
  uint32_t capacity;
  uint32_t available;
  uint8_t* readPointer;
  uint32_t payload;          // raw-data reader: the payload header has been read
  SWReadProc ownRead;
  SWReadProc secondRead;     // unused slot, copied by SWDuplicate
  SWReadProc lowerRead;      // where this instance reads from
  uint32_t level;            // chain level, 0 = not in the chain
  uint32_t end;
  uint32_t started;          // unpacker: the first control word has been taken
  void* state;               // the kind's own state record
};

struct SWOps {
  uint32_t (*AddRef)(SWInstance* instance);
  uint32_t (*Release)(SWInstance* instance);
  uint16_t (*SWGetId)(SWInstance* instance);
  int (*SWAcceptBuffer)(SWInstance* instance, SWManager* manager, const uint8_t* header,
                        uint32_t headerLength, void* ctx);
  int (*SWCreateInstance)(SWInstance* instance, SWManager* manager, SWInstance** created);
  SWInstance* (*SWDuplicate)(SWInstance* instance);
};

struct SWInstance {
  uint32_t refCount;
  SWInstanceData* data;
  SWOps* ops;
};

struct SWMEntry {
  uint32_t id;  // 0xFFFFFFFF in the terminator
  SWInstance* instance;
};

struct SWMOps {
  uint32_t (*AddRef)(SWManager* manager);
  uint32_t (*Release)(SWManager* manager);
  int (*SWMIsSWRegistered)(SWManager* manager, uint16_t id);
  SWInstanceData* (*SWMGetContext)(SWManager* manager, uint16_t id);
  int (*SWMAttachSW)(SWManager* manager, uint16_t id, uint16_t belowId, const uint8_t* header,
                     uint32_t headerLength, void* ctx);
  void (*SWMEnterBufferProc)(SWManager* manager);
  void (*SWMLeaveBufferProc)(SWManager* manager);
};

struct SWManager {
  uint32_t refCount;
  uint32_t level;       // depth of the read in progress, 0 when idle
  SWMEntry* table;      // ends with {0xFFFFFFFF, null}
  uint32_t entryCount;  // terminator included
  SWMOps* ops;
};

// Library set-up: installs the allocator pair (and optionally a lock pair that
// serialises these three calls). Installing the same pair again succeeds; a different
// one is refused.
int SWM_Init_Library(SWAllocProc alloc, SWFreeProc release);
int SWM_Init_LibraryEx(SWAllocProc alloc, SWFreeProc release, SWLockProc lock,
                       SWLockProc unlock, void* context);
int SWM_Deinit_Library();

// The manager used when a null manager is passed; created on first use.
extern SWManager* gpSWManager;

SWManager* SWM_Create_Manager();
SWManager* SWMCreateInstance(SWManager* source);
int SWMAdvise(SWManager* manager, SWInstance* instance);
int SWMIsSWRegistered(SWManager* manager, uint16_t id);
SWInstanceData* SWMGetContext(SWManager* manager, uint16_t id);
void SWMEnterBufferProc(SWManager* manager);
void SWMLeaveBufferProc(SWManager* manager);
int SWMAttachSW(SWManager* manager, uint16_t id, uint16_t belowId, const uint8_t* header,
                uint32_t headerLength, void* ctx);
void SWM_Shut_Down_Library(SWManager* manager);

// Registration of the wrapper kinds: each creates an instance and registers it.
int SWM_Register_UnRawData(SWManager* manager);
int SWM_Register_Unpacker(SWManager* manager);
int SWM_Register_CRCInChecker(SWManager* manager);
int SWM_Register_Decrypter(SWManager* manager);

SWInstance* SWRawDataCreateSWInstance();
SWInstance* SWPackerCreateSWInstance();
SWInstance* SWCRCCheckerCreateSWInstance();
SWInstance* SWEncrypterCreateSWInstance();

// Builds the chain manager for one read: `entry` receives the raw-data reader's read
// function, which reads through `*callerRead`. The caller releases the returned chain
// manager with SWM_Shut_Down_Library after the read.
SWManager* SWM_Prepare_To_Read(SWManager* manager, SWReadProc* callerRead, SWReadProc* entry);

// Descrambles `length` bytes in place, allocating the key state on the first call
// (0 only when that allocation fails).
int EDBinary(void** keyState, uint8_t* data, uint32_t length);

// CRC-32 step (reflected IEEE 802.3 table, no preset, no final inversion).
uint32_t CountCRC(const uint8_t* data, uint32_t length, uint32_t crc);
