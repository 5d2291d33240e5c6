// The configuration face of the demultiplexor channel: the channels it feeds.
#pragma once

#include "oxa/rtl/iobject.h"
#include "oxa/tracer/ichannel.h"

namespace oxa::tracer {

// Class id of oxa::tracer::DemultiplexorChannel.
inline constexpr clsid_t kClsidDemultiplexorChannel = 0x9ec3658au;

class IDemultiplexorChannelConfigurator : public IObject {
 public:
  OXA_INTERFACE_ID(0x70c7905au);
  // Appends channel (a channel added twice receives every line twice). 0, 0x80000046 for
  // null, 0x80000041 when the list cannot grow.
  virtual result_t AddChannel(IChannel* channel) = 0;
  // Removes the first entry that is channel. 0, 0x80000046 for null, 0x8000004c when it
  // is not in the list.
  virtual result_t RemoveChannel(IChannel* channel) = 0;

 protected:
  ~IDemultiplexorChannelConfigurator() = default;
};

}  // namespace oxa::tracer
