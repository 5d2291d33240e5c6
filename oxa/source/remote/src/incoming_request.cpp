#include "incoming_request.h"

#include <utility>

#include "transport_endpoint.h"

namespace oxa::remoting {

namespace {

void AddRefEndpoint(TransportEndpoint* endpoint) noexcept { static_cast<IConnectionEndpoint*>(endpoint)->AddRef(); }
void ReleaseEndpoint(TransportEndpoint* endpoint) noexcept { static_cast<IConnectionEndpoint*>(endpoint)->Release(); }

}  // namespace

IncomingRequest::~IncomingRequest() {
  if (TransportEndpoint* endpoint = Dequeue()) ReleaseEndpoint(endpoint);
}

void IncomingRequest::Fill(TransportEndpoint* endpoint) noexcept {
  AddRefEndpoint(endpoint);
  if (TransportEndpoint* previous = std::exchange(m_endpoint, endpoint)) ReleaseEndpoint(previous);
  m_queuedAt = endpoint->Statistics().CountQueued();
}

TransportEndpoint* IncomingRequest::Dequeue() noexcept {
  TransportEndpoint* endpoint = std::exchange(m_endpoint, nullptr);
  if (endpoint) endpoint->Statistics().CountDequeued(m_queuedAt);
  return endpoint;
}

result_t IncomingRequest::Run(std::int32_t) {
  TransportEndpoint* endpoint = Dequeue();
  if (!endpoint) return sOk;
  endpoint->ServeRequest(*this);
  ReleaseEndpoint(endpoint);
  return sOk;
}

IncomingAsyncResult::IncomingAsyncResult(IAsyncConnectionCallback* callback, std::uint64_t callNumber, result_t code,
                                         const types::byte_vector_t& reply)
    : m_callback(callback), m_callNumber(callNumber), m_code(code), m_reply(reply) {}

result_t IncomingAsyncResult::Run(std::int32_t) {
  if (!m_callback) return sOk;
  return m_callback->OnReply(m_callNumber, m_code, m_reply.data(), m_reply.data() + m_reply.size());
}

}  // namespace oxa::remoting
