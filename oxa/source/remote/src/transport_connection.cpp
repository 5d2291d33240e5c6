#include "transport_connection.h"

#include <new>
#include <utility>

#include "oxa/remoting/call_messages.h"
#include "oxa/remoting/connection_info.h"
#include "oxa/remoting/transport_frame.h"
#include "remote_trace.h"
#include "transport_requests.h"

namespace oxa::remoting {

TransportConnection::TransportConnection(IServiceLocator* locator) : ObjectRootEx(locator) {}

TransportConnection::~TransportConnection() {
  // A connection that goes without Close: the pipe stops delivering to the endpoint, and
  // the requests still pending end now, while the queue that their answers go through
  // exists (the endpoint may outlive the connection).
  if (auto pipe = m_pipe.Remove()) pipe->SetEndpoint(nullptr);
  if (m_queue) m_queue->Close();
  if (m_endpoint && !m_endpoint->IsClosed()) m_endpoint->OnClose(TransportEndpoint::kCloseLocal);
  if (m_callFlow) ReleaseCallFlowManager();
  delete std::exchange(m_queue, nullptr);
  m_generator = nullptr;
  m_endpointObject = nullptr;
}

result_t TransportConnection::AttachEndpoint(TransportEndpointObject* endpoint) noexcept {
  m_endpointObject = objptr_t<IConnectionEndpoint>(endpoint);
  m_endpoint = endpoint;
  return endpoint ? sOk : eInvalidArgument;
}

void TransportConnection::SetSequenceGenerator(ISequenceGenerator* generator) noexcept {
  m_generator = objptr_t<ISequenceGenerator>(generator);
}

result_t TransportConnection::Init(ITransportOutPipe* pipe, IThreadPool2* pool, std::uint32_t maxProcessorThreads,
                                   std::uint32_t maxRequestQueueLength, std::uint32_t callTimeoutMs,
                                   bool callFlow) noexcept {
  if (!pipe) return eInvalidArgument;
  if (!m_endpoint) return eNotInitialized;
  // A second Init would replace a queue in use and take a second hold of the call-flow
  // manager that the destructor never gives back: refused before anything changes.
  if (m_initialized.exchange(true)) return eInvalidState;
  result_t r = CreateIncomingQueue(GetServiceLocator(), pool, maxProcessorThreads, maxRequestQueueLength, &m_queue);
  if (r < 0) {
    m_initialized.store(false);
    return r;
  }
  QueueLimits scratch;
  if (m_queue->GetLimits(scratch) >= 0) m_hasQueueLimits.store(true);
  if (callFlow) {
    try {
      m_callFlow = AcquireCallFlowManager();
    } catch (...) {
      return ResultFromCurrentException();
    }
  }
  m_callTimeout = callTimeoutMs;
  TraceEstablished(pipe);
  return m_pipe.Install(pipe);
}

void TransportConnection::TraceEstablished(ITransportOutPipe* pipe) noexcept {
  ITracer* tracer = GetTracer();
  char* probe = nullptr;
  if (!tracer || tracer->CreateMessage(ITracer::kInfo, &probe, 512) != 0 || !probe) return;
  detail::TraceStream s(tracer, probe, 512);
  s << "New transport connection " << static_cast<const void*>(this) << " established with ";
  objptr_t<IConnectionInfoProvider> provider;
  anydescrptr_holder_t info;
  if (pipe->QueryInterface(iid_of<IConnectionInfoProvider>, provider.receive()) < 0 ||
      provider->GetConnectionInfo(&info) < 0 || !info.object() || !info.descriptor()) {
    s << "addr not avialable";
  } else if (info.descriptor()->serId == UdsTransportConnectionInfo::kSerId) {
    const auto* uds = static_cast<const UdsTransportConnectionInfo*>(info.object());
    s << "'" << uds->path << "'";
  } else if (info.descriptor()->serId == TcpTransportConnectionInfo::kSerId) {
    const auto* tcp = static_cast<const TcpTransportConnectionInfo*>(info.object());
    s << "remote: '" << tcp->remoteAddress << ":" << static_cast<unsigned>(tcp->remotePort) << "'"
      << ", local: '" << tcp->localAddress << ":" << static_cast<unsigned>(tcp->localPort) << "'";
  } else {
    s << "unknown addr type";
  }
  s.Commit();
}

result_t TransportConnection::Start(ISendReceiveStub2* receiver) {
  if (m_endpoint) m_endpoint->SetReceiver(receiver);
  auto pipe = m_pipe.Use();
  if (!pipe || !m_endpoint) return eNotInitialized;
  result_t r = pipe->SetEndpoint(m_endpoint);
  if (r < 0 || !m_callFlow) return r;
  std::uint8_t level[kFrameCodeSize];
  StoreLe32(level, kOwnProtocolLevel);
  std::uint8_t header[kFrameHeaderSize];
  EncodeFrameHeader(FrameHeader{kFrameProtocolLevel, 0, kFrameCodeSize}, header);
  const ByteRange ranges[2] = {ByteRange(header, header + kFrameHeaderSize), ByteRange(level, level + kFrameCodeSize)};
  return pipe->Send(BufferList(ranges, ranges + 2));
}

result_t TransportConnection::SendSync(const std::uint8_t* bytes, std::uint32_t count, types::byte_vector_t& reply) {
  auto pipe = m_pipe.Use();
  if (!pipe) return eConnectionClosing;
  FrameHeader header{kFrameRequest, 0, count};
  if (!m_generator || m_generator->Next(&header.callNumber) < 0) return eRemoteCallFailed;

  std::uint8_t context[kFlowContextSize];
  std::uint64_t served = 0;
  const bool flow = m_callFlow && m_peerProtocolLevel.load() >= 2 && m_callFlow->FindCall(this, &served);
  if (flow) {
    if (count > 0xFFFFFFFFu - kFlowContextSize) return eRemoteCallFailed;
    header.kind = kFrameFlowRequest;
    header.length = count + kFlowContextSize;
    StoreLe64(context, served);
  }

  SyncRequest request(header.callNumber, reply);
  if (request.Status() < 0) return eRemoteCallFailed;
  if (!m_endpoint || !m_endpoint->RegisterPending(&request)) return eConnectionClosing;

  RemoteTrace(GetTracer(), ITracer::kDebug, "Transport connection ", static_cast<const void*>(this),
              ": about to send remote call #", static_cast<unsigned long long>(header.callNumber));
  std::uint8_t head[kFrameHeaderSize];
  EncodeFrameHeader(header, head);
  ByteRange ranges[3];
  std::size_t n = 0;
  ranges[n++] = ByteRange(head, head + kFrameHeaderSize);
  if (flow) ranges[n++] = ByteRange(context, context + kFlowContextSize);
  ranges[n++] = ByteRange(bytes, bytes + count);

  result_t r = pipe->Send(BufferList(ranges, ranges + n));
  if (r < 0) {
    m_endpoint->UnregisterPending(&request);
  } else if (m_callTimeout == 0) {
    if (!request.Wait()) m_endpoint->UnregisterPending(&request);
    r = request.Status();
  } else if (request.WaitFor(m_callTimeout)) {
    r = request.Status();
  } else {
    m_endpoint->UnregisterPending(&request);
    r = request.Status() < 0 ? request.Status() : eRemoteTimeout;
  }
  RemoteTrace(GetTracer(), ITracer::kDebug, "Transport connection ", static_cast<const void*>(this),
              ": finished remote call #", static_cast<unsigned long long>(header.callNumber));
  return r;
}

result_t TransportConnection::SendAsync(std::uint64_t callNumber, const std::uint8_t* begin, const std::uint8_t* end,
                                        AsyncCallEntryList*, IAsyncConnectionCallback* callback) {
  auto pipe = m_pipe.Use();
  if (!pipe) return eConnectionClosing;
  const auto size = static_cast<std::size_t>(end - begin);
  if (size > 0xFFFFFFFFu) return eInvalidArgument;
  std::uint8_t head[kFrameHeaderSize];
  EncodeFrameHeader(FrameHeader{kFrameRequest, callNumber, static_cast<std::uint32_t>(size)}, head);

  AsyncRequest* request = nullptr;
  if (callback) {
    request = new (std::nothrow) AsyncRequest(callNumber, m_queue, callback);
    if (!request) return eOutOfMemory;
    if (!m_endpoint || !m_endpoint->RegisterPending(request)) {
      delete request;
      return eConnectionClosing;
    }
  }
  const ByteRange ranges[2] = {ByteRange(head, head + kFrameHeaderSize), ByteRange(begin, end)};
  const result_t r = pipe->Send(BufferList(ranges, ranges + 2));
  if (r < 0) {
    // Once the close or an answer has taken the request, it is theirs.
    if (request && m_endpoint->UnregisterPending(request)) delete request;
    return r;
  }
  return sOk;
}

result_t TransportConnection::CancelAsync(std::uint64_t callNumber) {
  return m_endpoint ? m_endpoint->CancelPending(callNumber) : eRemoteCallFailed;
}

result_t TransportConnection::Close() {
  if (m_queue) m_queue->Close();
  auto pipe = m_pipe.Remove();
  if (!pipe) return eConnectionClosing;
  if (m_endpoint) m_endpoint->OnClose(TransportEndpoint::kCloseLocal);
  pipe->SetEndpoint(nullptr);
  pipe = nullptr;
  RemoteTrace(GetTracer(), ITracer::kInfo, "Transport connection ", static_cast<const void*>(this), " closed (local)");
  return sOk;
}

void TransportConnection::CloseRemote() noexcept {
  auto pipe = m_pipe.Remove();
  if (!pipe) return;
  pipe->SetEndpoint(nullptr);
  pipe = nullptr;
  RemoteTrace(GetTracer(), ITracer::kInfo, "Transport connection ", static_cast<const void*>(this), " closed (remote)");
}

result_t TransportConnection::SendBuffers(const BufferList& buffers) noexcept {
  auto pipe = m_pipe.Use();
  if (!pipe) return eConnectionClosing;
  return pipe->Send(buffers);
}

result_t TransportConnection::GetConnectionInfo(anydescrptr_holder_t* out) {
  auto pipe = m_pipe.Use();
  if (!pipe) return eConnectionClosing;
  objptr_t<IConnectionInfoProvider> provider;
  const result_t r = pipe->QueryInterface(iid_of<IConnectionInfoProvider>, provider.receive());
  if (r < 0) return r;
  return provider->GetConnectionInfo(out);
}

result_t TransportConnection::GetStatistic(RemotingStatistic* statistic) {
  if (!statistic) return eInvalidArgument;
  if (!m_endpoint) return eNotInitialized;
  *statistic = m_endpoint->Statistics().Read();
  return sOk;
}

result_t TransportConnection::SetQueueLimits(const QueueLimits* limits) {
  if (!limits) return eInvalidArgument;
  return m_queue ? m_queue->SetLimits(*limits) : eNotSupported;
}

result_t TransportConnection::GetQueueLimits(QueueLimits* limits) {
  if (!limits) return eInvalidArgument;
  return m_queue ? m_queue->GetLimits(*limits) : eNotSupported;
}

result_t CreateTransportConnection(IServiceLocator* locator, TransportConnectionObject** out) noexcept {
  if (!out) return eInvalidArgument;
  TransportEndpointObject* endpoint = nullptr;
  result_t r = CreateObject(locator, &endpoint);
  if (r < 0) return r;
  TransportConnectionObject* connection = nullptr;
  r = TransportConnectionObject::Create(locator, endpoint, &connection);
  if (r >= 0) r = connection->AttachEndpoint(endpoint);
  endpoint->Release();
  if (r < 0) {
    if (connection) connection->Release();
    return r;
  }
  *out = connection;
  return sOk;
}

}  // namespace oxa::remoting
