// The objects with which an ORPC server accepts and ends its connections.
//
// ORPCAcceptor gets every accepted socket from the server's listeners, assembles a started
// remoting connection on it, keeps the list of the server's open connections, applies the
// server's thread and queue limits and adds up the statistics of the connections. Its
// ORPCLifetime is the lifetime handler of every accepted connection; the two are a weak
// pair (the lifetime object holds the acceptor's count), so connections never keep a
// finished server alive. A connection that closes leaves the list on the thread that
// closed it and is finished by a SessionCloser on the acceptor's closing queue, away from
// its own call chain. ORPCIdleTask lets the handler of a blocking server stop it.
//
// The acceptor's mutex guards the list, the handler, the limits and the summed record;
// connections are closed and handlers told with it released.
#pragma once

#include <cstdint>
#include <vector>

#include "incoming_queue.h"
#include "oxa/iorpc_connection.h"
#include "oxa/irunnable.h"
#include "oxa/ithread_pool2.h"
#include "oxa/remoting/ilifetime_handler.h"
#include "oxa/remoting/iorpc_server.h"
#include "oxa/remoting/iqueue_limits.h"
#include "oxa/remoting/remoting_statistic.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/weak_pair.h"
#include "oxa/system/sync/recursive_mutex.h"
#include "oxa/transport/ilistener.h"
#include "oxa/transport/itransport_provider.h"

namespace oxa::remoting {

class ORPCAcceptor;

// Told by every accepted connection when it closes; reaches the acceptor only while the
// acceptor lives.
class ORPCLifetime : public ILifetimeHandler,
                     public WeakPairSlave<ORPCAcceptor>,
                     public ObjectRootEx<AllocatorProvider> {
 public:
  using interfaces = interface_list<ILifetimeHandler>;

  explicit ORPCLifetime(IServiceLocator* locator) : ObjectRootEx(locator) {}

  // 0x8000006b before the pair is linked, 0x8000006a once the acceptor is going;
  // otherwise the acceptor's answer.
  result_t OnConnectionClosed(IORPCConnection* connection) override;

  // Called once the pair is linked.
  void MarkLinked() noexcept { m_linked = true; }

 private:
  bool m_linked = false;
};

using ORPCLifetimeObject = Object<ORPCLifetime, LocatorObjectFactory>;

class ORPCAcceptor : public transport::IAcceptor, public IQueueLimits, public ObjectRootEx<AllocatorLocatorStrategy> {
 public:
  using interfaces = interface_list<transport::IAcceptor, IQueueLimits>;

  // Requests that the closing queue lets wait.
  static constexpr std::uint32_t kClosingQueueLength = 10000;

  explicit ORPCAcceptor(IServiceLocator* locator) : ObjectRootEx(locator) {}
  // Closes every connection, stops the closing queue and the shared pool.
  ~ORPCAcceptor();
  ORPCAcceptor(const ORPCAcceptor&) = delete;
  ORPCAcceptor& operator=(const ORPCAcceptor&) = delete;

  // Makes the closing queue (2 threads when maxProcessorThreads is above 1, else direct)
  // and, with limitPerServer, the pool that every connection shares. 0x80000046 for a
  // null transport or 0 threads; the queue's or the pool's code.
  result_t Init(transport::ITransportProvider* transport, std::uint32_t maxProcessorThreads,
                std::uint32_t maxRequestQueueLength, bool limitPerServer, std::uint32_t callTimeoutMs,
                bool callFlow) noexcept;
  // Given by the pair creation; every accepted connection tells it of its close.
  void SetLifetime(ORPCLifetime* lifetime) noexcept { m_lifetime = objptr_t<ORPCLifetime>(lifetime); }
  ORPCLifetime* Lifetime() const noexcept { return m_lifetime.get(); }

  // Takes the pending connection of token and serves it as a remoting connection.
  result_t OnAccept(const transport::DescribedRef& token, transport::IListener* listener,
                    transport::ITransportProvider* provider) override;
  // Only with a shared pool; 0x80000042 otherwise.
  result_t GetQueueLimits(QueueLimits* limits) override;
  result_t SetQueueLimits(const QueueLimits* limits) override;

  // One reference of handler (null allowed) is kept for the callbacks from now on.
  void SetHandler(IORPCServerHandler* handler) noexcept;
  // Closes every listed connection, telling the handler of each, and empties the list.
  void CloseAll() noexcept;
  // Waits for the closings queued so far and drops the handler.
  void Finish() noexcept;
  // The sums of the closed and the open connections; the first field holds the
  // acceptor's age in seconds. The last code of a connection that could not be asked.
  result_t GetStatistic(RemotingStatistic* statistic) noexcept;

  // From the lifetime object: connection leaves the list and is finished on the closing
  // queue. 0x8000004c when it is no longer listed.
  result_t ConnectionClosed(IORPCConnection* connection) noexcept;

 private:
  // The handler with one reference, read under the mutex.
  objptr_t<IORPCServerHandler> Handler() noexcept;

  std::vector<objptr_t<IORPCConnection>> m_connections;
  objptr_t<transport::ITransportProvider> m_transport;
  objptr_t<ORPCLifetime> m_lifetime;
  IIncomingQueue* m_closingQueue = nullptr;  // owned
  objptr_t<IORPCServerHandler> m_handler;
  std::uint32_t m_maxProcessorThreads = 1;
  std::uint32_t m_maxRequestQueueLength = 0;
  objptr_t<IThreadPool2> m_sharedPool;
  std::uint32_t m_callTimeout = 0;
  bool m_callFlow = false;
  sync::RecursiveMutex m_mutex;
  std::uint64_t m_creationTime = StatisticsClockNow();
  RemotingStatistic m_accumulated;

  static std::uint64_t StatisticsClockNow() noexcept;
};

using ORPCAcceptorObject = WeakPairMaster<ORPCAcceptor, ORPCLifetimeObject, LocatorObjectFactory>;

// Creates the lifetime object and the acceptor over it as a weak pair; *out receives the
// only reference of the acceptor.
result_t CreateAcceptor(IServiceLocator* locator, ORPCAcceptorObject** out) noexcept;

// Finishes one closed connection: its Close, then the handler's OnClientDisconnected.
class SessionCloser : public IRunnable, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IRunnable>;

  SessionCloser(IORPCConnection* connection, IORPCServerHandler* handler) noexcept
      : m_connection(connection), m_handler(handler) {}

  result_t Run(std::int32_t threadContext) override;

 private:
  objptr_t<IORPCConnection> m_connection;
  objptr_t<IORPCServerHandler> m_handler;
};

using SessionCloserObject = Object<SessionCloser, SimpleObjectFactory>;

// The idle callback of a blocking server's transport: stops it when the handler's
// OnServerIdle answers kStopServer.
class ORPCIdleTask : public transport::IIdleTask, public ObjectRootEx<AllocatorProvider> {
 public:
  using interfaces = interface_list<transport::IIdleTask>;

  ORPCIdleTask(IServiceLocator* locator, IORPCServerHandler* handler) : ObjectRootEx(locator), m_handler(handler) {}

  result_t OnIdle(transport::IBlockingTransport* transport) override;

 private:
  objptr_t<IORPCServerHandler> m_handler;
};

using ORPCIdleTaskObject = Object<ORPCIdleTask, LocatorObjectFactory>;

}  // namespace oxa::remoting
