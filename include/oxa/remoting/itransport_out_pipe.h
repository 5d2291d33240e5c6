// The byte stream under a transport connection: the connection sends through the pipe and
// receives through the endpoint it installs.
#pragma once

#include <cstdint>

#include "oxa/remoting/iconnection_endpoint.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/range.h"

namespace oxa::remoting {

using ByteRange = types::range_t<const std::uint8_t*>;
// A list of byte ranges sent as one unit.
using BufferList = types::range_t<const ByteRange*>;

class ITransportOutPipe : public IObject {
 public:
  OXA_INTERFACE_ID(0x63748860u);
  // Writes the ranges in order; the lists of two senders never interleave. Returns once
  // every byte is handed to the socket or a write failed (0x80020223: the peer is gone).
  virtual result_t Send(const BufferList& buffers) = 0;
  // Installs the endpoint that receives the bytes (null stops reading without closing).
  // 0x8000006a when the pipe is closed or not registered.
  virtual result_t SetEndpoint(IConnectionEndpoint* endpoint) = 0;

 protected:
  ~ITransportOutPipe() = default;
};

}  // namespace oxa::remoting
