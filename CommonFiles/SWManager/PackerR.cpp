// The unpacker's reading direction: its parameter header and the expanding read.
#include "CommonFiles/SWManager/Packer.h"

#include <algorithm>
#include <cstring>

namespace {

// Matches reach back at most this far, so keeping more history than this changes
// nothing; an announced history above it is served with this much.
constexpr uint32_t kLongestDistance = 8192;

enum class Step { kOk, kEnd, kFailed };

// One decoding pass over the window of the current read.
struct Decoding {
  SWInstanceData* data;
  SWUnpackDecoder* decoder;
  void* ctx;
  uint8_t* window;
  uint32_t capacity;
  uint32_t out;  // write position in the window
};

Step NextByte(Decoding& d, uint8_t* byte) {
  SWInstanceData* data = d.data;
  if (data->available == 0) {
    uint32_t got = 0;
    if (!data->lowerRead || !data->lowerRead(data->buffer, data->capacity, &got, d.ctx)) {
      return Step::kFailed;
    }
    if (got == 0) return Step::kEnd;
    if (got > data->capacity) return Step::kFailed;
    data->readPointer = data->buffer;
    data->available = got;
  }
  *byte = *data->readPointer++;
  --data->available;
  return Step::kOk;
}

Step NextWord(Decoding& d) {
  uint8_t lo = 0;
  uint8_t hi = 0;
  Step step = NextByte(d, &lo);
  if (step == Step::kOk) step = NextByte(d, &hi);
  if (step != Step::kOk) return step;
  d.decoder->bits = static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 8);
  d.decoder->bitCount = 16;
  return Step::kOk;
}

// Takes one control bit; once the sixteenth bit of a word is taken the next word is
// read at once, before any further input of the item.
Step NextBit(Decoding& d, uint32_t* bit) {
  if (d.decoder->bitCount == 0) return Step::kEnd;
  *bit = d.decoder->bits & 1u;
  d.decoder->bits >>= 1;
  if (--d.decoder->bitCount == 0) return NextWord(d);
  return Step::kOk;
}

// Copies a match byte by byte, so that it may overlap the bytes it produces. A match
// that reaches before the first decoded byte, or before the kept history, fails.
Step CopyMatch(Decoding& d, uint32_t distance, uint32_t length) {
  if (distance > d.decoder->produced || distance > d.out || length > d.capacity - d.out) {
    return Step::kFailed;
  }
  for (uint32_t i = 0; i < length; ++i, ++d.out) d.window[d.out] = d.window[d.out - distance];
  d.decoder->produced += length;
  return Step::kOk;
}

#define SW_TAKE(call)                    \
  do {                                   \
    Step taken = (call);                 \
    if (taken != Step::kOk) return taken; \
  } while (0)

Step DecodeItem(Decoding& d) {
  uint32_t bit = 0;
  SW_TAKE(NextBit(d, &bit));
  if (bit) {
    uint8_t literal = 0;
    SW_TAKE(NextByte(d, &literal));
    if (d.out >= d.capacity) return Step::kFailed;
    d.window[d.out++] = literal;
    ++d.decoder->produced;
    return Step::kOk;
  }
  SW_TAKE(NextBit(d, &bit));
  if (!bit) {
    uint32_t b1 = 0;
    uint32_t b0 = 0;
    uint8_t x = 0;
    SW_TAKE(NextBit(d, &b1));
    SW_TAKE(NextBit(d, &b0));
    SW_TAKE(NextByte(d, &x));
    return CopyMatch(d, 256u - x, 2 * b1 + b0 + 2);
  }
  uint8_t lo = 0;
  uint8_t hi = 0;
  SW_TAKE(NextByte(d, &lo));
  SW_TAKE(NextByte(d, &hi));
  uint32_t distance = 8192u - (lo + 256u * (hi >> 3));
  uint32_t length = (hi & 7u) + 2;
  if ((hi & 7u) == 0) {
    uint8_t c = 0;
    SW_TAKE(NextByte(d, &c));
    if (c == 0) return Step::kEnd;
    if (c == 1) return Step::kOk;  // filler
    length = c + 1u;
  }
  return CopyMatch(d, distance, length);
}

#undef SW_TAKE

// Hands out up to `size` decoded bytes of the window from the delivery point.
uint32_t Deliver(SWPackerState* state, uint8_t* out, uint32_t size) {
  uint32_t n = std::min(state->pending, size);
  if (n) std::memcpy(out, state->delivery, n);
  state->delivery += n;
  state->pending -= n;
  return n;
}

int ReadExpanded(SWInstanceData* data, SWManager*, uint8_t* out, uint32_t size, uint32_t* got,
                 void* ctx) {
  auto* state = static_cast<SWPackerState*>(data->state);
  if (data->end) {
    *got = Deliver(state, out, size);
    return 1;
  }
  if (!state->decoder) {
    state->decoder = static_cast<SWUnpackDecoder*>(SWAlloc(sizeof(SWUnpackDecoder)));
    if (!state->decoder) return 0;
    state->decoder->history = std::min(state->historySize, kLongestDistance);
  }
  SWUnpackDecoder* decoder = state->decoder;
  const uint32_t history = decoder->history;

  // A new window: the last `history` handed-out bytes, then the pending ones.
  uint64_t capacity = uint64_t{size} + history + gnGetOutSize;
  if (capacity > 0xFFFFFFFFu) return 0;
  auto* window = static_cast<uint8_t*>(SWAlloc(static_cast<uint32_t>(capacity)));
  if (!window) return 0;
  uint32_t start = history;
  if (state->window) {
    if (state->pending > capacity - history) {
      SWFree(window);
      return 0;
    }
    std::memcpy(window, state->delivery - history, history);
    std::memcpy(window + history, state->delivery, state->pending);
    start += state->pending;
    SWFree(state->window);
  }
  state->window = window;
  state->windowCapacity = static_cast<uint32_t>(capacity);
  state->delivery = window + history;
  state->pending = 0;

  Decoding d{data, decoder, ctx, window, state->windowCapacity, start};
  Step step = Step::kOk;
  if (!data->started) {
    data->started = 1;
    step = NextWord(d);
  }
  while (step == Step::kOk && d.out < uint64_t{history} + size) step = DecodeItem(d);
  state->pending = d.out - history;
  if (step == Step::kFailed) {
    // Nothing more comes out of a broken stream.
    data->end = 1;
    state->pending = 0;
    return 0;
  }
  if (step == Step::kEnd) data->end = 1;
  *got = Deliver(state, out, size);
  return 1;
}

}  // namespace

int SWPackerAcceptBuffer(SWInstance* instance, SWManager* manager, const uint8_t* header,
                         uint32_t headerLength, void* ctx) {
  if (headerLength != SW_LAYER_HEADER_SIZE) return 0;
  uint8_t parameters[6];
  SWInstanceData* data = nullptr;
  if (!SWReadParameters(manager, SW_PACKER_ID, parameters, sizeof parameters, ctx, &data)) {
    return 0;
  }
  auto* state = static_cast<SWPackerState*>(data->state);
  state->historySize = SWReadU32(parameters);
  state->flags = SWReadU16(parameters + 4);
  return 1;
}

int SWPackerRead(void* buf, uint32_t size, uint32_t* got, void* ctx) {
  return SWWrapperRead(SW_PACKER_ID, 0, ReadExpanded, buf, size, got, ctx);
}
