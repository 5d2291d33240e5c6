// The decrypter's reading direction: its parameter header and the descrambling read.
#include "CommonFiles/SWManager/Encrypt.h"

#include <cstring>

namespace {

int ReadDescrambled(SWInstanceData* data, SWManager*, uint8_t* out, uint32_t size, uint32_t* got,
                    void* ctx) {
  if (size > data->capacity) {
    SWFree(data->buffer);
    data->buffer = static_cast<uint8_t*>(SWAlloc(size));
    data->capacity = data->buffer ? size : 0;
    if (!data->buffer) return 0;
  }
  if (!data->lowerRead) return 0;
  uint32_t read = 0;
  int result = data->lowerRead(data->buffer, size, &read, ctx);
  if (!result || read == 0) return result;
  if (read > size) return 0;
  auto* state = static_cast<SWEncrypterState*>(data->state);
  if (!EDBinary(&state->keyState, data->buffer, read)) return 0;
  std::memcpy(out, data->buffer, read);
  *got = read;
  return result;
}

}  // namespace

int SWEncrypterAcceptBuffer(SWInstance* instance, SWManager* manager, const uint8_t* header,
                            uint32_t headerLength, void* ctx) {
  if (headerLength < SW_LAYER_HEADER_SIZE) return 0;
  uint8_t parameters[2];
  SWInstanceData* data = nullptr;
  if (!SWReadParameters(manager, SW_ENCRYPTER_ID, parameters, sizeof parameters, ctx, &data)) {
    return 0;
  }
  static_cast<SWEncrypterState*>(data->state)->flags = SWReadU16(parameters);
  return 1;
}

int SWEncrypterRead(void* buf, uint32_t size, uint32_t* got, void* ctx) {
  return SWWrapperRead(SW_ENCRYPTER_ID, 1, ReadDescrambled, buf, size, got, ctx);
}
