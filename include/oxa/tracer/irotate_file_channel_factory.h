// Makes channels that write a rotating series of dated trace files in one folder.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/range.h"
#include "oxa/tracer/ichannel.h"
#include "oxa/tracer/rotate_file_channel_settings.h"

namespace oxa::tracer {

// Class id of oxa::tracer::RotateFileChannelFactory.
inline constexpr clsid_t kClsidRotateFileChannelFactory = 0xc916b7e2u;

class IRotateFileChannelFactory : public IObject {
 public:
  OXA_INTERFACE_ID(0x9aeb6639u);
  // As the third form without header text and with an empty key.
  virtual result_t CreateChannel(const RotateFileChannelSettings* settings, IChannel** channel) = 0;
  // As the third form with an empty key.
  virtual result_t CreateChannel(const RotateFileChannelSettings* settings, const char* headerText,
                                 IChannel** channel) = 0;
  // A channel over the settings with an extra header line (UTF-8, null for none) and a
  // scramble key (empty for none). 0x80000046 for invalid settings. A first file that
  // cannot be started still gives a channel (result 1), which retries before later writes.
  virtual result_t CreateChannel(const RotateFileChannelSettings* settings, const char* headerText,
                                 types::range_t<const std::uint8_t*> key, IChannel** channel) = 0;

 protected:
  ~IRotateFileChannelFactory() = default;
};

}  // namespace oxa::tracer
