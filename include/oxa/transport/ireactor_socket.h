// A socket registered with a transport provider's reactor: told when its descriptor is
// ready.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"

namespace oxa::transport {

// Event flags of OnEvent.
inline constexpr std::uint32_t kSocketReadable = 1;
inline constexpr std::uint32_t kSocketWritable = 2;
// Error, hang-up, invalid descriptor, or a readiness that was not asked for.
inline constexpr std::uint32_t kSocketFailed = 4;

class IReactorSocket : public IObject {
 public:
  OXA_INTERFACE_ID(0x0e135e64u);
  // Runs on the thread that runs the reactor, without the reactor's lock.
  virtual void OnEvent(std::uint32_t flags) = 0;

 protected:
  ~IReactorSocket() = default;
};

}  // namespace oxa::transport
