// Test set-up for the stream-wrapper library: an allocator pair that can be told to
// fail, a fixture that installs it, chain reads over a byte stream, and one wrapper
// instance put at the top of a chain by itself.
#pragma once

#include "tests/CommonFiles/SWManager/sw_stream_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace sw_test {

// Allocations left before the allocator fails; negative: never fails.
inline long gAllocationsLeft = -1;

inline void* TestAlloc(uint32_t size) {
  if (gAllocationsLeft == 0) return nullptr;
  if (gAllocationsLeft > 0) --gAllocationsLeft;
  return std::malloc(size ? size : 1);
}

inline void TestFree(void* block) { std::free(block); }

class SWLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gAllocationsLeft = -1;
    ASSERT_EQ(SWM_Init_Library(TestAlloc, TestFree), 1);
  }
  void TearDown() override {
    SWM_Shut_Down_Library(nullptr);
    gAllocationsLeft = -1;
    SWM_Deinit_Library();
  }
};

// A manager with every decoding kind registered.
inline SWManager* FullManager() {
  SWManager* manager = SWM_Create_Manager();
  if (!manager) return nullptr;
  if (!SWM_Register_CRCInChecker(manager) || !SWM_Register_Decrypter(manager) ||
      !SWM_Register_Unpacker(manager)) {
    SWM_Shut_Down_Library(manager);
    return nullptr;
  }
  return manager;
}

struct ReadResult {
  bool ok = true;
  Bytes bytes;
};

// Reads `stream` through a fresh chain of `manager` in pieces of `piece` bytes until
// a read fails or delivers nothing. `chainOut`, when given, receives the chain manager
// (still alive) instead of it being released.
inline ReadResult ReadChain(SWManager* manager, const Bytes& stream, uint32_t piece,
                            SWManager** chainOut = nullptr) {
  ReadResult result;
  SWReadProc caller = ByteSourceRead;
  SWReadProc entry = nullptr;
  SWManager* chain = SWM_Prepare_To_Read(manager, &caller, &entry);
  if (!chain) {
    result.ok = false;
    return result;
  }
  ByteSource source;
  source.base.manager = chain;
  source.data = stream.data();
  source.size = stream.size();
  Bytes buffer(piece);
  for (;;) {
    uint32_t got = 0;
    if (!entry(buffer.data(), piece, &got, &source)) {
      result.ok = false;
      break;
    }
    if (got == 0) break;
    result.bytes.insert(result.bytes.end(), buffer.begin(), buffer.begin() + got);
  }
  if (chainOut) {
    *chainOut = chain;
  } else {
    SWM_Shut_Down_Library(chain);
  }
  return result;
}

// Level of the `nth` (0-based) instance with `id` in the table order of `manager`;
// 0 when absent.
inline uint32_t LevelOf(SWManager* manager, uint16_t id, int nth = 0) {
  for (uint32_t i = 0; i + 1 < manager->entryCount; ++i) {
    if (manager->table[i].id == id && nth-- == 0) return manager->table[i].instance->data->level;
  }
  return 0;
}

// One registered instance of a kind, alone at level 1, reading from `stream`.
class SingleWrapper {
 public:
  SingleWrapper(int (*registerKind)(SWManager*), const Bytes& stream) : stream_(stream) {
    manager_ = SWM_Create_Manager();
    registerKind(manager_);
    instance_ = manager_->table[0].instance;
    instance_->data->level = 1;
    instance_->data->lowerRead = ByteSourceRead;
    source_.base.manager = manager_;
    source_.data = stream_.data();
    source_.size = stream_.size();
  }
  ~SingleWrapper() { SWM_Shut_Down_Library(manager_); }

  // Reads the parameter header, named by a layer header of `headerLength` bytes.
  int Accept(uint32_t headerLength = SW_LAYER_HEADER_SIZE) {
    Bytes header = LayerHeader(instance_->ops->SWGetId(instance_));
    header.resize(std::max<size_t>(header.size(), headerLength));
    return instance_->ops->SWAcceptBuffer(instance_, manager_, header.data(), headerLength,
                                          &source_);
  }
  // One read of `size` bytes: the result, with the bytes delivered in `out`.
  int Read(uint32_t size, Bytes* out) {
    Bytes buffer(size);
    uint32_t got = 0xFFFFFFFFu;
    int result = instance_->data->ownRead(buffer.data(), size, &got, &source_);
    buffer.resize(got);
    *out = buffer;
    return result;
  }
  SWInstanceData* data() { return instance_->data; }
  ByteSource& source() { return source_; }

 private:
  Bytes stream_;
  SWManager* manager_ = nullptr;
  SWInstance* instance_ = nullptr;
  ByteSource source_;
};

}  // namespace sw_test
