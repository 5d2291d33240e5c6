// A listening stream socket registered with a provider's reactor. While an acceptor is
// installed the listener reads, and hands each pending connection to the acceptor as an
// AcceptToken; the acceptor takes it through the provider's CreateConnection.
#pragma once

#include <cstdint>

#include "oxa/rtl/object.h"
#include "oxa/rtl/weak_reference.h"
#include "oxa/system/sync/recursive_mutex.h"
#include "oxa/transport/ilistener.h"
#include "oxa/transport/isecure_transport.h"
#include "oxa/transport/itransport_provider.h"
#include "posix_socket.h"
#include "reactor_socket.h"

namespace oxa::transport {

class PosixListener : public ReactorSocket, public IListener, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IReactorSocket, IListener>;

  PosixListener() = default;
  // Unregisters when still registered, closes the socket (removing a Unix-domain path).
  ~PosixListener();

  // Listens on address and registers with reactor, not reading yet. 0x80000046 for a null
  // reactor or provider, 0x80000067 when listening already, or the socket's failure.
  result_t Listen(PosixReactor* reactor, ITransportProvider* provider, const SocketAddress& address,
                  std::uint32_t backlog, ISecureServerEnvironment* environment) noexcept;

  // IListener
  result_t SetAcceptor(IAcceptor* acceptor) noexcept override;

  // IReactorSocket
  void OnEvent(std::uint32_t flags) noexcept override;

 private:
  PosixSocket m_socket;
  PosixReactor* m_reactor = nullptr;
  objptr_t<ITransportProvider> m_provider;
  objptr_t<IAcceptor> m_acceptor;
  objptr_t<ISecureServerEnvironment> m_environment;
  sync::RecursiveMutex m_mutex;
};

using PosixListenerObject = ObjectWithWeakReferences<PosixListener, SimpleObjectFactory>;

}  // namespace oxa::transport
