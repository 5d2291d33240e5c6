// The serving side of one exported object: carries out the call requests that the peer
// sends to the object's handle.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/variant.h"

namespace oxa {

class IObjectStub2 : public IObject {
 public:
  OXA_INTERFACE_ID(0x7b28a942u);

  // The method number methodId (its low 16 bits) with the argument bytes of the request;
  // on success reply holds the reply payload. chain is the call's context: asked for
  // interfaces, it answers the connection (0xcb53cc21) and its stub registry (0x0a02577c).
  virtual result_t Invoke(std::uint32_t methodId, const void* requestData, std::uint32_t requestSize,
                          types::byte_vector_t& reply, IObject* chain) = 0;
  // Told by the stub registry before it drops the stub at its shutdown.
  virtual result_t OnShutdown() = 0;

 protected:
  ~IObjectStub2() = default;
};

}  // namespace oxa
