// The configuration face of the system log channel: the identity and facility under
// which its lines appear in the system log.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/string.h"

namespace oxa::tracer {

// Class id of oxa::tracer::SystemLogChannel.
inline constexpr clsid_t kClsidSystemLogChannel = 0xe7e1f030u;

// The identity of a new system log channel.
inline constexpr const char* kDefaultSystemLogIdentity = "QRX";

class ISystemLogChannelConfigurator : public IObject {
 public:
  OXA_INTERFACE_ID(0xffe4f9ecu);
  // A different zero-terminated identity reopens the log under it. 0, 0x80000046 for
  // null, 0x80000041.
  virtual result_t SetIdentity(const char* identity) = 0;
  virtual result_t GetIdentity(string8_t* identity) = 0;
  // A different facility (a LOG_* facility value) reopens the log with it. 0.
  virtual result_t SetFacility(std::int32_t facility) = 0;
  virtual result_t GetFacility(std::int32_t* facility) = 0;

 protected:
  ~ISystemLogChannelConfigurator() = default;
};

}  // namespace oxa::tracer
