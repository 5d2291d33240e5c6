// The transport connection under a remoting connection, as the connection uses it: starts
// serving the peer's requests, sends one synchronous request and waits for its reply, and
// closes.
#pragma once

#include <cstdint>

#include "oxa/isend_receive_stub2.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/variant.h"

namespace oxa {

class ISyncConnection : public IObject {
 public:
  OXA_INTERFACE_ID(0xa827fffbu);
  // Hands every request of the peer to receiver from now on and announces this side's
  // protocol level when the connection runs with call flow. 0x8000006b without a pipe.
  virtual result_t Start(ISendReceiveStub2* receiver) = 0;
  // Sends the request payload [bytes, bytes + count) and waits for its answer within the
  // connection's call time-out. The reply payload (or the 4 bytes of an error reply) is
  // exchanged into reply. 0x80020221 after the time-out, 0x80020223 once the connection is
  // closed, the code of the peer's error reply when it failed there.
  virtual result_t SendSync(const std::uint8_t* bytes, std::uint32_t count, types::byte_vector_t& reply) = 0;
  // Closes the connection: pending requests fail with 0x80020223. 0x80020223 when it was
  // closed before.
  virtual result_t Close() = 0;

 protected:
  ~ISyncConnection() = default;
};

}  // namespace oxa
