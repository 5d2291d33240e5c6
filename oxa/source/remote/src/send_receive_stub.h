// The serving side of a remoting connection.
//
// The transport connection hands the stub the payload of every request that the peer
// sends and sends back the reply it produces, or an error frame when it fails. The stub
// checks the request, finds the target's object stub in the connection's stub registry,
// keeps the connection alive while the call runs and lets the object stub carry it out;
// it answers the service call itself by exporting the locator that the peer may reach,
// and carries out release requests. Every call request is counted and timed. When the
// transport reports that the peer is gone, the stub disconnects its connection.
//
// The stub is the slave of the connection's weak pair: it holds the pair's count, and
// it keeps the statistics counters that the connection reports.
#pragma once

#include <atomic>
#include <cstdint>

#include "oxa/iservice_locator.h"
#include "oxa/isend_receive_stub2.h"
#include "oxa/remoting/call_messages.h"
#include "oxa/remoting/istub_registry2.h"
#include "oxa/remoting/statistics_block.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/weak_pair.h"
#include "oxa/system/sync/spin_lock.h"

namespace oxa {

class Connection;

class SendReceiveStub : public ISendReceiveStub2,
                        public WeakPairSlave<Connection>,
                        public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = interface_list<ISendReceiveStub2>;

  // No registry and no accessible locator yet.
  explicit SendReceiveStub(IServiceLocator* locator);
  ~SendReceiveStub();
  SendReceiveStub(const SendReceiveStub&) = delete;
  SendReceiveStub& operator=(const SendReceiveStub&) = delete;

  // ISendReceiveStub2. A failure produces no reply; the transport answers with an error
  // frame.
  result_t ProcessRequest(IObject* context, const std::uint8_t* data, std::uint32_t length,
                          types::byte_vector_t& reply) override;
  // Disconnects the connection: 0x8000006b when none was ever linked, 0x8000006a when it
  // is being destroyed.
  result_t ConnectionClosed(result_t reason) override;

  // ---- Used by the connection --------------------------------------------------------------
  // Called once the pair is linked, before the stub is shared.
  void MarkLinked() noexcept { m_linked.store(true); }
  // The connection's registry; given at Attach, before requests can arrive.
  void SetRegistry(remoting::IStubRegistry2* registry) noexcept;
  // The locator that a service call exports from now on (null: the stub's own).
  void SetAccessibleLocator(IServiceLocator* locator) noexcept;
  // The incoming-call counters (counted here) and the outgoing-call counters (counted by
  // the connection).
  remoting::StatisticsBlock& Statistics() noexcept { return m_statistics; }

 private:
  // The connection kept alive for one call, or *code when there is none.
  Locked LockConnection(result_t* code) noexcept;
  result_t Dispatch(IObject* context, const remoting::RemoteRequest& request, types::byte_vector_t& reply) noexcept;
  result_t ServiceCall(std::uint16_t methodId, types::byte_vector_t& reply) noexcept;
  void ServeRelease(const remoting::RemoteRequest& request) noexcept;

  objptr_t<remoting::IStubRegistry2> m_registry;
  IServiceLocator* m_accessibleLocator = nullptr;  // one reference; under m_locatorLock
  sync::SpinLock m_locatorLock;
  remoting::StatisticsBlock m_statistics;
  std::atomic<bool> m_linked{false};
};

}  // namespace oxa
