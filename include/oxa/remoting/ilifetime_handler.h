// Told when a remoting connection closes, so that its owner (a server's acceptor) can
// finish it away from the connection's own call chain.
#pragma once

#include "oxa/iorpc_connection.h"
#include "oxa/rtl/iobject.h"

namespace oxa::remoting {

// Handed over by pointer and never queried, so it carries no interface id of its own.
class ILifetimeHandler : public IObject {
 public:
  // connection has been disconnected (by its Close or because the peer is gone).
  virtual result_t OnConnectionClosed(IORPCConnection* connection) = 0;

 protected:
  ~ILifetimeHandler() = default;
};

}  // namespace oxa::remoting
