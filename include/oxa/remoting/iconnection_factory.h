// The client side's way into remoting: opens a stream to a peer process and builds a
// started remoting connection on it.
#pragma once

#include "oxa/iorpc_connection.h"
#include "oxa/rtl/iobject.h"
#include "oxa/transport/described_ref.h"

namespace oxa::remoting {

class IConnectionFactory : public IObject {
 public:
  OXA_INTERFACE_ID(0x8003a97eu);
  // endpoint is a described UdsConnectionEndpoint or TcpConnectionEndpoint
  // (connection_endpoints.h); any other type id gives 0x80000046. On success *out holds a
  // started connection with one reference for the caller.
  virtual result_t CreateConnection(const transport::DescribedRef& endpoint, IORPCConnection** out) = 0;

 protected:
  ~IConnectionFactory() = default;
};

}  // namespace oxa::remoting
