// The configuration face of the rotating file channel.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/range.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/vector.h"
#include "oxa/tracer/rotate_file_channel_settings.h"

namespace oxa::tracer {

class IRotateFileChannelConfigurator : public IObject {
 public:
  OXA_INTERFACE_ID(0x6c0f9b1du);
  // 0x80000046 for invalid settings (nothing changes). Otherwise stores them and starts a
  // new file when the prefix or the folder changed: 0, or 1 when that start failed.
  virtual result_t SetSettings(const RotateFileChannelSettings* settings) = 0;
  virtual result_t GetSettings(RotateFileChannelSettings* settings) = 0;
  // The extra header line of the next file (UTF-8; null clears it). 0.
  virtual result_t SetHeaderText(const char* text) = 0;
  virtual result_t GetHeaderText(string8_t* text) = 0;
  // Stores the key and starts a new file (named ".log.enc1" for a non-empty key): 0, or 1
  // when the start failed.
  virtual result_t SetScrambleKey(types::range_t<const std::uint8_t*> key) = 0;
  virtual result_t GetScrambleKey(types::vector_t<std::uint8_t>* key) = 0;

 protected:
  ~IRotateFileChannelConfigurator() = default;
};

}  // namespace oxa::tracer
