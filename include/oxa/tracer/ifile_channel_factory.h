// Makes channels that write trace lines into one named trace file.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/range.h"
#include "oxa/tracer/ichannel.h"

namespace oxa::tracer {

// Class id of oxa::tracer::FileChannelFactory: channels that write on the caller's thread.
inline constexpr clsid_t kClsidFileChannelFactory = 0x50bcfefbu;
// Class id of oxa::tracer::FileChannelExFactory: channels that hand lines to a writer
// thread of their own.
inline constexpr clsid_t kClsidFileChannelExFactory = 0xb493890bu;

class IFileChannelFactory : public IObject {
 public:
  OXA_INTERFACE_ID(0x140002b4u);
  // As the third form without header text and with an empty key.
  virtual result_t CreateChannel(const char16_t* fileName, IChannel** channel) = 0;
  // As the third form with an empty key.
  virtual result_t CreateChannel(const char16_t* fileName, const char* headerText, IChannel** channel) = 0;
  // A channel on the zero-terminated file name, with an extra header line (UTF-8, null for
  // none) and a scramble key (empty for none). The key only obscures the file's bytes: it
  // is a format, not a protection. On failure no channel is given out.
  virtual result_t CreateChannel(const char16_t* fileName, const char* headerText,
                                 types::range_t<const std::uint8_t*> key, IChannel** channel) = 0;

 protected:
  ~IFileChannelFactory() = default;
};

}  // namespace oxa::tracer
