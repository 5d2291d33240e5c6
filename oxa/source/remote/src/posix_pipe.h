// One connected stream socket registered with a provider's reactor: the transport
// connection sends through it (ITransportOutPipe) and receives through the endpoint it
// installs. A secure session, when the pipe has one, runs between the socket and the
// endpoint: the handshake on the connecting or accepting thread, the closing exchange when
// the pipe goes.
//
// Reception runs on the reactor thread and reads at most 8192 bytes per event. Send may
// come from any thread and holds the pipe's mutex for the whole call, so the lists of two
// senders never interleave; the session is used only under that mutex. The endpoint's
// OnData and OnClose are called without any lock. A peer that hangs up with data still
// unread is read to the end before the pipe closes.
#pragma once

#include <cstdint>

#include "oxa/remoting/iconnection_endpoint.h"
#include "oxa/remoting/iconnection_info_provider.h"
#include "oxa/remoting/itransport_out_pipe.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/weak_reference.h"
#include "oxa/system/sync/recursive_mutex.h"
#include "oxa/transport/isecure_transport.h"
#include "oxa/transport/itransport_provider.h"
#include "posix_socket.h"
#include "reactor_socket.h"
#include "socket_address.h"

namespace oxa::transport {

class PosixPipe : public ReactorSocket,
                  public remoting::ITransportOutPipe,
                  public remoting::IConnectionInfoProvider,
                  public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = interface_list<IReactorSocket, remoting::ITransportOutPipe, remoting::IConnectionInfoProvider>;

  // The size of the buffers of reception and sending.
  static constexpr std::size_t kBufferSize = 8192;
  // The time an accepted connection and the closing exchange have for a secure session.
  static constexpr std::int32_t kServerHandshakeBudgetMs = 3000;
  static constexpr std::int32_t kClosingBudgetMs = 3000;

  explicit PosixPipe(IServiceLocator* locator);
  // Runs the session's closing exchange, unregisters when still registered and closes the
  // socket.
  ~PosixPipe();

  // Connects to address within timeoutMs (-1: no limit), runs the client session's
  // handshake within the same time and registers with reactor, not reading yet.
  // 0x80000046 for a null reactor or provider; 0x80000067 when connected already;
  // 0x80000221 when the time ran out; 0x80020223 when the connection was refused or hung
  // up; or the socket's or session's failure.
  result_t Connect(PosixReactor* reactor, ITransportProvider* provider, const SocketAddress& address,
                   std::int32_t timeoutMs, ISecureSession* session) noexcept;
  // Takes a pending connection of listening, runs the server session's handshake within
  // 3000 ms and registers with reactor. Failures as for Connect.
  result_t Accept(PosixReactor* reactor, ITransportProvider* provider, PosixSocket& listening,
                  ISecureSession* session) noexcept;

  // ITransportOutPipe
  result_t Send(const remoting::BufferList& buffers) noexcept override;
  result_t SetEndpoint(remoting::IConnectionEndpoint* endpoint) noexcept override;

  // IConnectionInfoProvider
  result_t GetConnectionInfo(anydescrptr_holder_t* out) noexcept override;

  // IReactorSocket
  void OnEvent(std::uint32_t flags) noexcept override;

 private:
  result_t Register(PosixReactor* reactor, ITransportProvider* provider) noexcept;
  // Fails a connect or accept: closes the socket, drops the session.
  result_t FailOpen(result_t code) noexcept;
  void CloseWith(std::uint32_t reason) noexcept;
  void ReceiveSecure(remoting::IConnectionEndpoint* endpoint, std::uint8_t* buffer, std::size_t count) noexcept;
  result_t RunHandshake(std::uint64_t start, std::int32_t budgetMs) noexcept;
  void RunClosingExchange() noexcept;
  result_t FlushSession() noexcept;
  result_t WaitAndFeed(std::uint64_t start, std::int32_t budgetMs) noexcept;
  result_t WriteAll(const std::uint8_t* data, std::size_t length) noexcept;
  result_t SendStaged(const std::uint8_t* data, std::size_t length) noexcept;

  PosixSocket m_socket;
  PosixReactor* m_reactor = nullptr;
  objptr_t<ITransportProvider> m_provider;
  objptr_t<remoting::IConnectionEndpoint> m_endpoint;
  // Set before the pipe registers and kept until it goes.
  objptr_t<ISecureSession> m_session;
  SocketAddress m_peer;
  sync::RecursiveMutex m_mutex;
};

using PosixPipeObject = ObjectWithWeakReferences<PosixPipe, SimpleObjectFactory>;

}  // namespace oxa::transport
