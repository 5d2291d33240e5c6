// The CRC checker's reading direction: its parameter header and the verified read.
#include "CommonFiles/SWManager/Checker.h"

#include <algorithm>
#include <cstring>

namespace {

// Longest block the stream can carry: the block length field has 16 bits. A larger
// announced block size needs no larger buffer.
constexpr uint32_t kLongestBlock = 0xFFFF;

enum class BlockRead { kBlock, kEnd, kFailed };

// Reads the next block into the buffer and verifies its check word. The stream ends
// at a block boundary or with an empty block; a block cut after its check word or
// inside its header or data fails.
BlockRead ReadBlock(SWInstanceData* data, void* ctx) {
  if (!data->lowerRead) return BlockRead::kFailed;
  uint8_t word[4];
  uint32_t got = 0;
  if (!data->lowerRead(word, sizeof word, &got, ctx)) return BlockRead::kFailed;
  if (got == 0) return BlockRead::kEnd;
  if (got != sizeof word) return BlockRead::kFailed;
  uint8_t lengthField[2];
  got = 0;
  if (!data->lowerRead(lengthField, sizeof lengthField, &got, ctx) || got != sizeof lengthField) {
    return BlockRead::kFailed;
  }
  uint32_t length = SWReadU16(lengthField);
  if (length > data->capacity) return BlockRead::kFailed;
  got = 0;
  if (length && (!data->lowerRead(data->buffer, length, &got, ctx) || got != length)) {
    return BlockRead::kFailed;
  }
  // Every block's check word holds, an empty one's too (the register left at its start).
  if (CountCRC(data->buffer, length, 0xFFFFFFFFu) != SWReadU32(word)) return BlockRead::kFailed;
  if (length == 0) return BlockRead::kEnd;
  data->readPointer = data->buffer;
  data->available = length;
  return BlockRead::kBlock;
}

int ReadVerified(SWInstanceData* data, SWManager*, uint8_t* out, uint32_t size, uint32_t* got,
                 void* ctx) {
  const auto* state = static_cast<const SWCheckerState*>(data->state);
  uint32_t delivered = 0;
  bool failed = false;
  while (delivered < size && !data->end) {
    if (data->available == 0) {
      BlockRead read = ReadBlock(data, ctx);
      if (read == BlockRead::kEnd) data->end = 1;
      if (read == BlockRead::kFailed) failed = true;
      if (read != BlockRead::kBlock) break;
      continue;
    }
    uint32_t n = std::min(data->available, size - delivered);
    std::memcpy(out + delivered, data->readPointer, n);
    data->readPointer += n;
    data->available -= n;
    delivered += n;
    // A short block ends the call once it has been read from.
    auto blockLength = static_cast<uint16_t>(data->readPointer - data->buffer + data->available);
    if (blockLength < static_cast<uint16_t>(state->blockSize)) break;
  }
  if (failed) data->end = 1;
  *got = delivered;
  return failed ? 0 : 1;
}

}  // namespace

int SWCRCCheckerAcceptBuffer(SWInstance* instance, SWManager* manager, const uint8_t* header,
                             uint32_t headerLength, void* ctx) {
  if (headerLength != SW_LAYER_HEADER_SIZE) return 0;
  uint8_t parameters[6];
  SWInstanceData* data = nullptr;
  // Parameters that cannot be read leave the block size and buffer as they are.
  if (SWReadParameters(manager, SW_CRCCHECKER_ID, parameters, sizeof parameters, ctx, &data)) {
    auto* state = static_cast<SWCheckerState*>(data->state);
    state->blockSize = SWReadU32(parameters);
    state->flags = SWReadU16(parameters + 4);
    SWFree(data->buffer);
    data->capacity = std::min(state->blockSize, kLongestBlock);
    data->buffer = static_cast<uint8_t*>(SWAlloc(data->capacity));
    data->readPointer = data->buffer;
    data->available = 0;
    if (!data->buffer) data->capacity = 0;
  }
  return data && data->buffer ? 1 : 0;
}

int SWCRCCheckerRead(void* buf, uint32_t size, uint32_t* got, void* ctx) {
  return SWWrapperRead(SW_CRCCHECKER_ID, 1, ReadVerified, buf, size, got, ctx);
}
