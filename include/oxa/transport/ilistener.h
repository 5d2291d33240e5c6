// A listening socket of a transport provider and the acceptor that takes its connections.
#pragma once

#include "oxa/rtl/iobject.h"
#include "oxa/transport/described_ref.h"

namespace oxa::transport {

class IAcceptor;
class ITransportProvider;

class IListener : public IObject {
 public:
  OXA_INTERFACE_ID(0x1b0d3989u);
  // Installs the acceptor (null removes it); the listener reads pending connections only
  // while it has one. 0x8000006a when the listener is not registered with a reactor.
  virtual result_t SetAcceptor(IAcceptor* acceptor) = 0;

 protected:
  ~IListener() = default;
};

class IAcceptor : public IObject {
 public:
  OXA_INTERFACE_ID(0xf6b7a63eu);
  // A connection is pending on listener. token is a described AcceptToken, valid during
  // the call only; the acceptor takes the connection with provider->CreateConnection
  // (token, 0, &pipe). A connection not taken leaves the listener readable, and the
  // acceptor is called again in the next reactor cycle.
  virtual result_t OnAccept(const DescribedRef& token, IListener* listener, ITransportProvider* provider) = 0;

 protected:
  ~IAcceptor() = default;
};

}  // namespace oxa::transport
