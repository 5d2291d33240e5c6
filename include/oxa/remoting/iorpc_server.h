// ORPC servers: listen on stream-socket endpoints and serve every accepted connection as
// a remoting connection. A blocking server runs on its caller's thread until the caller's
// handler asks it to stop; a non-blocking server works on the shared transport provider's
// thread and returns at once.
#pragma once

#include <cstdint>

#include "oxa/iorpc_connection.h"
#include "oxa/rtl/iobject.h"

namespace oxa::remoting {

// The caller's callback object of a server. Handed over by pointer and never queried, so
// it carries no interface id of its own.
class IORPCServerHandler : public IObject {
 public:
  // Called by a blocking server before its first reactor round and after every round;
  // 1 asks the server to stop, anything else keeps it running.
  virtual std::uint32_t OnServerIdle() = 0;
  // A connection was accepted and serves the peer's requests.
  virtual result_t OnClientConnected(IORPCConnection* connection) = 0;
  // That connection was closed.
  virtual result_t OnClientDisconnected(IORPCConnection* connection) = 0;

 protected:
  ~IORPCServerHandler() = default;
};

// What OnServerIdle answers to stop a blocking server.
inline constexpr std::uint32_t kStopServer = 1;

class IBlockingORPCServer : public IObject {
 public:
  OXA_INTERFACE_ID(0x0f5e5099u);
  // Accepts and serves on this thread, each reactor round waiting at most idleTimeoutMs,
  // until handler's OnServerIdle answers 1; then closes every connection. handler may be
  // null (the server then runs until the process ends it). 0, or the last listener that
  // could not accept.
  virtual result_t Run(IORPCServerHandler* handler, std::int32_t idleTimeoutMs) = 0;

 protected:
  ~IBlockingORPCServer() = default;
};

class INonBlockingORPCServer : public IObject {
 public:
  OXA_INTERFACE_ID(0x0f4cfa50u);
  // Starts accepting (handler may be null); 0, or the last listener that could not accept
  // (the others keep accepting).
  virtual result_t Start(IORPCServerHandler* handler) = 0;
  // Stops accepting, closes every connection (the handler told of each) and waits for the
  // closings already queued; 0. A stopped server may be started again.
  virtual result_t Stop() = 0;

 protected:
  ~INonBlockingORPCServer() = default;
};

}  // namespace oxa::remoting
