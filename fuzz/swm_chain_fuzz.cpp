// Layered streams through a chain of stream wrappers: the first byte chooses the
// consumer's read size, the rest is the stream ("ZMsw" layer headers, wrapper
// parameters, CRC blocks, packed and scrambled data) read until it fails or ends.
#include "CommonFiles/SWManager/SWManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void* Alloc(uint32_t size) { return std::malloc(size ? size : 1); }
void Free(void* block) { std::free(block); }

struct Source {
  SWReadContext base;
  const uint8_t* data;
  size_t size;
  size_t at;
};

int SourceRead(void* buf, uint32_t size, uint32_t* got, void* ctx) {
  auto* source = static_cast<Source*>(ctx);
  *got = 0;
  if (!buf) return 1;
  size_t n = size < source->size - source->at ? size : source->size - source->at;
  std::memcpy(buf, source->data + source->at, n);
  source->at += n;
  *got = static_cast<uint32_t>(n);
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int installed = SWM_Init_Library(Alloc, Free);
  if (!installed || size < 1) return 0;
  const uint32_t piece = static_cast<uint32_t>(data[0]) * 67 + 1;

  SWManager* manager = SWM_Create_Manager();
  if (!manager) return 0;
  if (SWM_Register_CRCInChecker(manager) && SWM_Register_Decrypter(manager) &&
      SWM_Register_Unpacker(manager)) {
    SWReadProc caller = SourceRead;
    SWReadProc entry = nullptr;
    SWManager* chain = SWM_Prepare_To_Read(manager, &caller, &entry);
    if (chain) {
      Source source{{chain}, data + 1, size - 1, 0};
      std::vector<uint8_t> buffer(piece);
      uint32_t got = 0;
      entry(nullptr, piece, &got, &source);
      for (int reads = 0; reads < 100000; ++reads) {
        if (!entry(buffer.data(), piece, &got, &source) || got == 0) break;
        if (got > piece) std::abort();
      }
      SWM_Shut_Down_Library(chain);
    }
  }
  SWM_Shut_Down_Library(manager);
  return 0;
}
