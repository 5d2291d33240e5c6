// The raw-data reader: the entry of every chain. It reads the "ZMsw" layer headers,
// has the named wrappers attached below itself, and from the payload header on passes
// reads straight to the chain below.
#include "CommonFiles/SWManager/SWInstanceKind.h"

#include <cstring>

namespace {

constexpr SWKindInfo kRawDataKind{SW_RAWDATA_ID, 0, 0, nullptr, nullptr};

int RawDataAcceptBuffer(SWInstance*, SWManager*, const uint8_t*, uint32_t, void*) { return 1; }

int SWLoadBuffer(SWInstanceData* data, SWManager* manager, uint8_t* buf, uint32_t size,
                 uint32_t* got, void* ctx) {
  if (data->payload) return data->lowerRead ? data->lowerRead(buf, size, got, ctx) : 0;
  for (;;) {
    uint8_t header[SW_LAYER_HEADER_SIZE];
    uint32_t read = 0;
    if (!data->lowerRead || !data->lowerRead(header, sizeof header, &read, ctx)) return 0;
    if (read != sizeof header || std::memcmp(header, "ZMsw", 4) != 0) return 0;
    uint16_t id = SWReadU16(header + 4);
    if (id == SW_RAWDATA_ID || id == SW_NOWRAPPER_ID) {
      int result = data->lowerRead(buf, size, got, ctx);
      data->payload = 1;
      return result;
    }
    if (!SWMAttachSW(manager, id, SW_RAWDATA_ID, header, sizeof header, ctx)) return 0;
  }
}

int RawDataRead(void* buf, uint32_t size, uint32_t* got, void* ctx) {
  return SWWrapperRead(SW_RAWDATA_ID, 0, SWLoadBuffer, buf, size, got, ctx);
}

}  // namespace

SWInstance* SWRawDataCreateSWInstance() { return SWKind<kRawDataKind>::Create(); }

int SWM_Register_UnRawData(SWManager* manager) {
  return SWRegisterKind(manager, SWRawDataCreateSWInstance, RawDataRead, RawDataAcceptBuffer);
}
