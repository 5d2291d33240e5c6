// The remoting connection that one process holds for each link to a peer process.
//
// It sits on a transport connection (ISyncConnection, and IAsyncConnection when the
// transport has it) and offers the calls of the remoting layer: the peer's service
// locator as a proxy, synchronous and asynchronous call requests, references of the
// peer's objects given back, and the close. Its send-receive stub serves what the peer
// sends; the two are a weak pair: the stub holds the pair's count, the counters of the
// statistics and the locator that the peer may reach.
//
// The three transport members are guarded references: a call racing Close either runs
// with its own reference of the transport or finds the member empty (0x80020223). No
// lock of the connection is held while it calls out.
//
// QueryInterface answers 0 and 0x0a02577c with the stub registry, not the connection.
#pragma once

#include <atomic>
#include <cstdint>

#include "oxa/iobject_factory.h"
#include "oxa/iremote_access_control.h"
#include "oxa/isync_connection.h"
#include "oxa/remoting/guarded_reference.h"
#include "oxa/remoting/iasync_connection.h"
#include "oxa/remoting/iasync_orpc_connection.h"
#include "oxa/remoting/iconnection_info_provider.h"
#include "oxa/remoting/ilifetime_handler.h"
#include "oxa/remoting/iqueue_limits.h"
#include "oxa/remoting/iremoting_statistic_provider.h"
#include "oxa/remoting/sequence_generator.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/weak_pair.h"
#include "async_transport_link.h"
#include "send_receive_stub.h"
#include "stub_registry.h"

namespace oxa {

// Class id of the connection's class factory.
inline constexpr clsid_t kClsidConnection = 0xf848df32u;

class Connection : public remoting::IAsyncORPCConnection,
                   public remoting::IConnectionInfoProvider,
                   public remoting::IRemotingStatisticProvider,
                   public remoting::IQueueLimits,
                   public IRemoteAccessControl,
                   public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  using interfaces =
      interface_list<remoting::IAsyncORPCConnection, facet<IORPCConnection, remoting::IAsyncORPCConnection>,
                     remoting::IConnectionInfoProvider, remoting::IRemotingStatisticProvider,
                     remoting::IQueueLimits, IRemoteAccessControl>;

  explicit Connection(IServiceLocator* locator);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Ids 0 and 0x0a02577c: the stub registry (null and 0x80000001 before Attach).
  bool QueryOther(iid_t iid, void** out, result_t* result) noexcept;
  // The IQueueLimits facet exists only when the transport had one at Attach.
  bool HidesFacet(iid_t iid) const noexcept {
    return iid == iid_of<remoting::IQueueLimits> && !m_queueLimitsEnabled.load();
  }

  // ---- IORPCConnection, IAsyncORPCConnection ----------------------------------------------
  // Attach (without lifetime handler) and Start.
  result_t Initialize(ISyncConnection* transport) override;
  result_t GetRemoteServiceLocator(IServiceLocator** out) override;
  result_t SendReceive(std::uint64_t handle, std::uint16_t methodId, std::uint32_t argumentsLength,
                       const void* arguments, types::byte_vector_t& reply) override;
  result_t ReleaseRemoteObject(std::uint64_t handle, std::uint32_t count) override;
  // 0x80020223 when closed before; otherwise disconnects and answers the transport's close.
  result_t Close() override;
  result_t AsyncSendReceive(std::uint64_t cookie, std::uint64_t handle, std::uint16_t methodId,
                            const types::byte_vector_t& arguments, remoting::IAsyncResultHandler* callback,
                            remoting::IAsyncRemoteResult** out) override;

  // ---- Facets ------------------------------------------------------------------------------
  result_t GetConnectionInfo(anydescrptr_holder_t* out) override;
  // The counters of the send-receive stub, the queue fields from the transport while it
  // is there; time fields in seconds.
  result_t GetStatistic(remoting::RemotingStatistic* statistic) override;
  // Forwarded to the transport's queue; 0x80000042 without one.
  result_t SetQueueLimits(const remoting::QueueLimits* limits) override;
  result_t GetQueueLimits(remoting::QueueLimits* limits) override;
  result_t SetAccessibleServiceLocator(IServiceLocator* locator) override;

  // ---- Used by the creators and the send-receive stub --------------------------------------
  // Makes the sequence generator (first number 3) and the stub registry, keeps the
  // lifetime handler (may be null) and installs the transport. 0x8000006b without a
  // send-receive stub, 0x80000046 for a null transport, 0x8000006a on a connection that
  // was attached before (nothing is replaced then).
  result_t Attach(ISyncConnection* transport, remoting::ILifetimeHandler* lifetime) noexcept;
  // Lets the transport deliver the peer's requests to the send-receive stub; 0x8000006a
  // without a transport.
  result_t Start() noexcept;
  // Takes one reference of stub; a null stub is stored and reported with 0x80000046.
  result_t SetSendReceiveStub(SendReceiveStub* stub) noexcept;
  // The internal part of closing; runs its work at most once.
  void Disconnect() noexcept;
  // The source of call numbers and handles (null before Attach).
  remoting::ISequenceGenerator* Generator() const noexcept { return m_generator.get(); }

 private:
  remoting::GuardedReference<ISyncConnection> m_closingTransport;
  remoting::GuardedReference<ISyncConnection> m_callTransport;
  // The async transport, held in an object of its own that the results of asynchronous
  // calls keep (async_transport_link.h); emptied at Disconnect.
  objptr_t<remoting::AsyncTransportLinkObject> m_asyncTransport;
  objptr_t<remoting::IStubRegistry2> m_registry;
  remoting::StubRegistry* m_registryImpl = nullptr;  // the class behind m_registry
  objptr_t<remoting::ISequenceGenerator> m_generator;
  objptr_t<remoting::ILifetimeHandler> m_lifetime;
  objptr_t<ISendReceiveStub2> m_stub;
  SendReceiveStub* m_stubImpl = nullptr;  // the class behind m_stub
  std::atomic<bool> m_attached{false};
  std::atomic<bool> m_queueLimitsEnabled{false};
};

// The pair in memory from the heap (the connection factory's and the acceptor's
// connections) and from the locator's allocator (the class factory's).
using HeapSendReceiveStubObject = Object<SendReceiveStub, SimpleObjectFactory>;
using HeapConnectionObject = WeakPairMaster<Connection, HeapSendReceiveStubObject, SimpleObjectFactory>;
using LocatorSendReceiveStubObject = Object<SendReceiveStub, LocatorObjectFactory>;
using LocatorConnectionObject = WeakPairMaster<Connection, LocatorSendReceiveStubObject, LocatorObjectFactory>;

// Creates the send-receive stub and the connection over it as a weak pair and gives the
// connection its stub; *out receives the only reference of the connection. A failed
// creation is traced through the locator ("Exception during object construction: ") and
// returned.
result_t CreateConnectionPair(IServiceLocator* locator, HeapConnectionObject** out) noexcept;
result_t CreateConnectionPair(IServiceLocator* locator, LocatorConnectionObject** out) noexcept;

// The class factory of class 0xf848df32: CreateInstance refuses a null out with
// 0x80000046, clears out, makes the pair with memory from the locator's allocator and
// answers the query for iid on the new connection.
class ConnectionClassFactory : public IObjectFactory, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IObjectFactory>;

  result_t CreateInstance(IServiceLocator* locator, iid_t iid, void** out) override;
};

// A module's class-factory maker for class 0xf848df32 (the class tables ask for
// 0x80077a33).
result_t CreateConnectionClassFactory(IServiceLocator* locator, iid_t iid, void** out) noexcept;

}  // namespace oxa
