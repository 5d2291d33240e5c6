// The runnables that a transport connection pushes into its incoming queue: a request of
// the peer, served through the endpoint that received it, and the answer to an
// asynchronous request of this side, handed to the caller's callback.
#pragma once

#include <cstdint>

#include "oxa/irunnable.h"
#include "oxa/remoting/iasync_connection_callback.h"
#include "oxa/remoting/transport_frame.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/variant.h"

namespace oxa::remoting {

class TransportEndpoint;

class IncomingRequest : public IRunnable, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IRunnable>;

  IncomingRequest() noexcept = default;
  // A request that never ran is counted as taken from the queue all the same.
  ~IncomingRequest();

  // Keeps a reference of endpoint and counts the request as queued in its statistics,
  // from now.
  void Fill(TransportEndpoint* endpoint) noexcept;

  // The frame header as received, and the payload (moved in by the endpoint).
  FrameHeader& Header() noexcept { return m_header; }
  types::byte_vector_t& Payload() noexcept { return m_payload; }

  // Counts the request as taken from the queue, lets the endpoint serve it and answer the
  // peer, and drops the endpoint.
  result_t Run(std::int32_t threadContext) override;

 private:
  // Counts the wait and gives the endpoint back; what it returns is the endpoint that was
  // held, with its reference.
  TransportEndpoint* Dequeue() noexcept;

  TransportEndpoint* m_endpoint = nullptr;  // one reference held until the request ran
  FrameHeader m_header;
  types::byte_vector_t m_payload;
  std::uint64_t m_queuedAt = 0;
};

using IncomingRequestObject = Object<IncomingRequest, SimpleObjectFactory>;

class IncomingAsyncResult : public IRunnable, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IRunnable>;

  // Keeps a reference of callback and a copy of the reply bytes (std::bad_alloc without
  // memory).
  IncomingAsyncResult(IAsyncConnectionCallback* callback, std::uint64_t callNumber, result_t code,
                      const types::byte_vector_t& reply);

  // Calls the callback's OnReply with the call number, the code and the reply bytes.
  result_t Run(std::int32_t threadContext) override;

 private:
  objptr_t<IAsyncConnectionCallback> m_callback;
  std::uint64_t m_callNumber;
  result_t m_code;
  types::byte_vector_t m_reply;
};

using IncomingAsyncResultObject = Object<IncomingAsyncResult, SimpleObjectFactory>;

}  // namespace oxa::remoting
