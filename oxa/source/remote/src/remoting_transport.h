// The transport providers: open pipes and listeners for endpoint records on their own
// reactor, and decide which thread runs it.
//
//   RemotingTransport_SingleThreaded, RemotingTransport_Blocking  IBlockingTransport: the
//       caller's thread runs the reactor (ProcessEvents, or Run until Stop).
//   RemotingTransport_MultiThreaded  INonblockingTransport: a thread of its own, started
//       on first use.
//
// State: 0 Idle, 1 Running, 2 Stopping, 3 ShutDown (final), changed only atomically. A
// registered socket keeps its provider alive. The reactor is usable for wake-ups once
// Construct has run.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "oxa/ishutdown.h"
#include "oxa/remoting/itransport_out_pipe.h"
#include "oxa/rtl/object.h"
#include "oxa/system/sync/recursive_mutex.h"
#include "oxa/system/thread.h"
#include "oxa/transport/described_ref.h"
#include "oxa/transport/ilistener.h"
#include "oxa/transport/isecure_transport.h"
#include "oxa/transport/itransport_provider.h"
#include "posix_reactor.h"
#include "socket_address.h"

namespace oxa::transport {

enum TransportState : std::int32_t { kIdle = 0, kRunning = 1, kStopping = 2, kShutDown = 3 };

// The socket address of an endpoint record (not an AcceptToken): 0x80000046 for another
// type id or a record that does not parse.
result_t EndpointAddress(const DescribedRef& endpoint, SocketAddress* address) noexcept;

template <class Transport>
class RemotingTransportBase : public Transport,
                              public IShutdown,
                              public ITransportProviderFacade,
                              public ITransportProviderFacadeConstructor,
                              public ObjectRootEx<AllocatorLocatorStrategy> {
 public:
  // Room for 32 registered sockets, the update signal among them.
  static constexpr std::uint32_t kReactorCapacity = 32;

  explicit RemotingTransportBase(IServiceLocator* locator);
  ~RemotingTransportBase();

  // Prepares the reactor: 0 or the failure of its Init.
  result_t Construct() noexcept;
  TransportState State() const noexcept { return static_cast<TransportState>(m_state.load()); }

  // ITransportProvider
  result_t CreateConnection(const DescribedRef& endpoint, std::int32_t timeoutMs,
                            remoting::ITransportOutPipe** out) noexcept override;
  result_t CreateListener(const DescribedRef& endpoint, std::uint32_t backlog, IListener** out) noexcept override;

  // IShutdown
  result_t Shutdown() noexcept override;

  // ITransportProviderFacadeConstructor
  result_t Construct(const TransportProviderSettings* settings) noexcept override;

 protected:
  // Runs before a connection or listener opens (the multi-threaded provider starts).
  virtual result_t BeforeOpen() noexcept { return sOk; }
  // Marks the provider shut down, takes the update signal out and fails every socket.
  void ShutdownReactor() noexcept;
  bool CompareAndSetState(TransportState from, TransportState to) noexcept {
    std::int32_t expected = from;
    return m_state.compare_exchange_strong(expected, to);
  }

  PosixReactor m_reactor;
  std::atomic<std::int32_t> m_state{kIdle};

 private:
  // The secure transport, taken from the locator on first need and kept.
  result_t SecureLogicFactory(ISecureLogicFactory** factory) noexcept;

  std::atomic<ISecureLogicFactory*> m_secureFactory{nullptr};
};

// The two blocking providers behave identically.
class BlockingRemotingTransport : public RemotingTransportBase<IBlockingTransport> {
 public:
  using interfaces = interface_list<IBlockingTransport, facet<ITransportProvider, IBlockingTransport>, IShutdown,
                                    ITransportProviderFacade, ITransportProviderFacadeConstructor>;

  explicit BlockingRemotingTransport(IServiceLocator* locator) : RemotingTransportBase(locator) {}
  ~BlockingRemotingTransport();

  // IBlockingTransport
  result_t ProcessEvents(std::int32_t timeoutMs) noexcept override;
  result_t Run(IIdleTask* idleTask, std::int32_t timeoutMs) noexcept override;
  result_t Stop() noexcept override;
};

class RemotingTransport_SingleThreaded : public BlockingRemotingTransport {
 public:
  using BlockingRemotingTransport::BlockingRemotingTransport;
};

class RemotingTransport_Blocking : public BlockingRemotingTransport {
 public:
  using BlockingRemotingTransport::BlockingRemotingTransport;
};

// Its reactor thread does not keep it alive. When the last reference goes on that thread
// (a socket callback letting go of it), the provider is destroyed once the callback has
// returned and the thread has left the reactor.
class RemotingTransport_MultiThreaded : public RemotingTransportBase<INonblockingTransport> {
 public:
  using interfaces = interface_list<INonblockingTransport, facet<ITransportProvider, INonblockingTransport>,
                                    IShutdown, ITransportProviderFacade, ITransportProviderFacadeConstructor>;
  using creation_policy = SelfDestroyObjectFactory;

  explicit RemotingTransport_MultiThreaded(IServiceLocator* locator) : RemotingTransportBase(locator) {}
  ~RemotingTransport_MultiThreaded();

  // INonblockingTransport
  result_t Start() noexcept override;
  // Called on the reactor thread itself, it does not wait: the thread ends after the
  // current cycle and is joined by the next Start or by the destructor.
  result_t Stop() noexcept override;
  // IShutdown
  result_t Shutdown() noexcept override;

  void SelfDestroy(ObjectDeleter deleter) noexcept;

 protected:
  result_t BeforeOpen() noexcept override;

 private:
  unsigned int ThreadProc();
  bool OnReactorThread() const noexcept;
  // Joins the reactor thread when one is held (lets it go when called on it).
  void ReleaseThread() noexcept;

  sync::RecursiveMutex m_threadLock;
  detail::Thread m_thread;
  std::atomic<bool> m_threadInLoop{false};
  std::atomic<pthread_t> m_reactorThread{};
  // Set on the reactor thread when the last reference went there; run by that thread.
  ObjectDeleter m_deferredDelete;
  bool m_deleteDeferred = false;
};

using RemotingTransportSingleThreadedObject = Object<RemotingTransport_SingleThreaded, SimpleObjectFactory>;
using RemotingTransportBlockingObject = Object<RemotingTransport_Blocking, SimpleObjectFactory>;
using RemotingTransportMultiThreadedObject = Object<RemotingTransport_MultiThreaded, SelfDestroyObjectFactory>;

}  // namespace oxa::transport
