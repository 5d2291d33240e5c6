#include "transport_endpoint.h"

#include <utility>
#include <vector>

#include "incoming_request.h"
#include "oxa/remoting/call_messages.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/system/sync/lock_traits.h"
#include "remote_trace.h"
#include "transport_connection.h"

namespace oxa::remoting {

namespace {

// The reason with which the receiver hears that an answer could not be sent.
constexpr result_t kAnswerNotSent = eFail;
// The reason with which the receiver hears that the pipe closed.
constexpr result_t kPipeClosed = 1;

// Sends one frame of kind for callNumber with payload [data, data + length).
result_t SendFrame(TransportConnection* connection, std::uint32_t kind, std::uint64_t callNumber,
                   const std::uint8_t* data, std::uint32_t length) noexcept {
  std::uint8_t header[kFrameHeaderSize];
  EncodeFrameHeader(FrameHeader{kind, callNumber, length}, header);
  const ByteRange ranges[2] = {ByteRange(header, header + kFrameHeaderSize), ByteRange(data, data + length)};
  return connection->SendBuffers(BufferList(ranges, ranges + (length ? 2 : 1)));
}

result_t SendErrorFrame(TransportConnection* connection, std::uint64_t callNumber, result_t code) noexcept {
  std::uint8_t payload[kFrameCodeSize];
  StoreLe32(payload, static_cast<std::uint32_t>(code));
  return SendFrame(connection, kFrameErrorReply, callNumber, payload, kFrameCodeSize);
}

}  // namespace

TransportEndpoint::TransportEndpoint(IServiceLocator* locator) : ObjectRootEx(locator), m_reader(GetAllocator()) {}

TransportEndpoint::~TransportEndpoint() = default;

void TransportEndpoint::SetReceiver(ISendReceiveStub2* receiver) noexcept {
  objptr_t<ISendReceiveStub2> previous;
  sync::ScopedLock guard(m_listMutex.native());
  previous = std::exchange(m_receiver, objptr_t<ISendReceiveStub2>(receiver));
}

objptr_t<ISendReceiveStub2> TransportEndpoint::Receiver() noexcept {
  sync::ScopedLock guard(m_listMutex.native());
  return m_receiver;
}

bool TransportEndpoint::IsClosed() noexcept {
  sync::ScopedLock guard(m_listMutex.native());
  return m_closed;
}

bool TransportEndpoint::RegisterPending(PendingRequest* request) noexcept {
  sync::ScopedLock guard(m_listMutex.native());
  if (m_closed) return false;
  request->Link(&m_pending);
  return true;
}

bool TransportEndpoint::UnregisterPending(PendingRequest* request) noexcept {
  sync::ScopedLock guard(m_listMutex.native());
  if (m_closed || !request->linked()) return false;
  request->LeaveList();
  return true;
}

PendingRequest* TransportEndpoint::FindPending(std::uint64_t callNumber) noexcept {
  for (PendingRequest* request = m_pending.front(); request; request = m_pending.next(request))
    if (request->CallNumber() == callNumber) return request;
  return nullptr;
}

result_t TransportEndpoint::CancelPending(std::uint64_t callNumber) noexcept {
  sync::ScopedLock guard(m_listMutex.native());
  PendingRequest* request = FindPending(callNumber);
  if (!request) return eRemoteCallFailed;
  types::byte_vector_t empty(GetAllocator());
  return request->Complete(eCancelled, empty) ? sOk : eRemoteCallFailed;
}

// ---- Receiving ---------------------------------------------------------------------------

result_t TransportEndpoint::OnData(const std::uint8_t* begin, const std::uint8_t* end) {
  if (begin == end) return sOk;
  if (m_resetPending.exchange(false)) m_reader.Reset();
  return m_reader.Feed(begin, end, *this);
}

bool TransportEndpoint::OnFrame(const FrameHeader& header, types::byte_vector_t& payload) {
  switch (header.kind) {
    case kFrameRequest:
      return DispatchRequest(header, payload);
    case kFrameReply:
      CompleteReply(header.callNumber, sOk, payload);
      return true;
    case kFrameClosing:
      OnClose(kClosePeerClosing);
      return true;
    case kFrameErrorReply:
      return CompleteWithError(header, payload);
    case kFrameProtocolLevel:
      return StoreProtocolLevel(payload);
    case kFrameFlowRequest:
      return DispatchNestedRequest(header, payload);
    default:
      return false;
  }
}

void TransportEndpoint::CompleteReply(std::uint64_t callNumber, result_t status, types::byte_vector_t& payload) noexcept {
  sync::ScopedLock guard(m_listMutex.native());
  if (PendingRequest* request = FindPending(callNumber)) request->Complete(status, payload);
}

// Only remoting failures of the peer (facility 2) reach the caller; any other code, and a
// payload too short to hold one, become 0x80020224.
bool TransportEndpoint::CompleteWithError(const FrameHeader& header, types::byte_vector_t& payload) noexcept {
  result_t code = eRemoteCallFailed;
  const bool whole = payload.size() >= kFrameCodeSize;
  if (whole) {
    const auto value = static_cast<result_t>(LoadLe32(payload.data()));
    if (value < 0 && FacilityOf(value) == 2) code = value;
  }
  CompleteReply(header.callNumber, code, payload);
  return whole;
}

bool TransportEndpoint::StoreProtocolLevel(const types::byte_vector_t& payload) noexcept {
  auto connection = LockMaster();
  if (!connection || payload.size() < kFrameCodeSize) return false;
  connection->SetPeerProtocolLevel(LoadLe32(payload.data()));
  return true;
}

IncomingRequest* TransportEndpoint::MakeRequest(const FrameHeader& header, result_t* result) noexcept {
  IncomingRequestObject* request = nullptr;
  *result = CreateObject(GetServiceLocator(), &request);
  if (*result < 0) return nullptr;
  request->Fill(this);
  request->Header() = header;
  return request;
}

void TransportEndpoint::AnswerWithError(TransportConnection* connection, std::uint64_t callNumber,
                                        result_t code) noexcept {
  if (SendErrorFrame(connection, callNumber, code) < 0) {
    if (auto receiver = Receiver()) receiver->ConnectionClosed(kAnswerNotSent);
  }
}

bool TransportEndpoint::DispatchRequest(const FrameHeader& header, types::byte_vector_t& payload) noexcept {
  auto connection = LockMaster();
  if (!connection) return false;
  result_t r = sOk;
  if (IncomingRequest* request = MakeRequest(header, &r)) {
    // The payload moves into the request; the next frame is received into the request's
    // former, empty vector.
    request->Payload().swap(payload);
    IIncomingQueue* queue = connection->Queue();
    r = queue ? queue->Push(request) : eNotInitialized;
    request->Release();
  }
  if (r < 0) AnswerWithError(connection.get(), header.callNumber, r);
  return true;
}

bool TransportEndpoint::DispatchNestedRequest(const FrameHeader& header, types::byte_vector_t& payload) noexcept {
  auto connection = LockMaster();
  if (!connection || payload.size() < kFlowContextSize) return false;
  const std::uint64_t context = LoadLe64(payload.data());
  result_t r = sOk;
  if (IncomingRequest* request = MakeRequest(header, &r)) {
    try {
      request->Payload().assign(payload.begin() + kFlowContextSize, payload.end());
    } catch (...) {
      r = ResultFromCurrentException();
    }
    if (r >= 0) {
      sync::ScopedLock guard(m_listMutex.native());
      PendingRequest* waiting = FindPending(context);
      if (!waiting || !waiting->Post(request)) r = eInvalidState;
    }
    request->Release();
  }
  if (r < 0) AnswerWithError(connection.get(), header.callNumber, r);
  return true;
}

// ---- Serving -----------------------------------------------------------------------------

void TransportEndpoint::ServeRequest(IncomingRequest& request) noexcept {
  auto connection = LockMaster();
  if (!connection) return;
  const std::uint64_t callNumber = request.Header().callNumber;
  const types::byte_vector_t& payload = request.Payload();
  types::byte_vector_t reply(GetAllocator());
  result_t r;
  {
    // Calls that this thread makes back to the peer meanwhile carry this call's number.
    CallFlowScope flow(connection->CallFlow(), callNumber, static_cast<TransportConnection*>(connection.get()));
    RemoteTrace(GetTracer(), ITracer::kDebug, "Transport connection ", static_cast<const void*>(connection.get()),
                ": about to start remote call #", static_cast<unsigned long long>(callNumber));
    if (auto receiver = Receiver()) {
      try {
        r = receiver->ProcessRequest(nullptr, payload.empty() ? nullptr : payload.data(), payload.size(), reply);
      } catch (...) {
        r = ResultFromCurrentException();
      }
    } else {
      r = eNotInitialized;
    }
    RemoteTrace(GetTracer(), ITracer::kDebug, "Transport connection ", static_cast<const void*>(connection.get()),
                ": finished remote call #", static_cast<unsigned long long>(callNumber));
  }
  const result_t sent = r < 0 ? SendErrorFrame(connection.get(), callNumber, r)
                              : SendFrame(connection.get(), kFrameReply, callNumber, reply.data(), reply.size());
  if (sent < 0) {
    if (auto receiver = Receiver()) receiver->ConnectionClosed(kAnswerNotSent);
  }
}

// ---- Closing -----------------------------------------------------------------------------

result_t TransportEndpoint::OnClose(std::uint32_t) {
  m_resetPending.store(true);
  auto connection = LockMaster();
  std::vector<PendingRequest*> abandoned;
  objptr_t<ISendReceiveStub2> receiver;
  {
    sync::ScopedLock guard(m_listMutex.native());
    m_closed = true;
    while (PendingRequest* request = m_pending.pop_front()) {
      types::byte_vector_t empty(GetAllocator());
      if (!request->Complete(eConnectionClosing, empty) && request->OwnedByList()) {
        try {
          abandoned.push_back(request);
        } catch (...) {
          // No room to defer it: it is told here, under the mutex.
          request->Abandon(eConnectionClosing);
        }
      }
    }
    receiver = m_receiver;
  }
  for (PendingRequest* request : abandoned) request->Abandon(eConnectionClosing);
  if (connection) connection->CloseRemote();
  if (receiver) receiver->ConnectionClosed(kPipeClosed);
  return sOk;
}

}  // namespace oxa::remoting
