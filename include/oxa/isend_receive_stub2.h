// The serving side of a remoting connection, as its transport connection calls it: one
// call per request of the peer, and one when the link to the peer is gone.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/variant.h"

namespace oxa {

class ISendReceiveStub2 : public IObject {
 public:
  OXA_INTERFACE_ID(0xfca3c85eu);
  // Serves the request payload [data, data + length) (data is null when length is 0). On
  // success reply holds the reply payload; a negative result is sent to the peer as an
  // error reply instead. context is an object the caller offers to the called stub, or
  // null (the transport offers none).
  virtual result_t ProcessRequest(IObject* context, const std::uint8_t* data, std::uint32_t length,
                                  types::byte_vector_t& reply) = 0;
  // The link to the peer is gone (reason: 1 the peer closed or the pipe failed, 0x8000004b
  // a reply could not be sent); the reason is informative only.
  virtual result_t ConnectionClosed(result_t reason) = 0;

 protected:
  ~ISendReceiveStub2() = default;
};

}  // namespace oxa
