// ORPC servers and their factory.
//
// A server listens on a Unix-domain path or on TCP addresses and serves every accepted
// connection as a remoting connection through its acceptor (orpc_acceptor.h). Open makes
// the acceptor and the listeners; accepting begins when Run (blocking server: the reactor
// runs on the caller's thread until the handler asks it to stop) or Start (non-blocking
// server: the shared transport provider's thread does the work) gives the listeners the
// acceptor. Stopping detaches the listeners, closes every connection and waits for the
// closings already queued.
#pragma once

#include <cstdint>
#include <vector>

#include "orpc_acceptor.h"
#include "oxa/remoting/iorpc_server.h"
#include "oxa/remoting/iqueue_limits.h"
#include "oxa/remoting/iremoting_statistic_provider.h"
#include "oxa/remoting/ithread_based_orpc_server_factory.h"
#include "oxa/rtl/object.h"
#include "oxa/transport/described_ref.h"
#include "oxa/transport/ilistener.h"
#include "oxa/transport/itransport_provider.h"

namespace oxa::remoting {

// Listen backlog of a Unix-domain server.
inline constexpr std::uint32_t kUdsServerBacklog = 25;

class ORPCServerBase : public IRemotingStatisticProvider,
                       public IQueueLimits,
                       public ObjectRootEx<AllocatorLocatorStrategy> {
 public:
  explicit ORPCServerBase(IServiceLocator* locator) : ObjectRootEx(locator) {}
  // Releases the listeners, closes every connection and lets the acceptor go.
  ~ORPCServerBase();
  ORPCServerBase(const ORPCServerBase&) = delete;
  ORPCServerBase& operator=(const ORPCServerBase&) = delete;

  // Answered by the acceptor: the sums of the server's connections, its age first.
  result_t GetStatistic(RemotingStatistic* statistic) override;
  // Only a server that limits per server answers its queue-limits facet (the acceptor
  // had limits to give when the server was opened); others answer that id with null and
  // 0x80000001.
  bool HidesFacet(iid_t iid) const noexcept { return iid == iid_of<IQueueLimits> && !m_queueLimitsEnabled; }
  result_t GetQueueLimits(QueueLimits* limits) override;
  result_t SetQueueLimits(const QueueLimits* limits) override;

  // Makes the acceptor and the listeners of a described UdsServerEndpoint or
  // TcpServerEndpoint; nothing is accepted yet. 0x80000046 for another record or a TCP
  // record without addresses; the acceptor's code; the first listener that cannot be made
  // (the listeners made so far stay).
  result_t Open(const transport::DescribedRef& endpoint, const ThreadBasedORPCServerFactorySettings& settings,
                transport::ITransportProvider* transport) noexcept;

 protected:
  // Gives handler to the acceptor and the acceptor to every listener; the last listener
  // that refused, or 0.
  result_t AttachListeners(IORPCServerHandler* handler) noexcept;
  // Detaches the listeners, closes every connection (the handler told of each), waits
  // for the queued closings and drops the handler.
  void DetachListeners() noexcept;
  // Releases the listeners, closes every connection and lets the acceptor go; the servers
  // call it before they let their transport go.
  void ReleaseAll() noexcept;

 private:
  std::vector<objptr_t<transport::IListener>> m_listeners;
  objptr_t<ORPCAcceptorObject> m_acceptor;
  bool m_queueLimitsEnabled = false;
};

class ORPCBlockingServer : public IBlockingORPCServer, public ORPCServerBase {
 public:
  using interfaces = interface_list<IBlockingORPCServer, IRemotingStatisticProvider, IQueueLimits>;

  explicit ORPCBlockingServer(IServiceLocator* locator) : ORPCServerBase(locator) {}
  ~ORPCBlockingServer() { ReleaseAll(); }

  result_t Run(IORPCServerHandler* handler, std::int32_t idleTimeoutMs) override;
  // Keeps the blocking provider that the server runs (one reference).
  void SetTransport(transport::IBlockingTransport* transport) noexcept {
    m_transport = objptr_t<transport::IBlockingTransport>(transport);
  }

 private:
  objptr_t<transport::IBlockingTransport> m_transport;
};

class ORPCNonblockingServer : public INonBlockingORPCServer, public ORPCServerBase {
 public:
  using interfaces = interface_list<INonBlockingORPCServer, IRemotingStatisticProvider, IQueueLimits>;

  explicit ORPCNonblockingServer(IServiceLocator* locator) : ORPCServerBase(locator) {}
  ~ORPCNonblockingServer() { ReleaseAll(); }

  result_t Start(IORPCServerHandler* handler) override;
  result_t Stop() override;

  void SetTransport(transport::ITransportProvider* transport) noexcept {
    m_transport = objptr_t<transport::ITransportProvider>(transport);
  }

 private:
  objptr_t<transport::ITransportProvider> m_transport;
};

using ORPCBlockingServerObject = Object<ORPCBlockingServer, LocatorObjectFactory>;
using ORPCNonblockingServerObject = Object<ORPCNonblockingServer, LocatorObjectFactory>;

// The factory of ORPC servers with the settings of the servers it makes (8, 10000, false
// until Construct).
class ServerFactory : public IThreadBasedORPCServerFactory,
                      public IThreadBasedORPCServerFactoryConstructor,
                      public ObjectRootEx<AllocatorLocatorStrategy> {
 public:
  using interfaces = interface_list<IThreadBasedORPCServerFactory, IThreadBasedORPCServerFactoryConstructor>;

  explicit ServerFactory(IServiceLocator* locator) : ObjectRootEx(locator) {}

  // On a blocking provider of its own (32 sockets).
  result_t CreateBlockingServer(const transport::DescribedRef& endpoint, IBlockingORPCServer** out) override;
  // On the locator's shared transport provider; 0x80000001 when the service does not
  // answer ITransportProvider.
  result_t CreateNonBlockingServer(const transport::DescribedRef& endpoint, INonBlockingORPCServer** out) override;
  result_t Construct(const ThreadBasedORPCServerFactorySettings* settings) override;

  const ThreadBasedORPCServerFactorySettings& Settings() const noexcept { return m_settings; }

 private:
  ThreadBasedORPCServerFactorySettings m_settings;
};

using ServerFactoryObject = Object<ServerFactory, LocatorObjectFactory>;

}  // namespace oxa::remoting
