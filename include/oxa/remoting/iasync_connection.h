// The asynchronous side of a remoting transport connection: sends a request whose reply
// comes back through a callback, and cancels it.
#pragma once

#include <cstdint>

#include "oxa/remoting/async_call_record.h"
#include "oxa/remoting/iasync_connection_callback.h"
#include "oxa/rtl/iobject.h"

namespace oxa::remoting {

class IAsyncConnection : public IObject {
 public:
  OXA_INTERFACE_ID(0x729066c7u);
  // Registers a pending request under callNumber (holding a reference to callback until
  // the call completes or is cancelled) and sends the request bytes [begin, end). entries
  // is the caller's entry list. 0x80020223 while the connection closes.
  virtual result_t SendAsync(std::uint64_t callNumber, const std::uint8_t* begin, const std::uint8_t* end,
                             AsyncCallEntryList* entries, IAsyncConnectionCallback* callback) = 0;
  // Completes the pending call with 0x80000051 and an empty reply and drops it; 0x80020224
  // when no call with that number is pending.
  virtual result_t CancelAsync(std::uint64_t callNumber) = 0;

 protected:
  ~IAsyncConnection() = default;
};

}  // namespace oxa::remoting
