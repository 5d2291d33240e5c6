// The configuration face of the memory channel: the size of its data area and where the
// data area lies.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/tracer/ichannel.h"

namespace oxa::tracer {

// Class id of oxa::tracer::MemoryChannel.
inline constexpr clsid_t kClsidMemoryChannel = 0xd175b2a3u;

class IMemoryChannelConfigurator : public IObject {
 public:
  OXA_INTERFACE_ID(0xc0d69049u);
  // Resizes the data area, keeping the newest lines. 0, or 0x80000041 (size and contents
  // unchanged).
  virtual result_t SetBufferSize(std::uint32_t size) = 0;
  virtual result_t GetBufferSize(std::uint32_t* size) = 0;
  // The start of the data area (behind the 64-byte header). 0, or 0x80000046 for null.
  virtual result_t GetBuffer(char** buffer) = 0;

 protected:
  ~IMemoryChannelConfigurator() = default;
};

}  // namespace oxa::tracer
