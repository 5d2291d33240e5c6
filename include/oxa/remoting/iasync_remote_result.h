// The result of one asynchronous remote call, as its issuer holds it: the call's record,
// cancellation, and completion.
#pragma once

#include <cstdint>

#include "oxa/remoting/async_call_record.h"
#include "oxa/rtl/iobject.h"

namespace oxa::remoting {

class IAsyncRemoteResult : public IObject {
 public:
  OXA_INTERFACE_ID(0xbbb58941u);
  // Stores a pointer to the call's record (valid while the result lives). Returns 0.
  virtual result_t GetCallRecord(const AsyncCallRecord** record) = 0;
  // Asks the transport to cancel the call, then reports 0x80000051 to the handler unless
  // the call has completed already (0x8000006a).
  virtual result_t Cancel() = 0;
  // The same as IAsyncConnectionCallback::OnReply.
  virtual result_t Complete(std::uint64_t callNumber, result_t code, const std::uint8_t* begin,
                            const std::uint8_t* end) = 0;

 protected:
  ~IAsyncRemoteResult() = default;
};

}  // namespace oxa::remoting
