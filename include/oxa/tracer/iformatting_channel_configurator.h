// The configuration face of the formatting channel: its prefix format and next channel.
#pragma once

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/string.h"
#include "oxa/tracer/ichannel.h"

namespace oxa::tracer {

// Class id of oxa::tracer::FormattingChannel.
inline constexpr clsid_t kClsidFormattingChannel = 0x3d3c6b28u;

// The format of a new formatting channel: local time, thread and level name, each
// followed by a tab.
inline constexpr const char* kDefaultTraceFormat = "%X\t%I\t%p\t";

class IFormattingChannelConfigurator : public IObject {
 public:
  OXA_INTERFACE_ID(0x46295b21u);
  // Copies the format into *format. 0, or 0x80000041 when the copy cannot be allocated.
  virtual result_t GetFormat(string8_t* format) = 0;
  // The zero-terminated format becomes the channel's. 0, or 0x80000041 (format unchanged).
  virtual result_t SetFormat(const char* format) = 0;
  // The next channel with a reference added, or null. Returns 0.
  virtual result_t GetChannel(IChannel** channel) = 0;
  // Replaces the next channel (null removes it). Returns 0.
  virtual result_t SetChannel(IChannel* channel) = 0;

 protected:
  ~IFormattingChannelConfigurator() = default;
};

}  // namespace oxa::tracer
