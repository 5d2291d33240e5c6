// The handler that the issuer of an asynchronous remote call supplies: told when the
// request leaves and, exactly once, when the call ends.
#pragma once

#include <cstdint>

#include "oxa/remoting/async_call_record.h"
#include "oxa/remoting/iasync_remote_result.h"
#include "oxa/rtl/iobject.h"

namespace oxa::remoting {

// Handed over by pointer and never queried, so it carries no interface id of its own.
// Neither operation may throw; their answers are not looked at.
class IAsyncResultHandler : public IObject {
 public:
  // The request bytes [begin, end) of the call on the object with the 64-bit handle
  // (handleLow, handleHigh) are about to be handed to the transport.
  virtual result_t OnSending(std::uint32_t handleLow, std::uint32_t handleHigh, std::uint16_t methodId,
                             const std::uint8_t* begin, const std::uint8_t* end, IAsyncRemoteResult* result) = 0;
  // The call ended with code and the reply bytes [begin, end) (empty when cancelled with
  // 0x80000051).
  virtual result_t OnCompleted(std::uint32_t handleLow, std::uint32_t handleHigh, std::uint16_t methodId,
                               result_t code, const std::uint8_t* begin, const std::uint8_t* end,
                               const AsyncCallRecord* record) = 0;

 protected:
  ~IAsyncResultHandler() = default;
};

}  // namespace oxa::remoting
