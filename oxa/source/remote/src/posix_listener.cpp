#include "posix_listener.h"

#include <utility>

#include "oxa/system/sync/lock_traits.h"
#include "oxa/transport/endpoint_records.h"
#include "posix_reactor.h"

namespace oxa::transport {

PosixListener::~PosixListener() {
  if (m_reactor) m_reactor->Remove(this);
  m_reactor = nullptr;
  m_provider = nullptr;
  if (m_socket.IsOpen()) m_socket.Close();
  m_acceptor = nullptr;
  m_environment = nullptr;
}

result_t PosixListener::Listen(PosixReactor* reactor, ITransportProvider* provider, const SocketAddress& address,
                               std::uint32_t backlog, ISecureServerEnvironment* environment) noexcept {
  if (!reactor || !provider) return eInvalidArgument;
  try {
    sync::ScopedLock guard(m_mutex.native());
    if (m_socket.IsOpen()) return eAlreadyDone;
    const result_t r = m_socket.Listen(address, backlog);
    if (r < 0) return r;
    m_provider = objptr_t<ITransportProvider>(provider);
    m_environment = objptr_t<ISecureServerEnvironment>(environment);
    SetFd(m_socket.Fd());
    m_reactor = reactor;
    return reactor->Add(this);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t PosixListener::SetAcceptor(IAcceptor* acceptor) noexcept {
  try {
    sync::ScopedLock guard(m_mutex.native());
    if (!m_reactor) return eInvalidState;
    m_acceptor = objptr_t<IAcceptor>(acceptor);
    if (acceptor) return m_reactor->SetReadInterest(this, true);
    (void)m_reactor->SetReadInterest(this, false);
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

void PosixListener::OnEvent(std::uint32_t flags) noexcept {
  if (flags & kSocketWritable) flags |= kSocketFailed;
  try {
    if (flags & kSocketFailed) {
      // Unregistered for good; the descriptor (and a Unix-domain path) stays until the end.
      PosixReactor* reactor;
      objptr_t<ITransportProvider> provider;
      {
        sync::ScopedLock guard(m_mutex.native());
        reactor = std::exchange(m_reactor, nullptr);
        provider = std::move(m_provider);
      }
      if (reactor) reactor->Remove(this);
      return;
    }
    if (!(flags & kSocketReadable)) return;
    objptr_t<IAcceptor> acceptor;
    objptr_t<ITransportProvider> provider;
    AcceptToken token;
    {
      sync::ScopedLock guard(m_mutex.native());
      acceptor = m_acceptor;
      provider = m_provider;
      token.socket = &m_socket;
      token.environment = m_environment.get();
    }
    if (acceptor && provider) (void)acceptor->OnAccept(MakeEndpointRef(token), this, provider.get());
  } catch (...) {
    // Only a failing lock call gets here; the reactor thread cannot do anything about it.
  }
}

}  // namespace oxa::transport
