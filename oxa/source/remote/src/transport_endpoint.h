// The receiving half of a transport connection.
//
// The pipe hands the endpoint every chunk of bytes read from the socket and tells it when
// the socket is gone. The endpoint reassembles the frames and routes each one: a reply or
// error reply goes to the request that waits for it, a nested request to the thread that
// waits on the peer's behalf, an ordinary request into the connection's incoming queue,
// and the peer's protocol level into the connection. When a request runs, the endpoint
// serves it through the receiver and sends the reply or error frame back. It keeps the
// pending list of its connection and the statistics that the incoming requests count.
//
// The endpoint is the slave of its transport connection's weak pair: it holds the
// connection's count and keeps the connection alive only for the duration of a call, so
// a frame that arrives while the last reference of the connection goes is dropped.
#pragma once

#include <atomic>
#include <cstdint>

#include "oxa/isend_receive_stub2.h"
#include "oxa/remoting/iconnection_endpoint.h"
#include "oxa/remoting/statistics_block.h"
#include "oxa/remoting/transport_frame.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/weak_pair.h"
#include "oxa/system/sync/recursive_mutex.h"
#include "pending_request.h"

namespace oxa::remoting {

class TransportConnection;
class IncomingRequest;

class TransportEndpoint : public IConnectionEndpoint,
                          public WeakPairSlave<TransportConnection>,
                          public ObjectRootEx<AllocatorTracerLocatorStrategy>,
                          private FrameSink {
 public:
  using interfaces = interface_list<IConnectionEndpoint>;

  // OnClose reasons that the transport connection itself gives.
  static constexpr std::uint32_t kCloseLocal = 3;
  static constexpr std::uint32_t kClosePeerClosing = 4;

  explicit TransportEndpoint(IServiceLocator* locator);
  ~TransportEndpoint();

  // IConnectionEndpoint. A negative OnData result makes the pipe close the connection.
  result_t OnData(const std::uint8_t* begin, const std::uint8_t* end) override;
  // Fails every pending request with 0x80020223, lets the connection drop its pipe and
  // tells the receiver. Afterwards no request can be registered.
  result_t OnClose(std::uint32_t reason) override;

  // The receiver that serves requests and hears of the close (the previous one released).
  void SetReceiver(ISendReceiveStub2* receiver) noexcept;

  // Links request at the end of the pending list; false once closed.
  bool RegisterPending(PendingRequest* request) noexcept;
  // Unlinks request, only while not closed (after the close the list belongs to it).
  // True when this call took it out.
  bool UnregisterPending(PendingRequest* request) noexcept;
  // Completes the pending request with callNumber (any kind) with 0x80000051: 0 when it
  // accepted, 0x80020224 when there is none or it refused.
  result_t CancelPending(std::uint64_t callNumber) noexcept;

  // Whether OnClose has run.
  bool IsClosed() noexcept;

  // The counters of the incoming requests.
  StatisticsBlock& Statistics() noexcept { return m_statistics; }

  // Serves one incoming request on the calling thread and answers the peer.
  void ServeRequest(IncomingRequest& request) noexcept;

 private:
  // FrameSink: routes one complete frame.
  bool OnFrame(const FrameHeader& header, types::byte_vector_t& payload) override;

  bool DispatchRequest(const FrameHeader& header, types::byte_vector_t& payload) noexcept;
  bool DispatchNestedRequest(const FrameHeader& header, types::byte_vector_t& payload) noexcept;
  void CompleteReply(std::uint64_t callNumber, result_t status, types::byte_vector_t& payload) noexcept;
  bool CompleteWithError(const FrameHeader& header, types::byte_vector_t& payload) noexcept;
  bool StoreProtocolLevel(const types::byte_vector_t& payload) noexcept;

  // The first pending request with callNumber; under the list mutex.
  PendingRequest* FindPending(std::uint64_t callNumber) noexcept;
  // An incoming request for the frame, with its payload; null and the creation's code in
  // *result when it cannot be made.
  IncomingRequest* MakeRequest(const FrameHeader& header, result_t* result) noexcept;
  // Sends an error reply for callNumber through connection; when that fails the
  // receiver hears that the connection is lost.
  void AnswerWithError(TransportConnection* connection, std::uint64_t callNumber, result_t code) noexcept;
  objptr_t<ISendReceiveStub2> Receiver() noexcept;

  objptr_t<ISendReceiveStub2> m_receiver;  // guarded by the list mutex
  // The receiving side, used only by OnData (one call at a time, from the pipe). A close
  // from another thread does not touch it: it asks for a reset, which the next OnData
  // makes before it reads on, so no lock is held while frames are routed and served.
  FrameReader m_reader;
  std::atomic<bool> m_resetPending{false};
  PendingList m_pending;
  sync::RecursiveMutex m_listMutex;  // guards the pending list, the closed flag and the receiver
  StatisticsBlock m_statistics;
  bool m_closed = false;
};

using TransportEndpointObject = Object<TransportEndpoint, SimpleObjectFactory>;

}  // namespace oxa::remoting
