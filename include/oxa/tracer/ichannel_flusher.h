// Forces what a file channel has written onto the storage device.
#pragma once

#include "oxa/rtl/iobject.h"

namespace oxa::tracer {

class IChannelFlusher : public IObject {
 public:
  OXA_INTERFACE_ID(0x3a7fdea9u);
  // Flushes the channel's current file to the device.
  virtual result_t Flush() = 0;

 protected:
  ~IChannelFlusher() = default;
};

}  // namespace oxa::tracer
