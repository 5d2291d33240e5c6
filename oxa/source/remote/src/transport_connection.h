// The message channel of one remoting connection over one connected byte-stream pipe.
//
// The transport connection frames every request and reply, numbers calls, lets a
// synchronous caller wait for the reply with its number (running on the waiting thread
// the nested requests that the peer sends on its behalf), hands the replies of
// asynchronous calls to their callbacks through the incoming queue, passes the peer's
// requests to the incoming queue, and carries the call-flow context (frame kind 6) when
// it calls back into a peer of protocol level 2 or higher while serving one of its
// requests. Its endpoint receives the pipe's bytes; the two live as a weak pair made by
// CreateTransportConnection.
//
// Any thread may send at any time; the pipe is a guarded reference, so sends race with
// Close and the remote close without a mutex: a send either holds its own reference of
// the pipe or finds it gone (0x80020223).
#pragma once

#include <atomic>
#include <cstdint>

#include "call_flow_manager.h"
#include "incoming_queue.h"
#include "oxa/isync_connection.h"
#include "oxa/ithread_pool2.h"
#include "oxa/remoting/guarded_reference.h"
#include "oxa/remoting/iasync_connection.h"
#include "oxa/remoting/iconnection_info_provider.h"
#include "oxa/remoting/iqueue_limits.h"
#include "oxa/remoting/iremoting_statistic_provider.h"
#include "oxa/remoting/isequence_generator.h"
#include "oxa/remoting/itransport_out_pipe.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/weak_pair.h"
#include "transport_endpoint.h"

namespace oxa::remoting {

class TransportConnection : public ISyncConnection,
                            public IAsyncConnection,
                            public IConnectionInfoProvider,
                            public IRemotingStatisticProvider,
                            public IQueueLimits,
                            public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = interface_list<ISyncConnection, IAsyncConnection, IConnectionInfoProvider,
                                    IRemotingStatisticProvider, IQueueLimits>;

  explicit TransportConnection(IServiceLocator* locator);
  ~TransportConnection();

  // IQueueLimits is answered only when the incoming queue has limits of its own.
  bool HidesFacet(iid_t iid) const noexcept { return iid == iid_of<IQueueLimits> && !m_hasQueueLimits.load(); }

  // ---- Set-up by the creator -------------------------------------------------------------
  // Keeps one reference of the endpoint (the previous one released); null: 0x80000046.
  result_t AttachEndpoint(TransportEndpointObject* endpoint) noexcept;
  // Creates the incoming queue (on pool when one is given, else direct below 2 threads,
  // else with a pool of its own), acquires the call-flow manager when callFlow is set,
  // keeps the call time-out in milliseconds (0: no limit) and installs the pipe.
  // 0x80000046 without a pipe, 0x8000006b without an endpoint, 0x8000006a the second
  // time; the queue's code when it cannot be made.
  result_t Init(ITransportOutPipe* pipe, IThreadPool2* pool, std::uint32_t maxProcessorThreads,
                std::uint32_t maxRequestQueueLength, std::uint32_t callTimeoutMs, bool callFlow) noexcept;
  // The source of the synchronous call numbers (one reference kept, the previous one
  // released).
  void SetSequenceGenerator(ISequenceGenerator* generator) noexcept;

  // ---- ISyncConnection -------------------------------------------------------------------
  result_t Start(ISendReceiveStub2* receiver) override;
  result_t SendSync(const std::uint8_t* bytes, std::uint32_t count, types::byte_vector_t& reply) override;
  result_t Close() override;

  // ---- IAsyncConnection ------------------------------------------------------------------
  // Asynchronous requests never carry call-flow context. entries is not read.
  result_t SendAsync(std::uint64_t callNumber, const std::uint8_t* begin, const std::uint8_t* end,
                     AsyncCallEntryList* entries, IAsyncConnectionCallback* callback) override;
  result_t CancelAsync(std::uint64_t callNumber) override;

  // ---- IConnectionInfoProvider, IRemotingStatisticProvider, IQueueLimits ------------------
  result_t GetConnectionInfo(anydescrptr_holder_t* out) override;
  // Only what the incoming requests count: requestsQueued, requestsDequeued, queueWaitTime.
  result_t GetStatistic(RemotingStatistic* statistic) override;
  result_t SetQueueLimits(const QueueLimits* limits) override;
  result_t GetQueueLimits(QueueLimits* limits) override;

  // ---- Used by the endpoint --------------------------------------------------------------
  // The close that follows the peer's close or a failed pipe: drops the pipe; the
  // incoming queue stays open until Close.
  void CloseRemote() noexcept;
  // Hands the buffers to the pipe as one list; 0x80020223 without a pipe.
  result_t SendBuffers(const BufferList& buffers) noexcept;
  IIncomingQueue* Queue() const noexcept { return m_queue; }
  CallFlowManager* CallFlow() const noexcept { return m_callFlow; }
  void SetPeerProtocolLevel(std::uint32_t level) noexcept { m_peerProtocolLevel.store(level); }
  std::uint32_t PeerProtocolLevel() const noexcept { return m_peerProtocolLevel.load(); }

 private:
  // The text that the establishing trace gives for the pipe's peer.
  void TraceEstablished(ITransportOutPipe* pipe) noexcept;

  GuardedReference<ITransportOutPipe> m_pipe;
  objptr_t<IConnectionEndpoint> m_endpointObject;
  TransportEndpoint* m_endpoint = nullptr;  // the class behind m_endpointObject
  objptr_t<ISequenceGenerator> m_generator;
  IIncomingQueue* m_queue = nullptr;  // owned
  std::uint32_t m_callTimeout = 0;
  CallFlowManager* m_callFlow = nullptr;  // one hold of the process's manager
  std::atomic<std::uint32_t> m_peerProtocolLevel{1};
  std::atomic<bool> m_hasQueueLimits{false};
  std::atomic<bool> m_initialized{false};
};

using TransportConnectionObject = WeakPairMaster<TransportConnection, TransportEndpointObject, LocatorObjectFactory>;

// Creates the endpoint and the transport connection over it as a weak pair and attaches
// the endpoint; *out receives the only reference of the connection. Both take their
// services from locator (the connection also its memory).
result_t CreateTransportConnection(IServiceLocator* locator, TransportConnectionObject** out) noexcept;

}  // namespace oxa::remoting
