// A remoting connection that also carries asynchronous call requests: the reply of such a
// call reaches the caller's handler through an asynchronous result.
#pragma once

#include <cstdint>

#include "oxa/iorpc_connection.h"
#include "oxa/remoting/iasync_remote_result.h"
#include "oxa/remoting/iasync_result_handler.h"
#include "oxa/rtl/variant.h"

namespace oxa::remoting {

class IAsyncORPCConnection : public IORPCConnection {
 public:
  OXA_INTERFACE_ID(0xadea97e7u);

  // One asynchronous call request of methodId to the peer's object handle with the
  // marshalled arguments. callback (required) hears OnSending before the request leaves
  // and OnCompleted exactly once when the call ends. With out given it receives the
  // call's result with one reference for the caller. cookie travels with the result (its
  // low and high halves as the record's two context words) and is not read here.
  // 0x80020223 once the connection is closed; otherwise the transport's answer.
  virtual result_t AsyncSendReceive(std::uint64_t cookie, std::uint64_t handle, std::uint16_t methodId,
                                    const types::byte_vector_t& arguments, IAsyncResultHandler* callback,
                                    IAsyncRemoteResult** out) = 0;

 protected:
  ~IAsyncORPCConnection() = default;
};

}  // namespace oxa::remoting
