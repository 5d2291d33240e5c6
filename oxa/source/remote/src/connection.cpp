#include "connection.h"

#include <new>
#include <utility>

#include "oxa/remoting/call_messages.h"
#include "oxa/rtl/exception_handling.h"

namespace oxa {

using remoting::StatisticsBlock;

namespace {

objptr_t<remoting::AsyncTransportLinkObject> MakeAsyncLink() {
  remoting::AsyncTransportLinkObject* link = nullptr;
  if (remoting::AsyncTransportLinkObject::Create(nullptr, &link) < 0 || !link) throw std::bad_alloc();
  return objptr_t<remoting::AsyncTransportLinkObject>::adopt(link);
}

}  // namespace

Connection::Connection(IServiceLocator* locator) : ObjectRootEx(locator), m_asyncTransport(MakeAsyncLink()) {}

Connection::~Connection() {
  // A connection that goes without Close: results of its asynchronous calls that the
  // callers still hold must no longer reach the transport, which goes with it.
  m_asyncTransport->Cut();
}

bool Connection::QueryOther(iid_t iid, void** out, result_t* result) noexcept {
  if (iid != 0 && iid != iid_of<remoting::IStubRegistry2>) return false;
  if (m_registry) {
    *result = m_registry->QueryInterface(iid_of<remoting::IStubRegistry2>, out);
  } else {
    *out = nullptr;
    *result = eNoInterface;
  }
  return true;
}

result_t Connection::SetSendReceiveStub(SendReceiveStub* stub) noexcept {
  m_stub = objptr_t<ISendReceiveStub2>(stub);
  m_stubImpl = stub;
  return stub ? sOk : eInvalidArgument;
}

result_t Connection::Initialize(ISyncConnection* transport) {
  const result_t r = Attach(transport, nullptr);
  if (r < 0) return r;
  return Start();
}

result_t Connection::Attach(ISyncConnection* transport, remoting::ILifetimeHandler* lifetime) noexcept {
  if (!m_stubImpl) return eNotInitialized;
  if (!transport) return eInvalidArgument;
  // A second Attach would replace the registry of a connection in use, dropping every
  // object it exports: refused before anything changes.
  if (m_attached.exchange(true)) return eInvalidState;

  using GeneratorObject = Object<remoting::SequenceGenerator, SimpleObjectFactory>;
  GeneratorObject* generator = nullptr;
  result_t r = GeneratorObject::Create(GetServiceLocator(), &generator);
  if (r < 0) return r;
  generator->SetCounter(2, 0);
  m_generator = objptr_t<remoting::ISequenceGenerator>::adopt(generator);

  remoting::StubRegistry* registry = nullptr;
  r = remoting::CreateStubRegistry(GetServiceLocator(), m_generator.get(), &registry);
  if (r < 0) return r;
  if (!registry) return eInvalidArgument;
  m_registry = objptr_t<remoting::IStubRegistry2>::adopt(registry);
  m_registryImpl = registry;

  m_stubImpl->SetRegistry(m_registry.get());
  m_lifetime = objptr_t<remoting::ILifetimeHandler>(lifetime);

  objptr_t<remoting::IAsyncConnection> async;
  if (transport->QueryInterface(iid_of<remoting::IAsyncConnection>, async.receive()) >= 0 && async) {
    r = m_asyncTransport->Install(async.get());
    if (r < 0) return r;
  }

  objptr_t<remoting::IQueueLimits> limits;
  if (transport->QueryInterface(iid_of<remoting::IQueueLimits>, limits.receive()) >= 0 && limits)
    m_queueLimitsEnabled.store(true);

  r = m_closingTransport.Install(transport);
  if (r < 0) return r;
  return m_callTransport.Install(transport);
}

result_t Connection::Start() noexcept {
  auto transport = m_callTransport.Use();
  if (!transport) return eInvalidState;
  return transport->Start(m_stubImpl);
}

result_t Connection::GetRemoteServiceLocator(IServiceLocator** out) {
  if (!out) return eInvalidArgument;
  *out = nullptr;
  types::byte_vector_t reply;
  const result_t exchange =
      SendReceive(remoting::kServiceHandle, remoting::kGetServiceLocatorMethod, 0, nullptr, reply);
  std::uint64_t handle = remoting::kNoHandle;
  const result_t r = remoting::ReadServiceLocatorReply(exchange, reply.data(), reply.size(), GetTracer(), &handle);
  if (r < 0) return r;
  if (!m_registry) return eNotInitialized;
  return m_registry->CreateProxy(handle, this, iid_of<IServiceLocator>, reinterpret_cast<void**>(out));
}

result_t Connection::SendReceive(std::uint64_t handle, std::uint16_t methodId, std::uint32_t argumentsLength,
                                 const void* arguments, types::byte_vector_t& reply) {
  auto transport = m_callTransport.Use();
  if (!transport) return eConnectionClosing;
  types::byte_vector_t request;
  if (remoting::BuildCallRequest(handle, methodId, arguments, argumentsLength, request) < 0) return eOutOfMemory;

  StatisticsBlock& statistics = m_stubImpl->Statistics();
  const std::uint64_t start = statistics.StartTimed(StatisticsBlock::kOutgoingCalls);
  const result_t r = transport->SendSync(request.data(), request.size(), reply);
  statistics.FinishTimed(StatisticsBlock::kOutgoingCalls, start);
  return r;
}

result_t Connection::ReleaseRemoteObject(std::uint64_t handle, std::uint32_t count) {
  auto transport = m_callTransport.Use();
  if (!transport) return eConnectionClosing;
  std::uint8_t request[remoting::kReleaseRequestSize];
  remoting::WriteReleaseRequest(request, handle, count);
  types::byte_vector_t reply;
  return transport->SendSync(request, sizeof request, reply);
}

result_t Connection::AsyncSendReceive(std::uint64_t cookie, std::uint64_t handle, std::uint16_t methodId,
                                      const types::byte_vector_t& arguments, remoting::IAsyncResultHandler* callback,
                                      remoting::IAsyncRemoteResult** out) {
  if (out) *out = nullptr;
  auto transport = m_asyncTransport->Use();
  if (!transport) return eConnectionClosing;
  if (!callback) return eInvalidArgument;

  std::uint64_t callNumber = 0;
  result_t r = m_generator ? m_generator->Next(&callNumber) : eNotInitialized;
  if (r < 0) return r;
  types::byte_vector_t request;
  if (remoting::BuildCallRequest(handle, methodId, arguments.data(), arguments.size(), request) < 0)
    return eOutOfMemory;

  remoting::LinkedAsyncResultObject* created = nullptr;
  r = remoting::LinkedAsyncResultObject::Create(GetServiceLocator(), &created, m_asyncTransport.get());
  if (r < 0) return r;
  objptr_t<remoting::IAsyncRemoteResult> result =
      objptr_t<remoting::IAsyncRemoteResult>::adopt(static_cast<remoting::IAsyncRemoteResult*>(created));
  const auto handleLow = static_cast<std::uint32_t>(handle);
  const auto handleHigh = static_cast<std::uint32_t>(handle >> 32);
  r = created->Init(static_cast<std::uint32_t>(cookie), static_cast<std::uint32_t>(cookie >> 32), handleLow, handleHigh,
                    methodId, callNumber, callback, created->Link());
  if (r < 0) return r;

  const std::uint8_t* begin = request.data();
  const std::uint8_t* end = begin + request.size();
  callback->OnSending(handleLow, handleHigh, methodId, begin, end, result.get());
  // The record's entry list stays empty in this system; the transport does not read it.
  const remoting::AsyncCallRecord* record = nullptr;
  created->GetCallRecord(&record);
  r = transport->SendAsync(callNumber, begin, end, const_cast<remoting::AsyncCallEntryList*>(&record->entries),
                           static_cast<remoting::IAsyncConnectionCallback*>(created));
  if (out) *out = result.detach();
  return r;
}

result_t Connection::Close() {
  auto transport = m_closingTransport.Remove();
  if (!transport) return eConnectionClosing;
  Disconnect();
  return transport->Close();
}

void Connection::Disconnect() noexcept {
  auto transport = m_callTransport.Remove();
  if (!transport) return;
  m_asyncTransport->Cut();
  if (m_registryImpl) m_registryImpl->Shutdown(eConnectionClosing);
  if (m_lifetime) m_lifetime->OnConnectionClosed(this);
}

result_t Connection::GetConnectionInfo(anydescrptr_holder_t* out) {
  auto transport = m_callTransport.Use();
  if (!transport) return eConnectionClosing;
  objptr_t<remoting::IConnectionInfoProvider> provider;
  const result_t r = transport->QueryInterface(iid_of<remoting::IConnectionInfoProvider>, provider.receive());
  if (r < 0) return r;
  return provider->GetConnectionInfo(out);
}

result_t Connection::GetStatistic(remoting::RemotingStatistic* statistic) {
  if (!statistic) return eInvalidArgument;
  remoting::RemotingStatistic record = m_stubImpl ? m_stubImpl->Statistics().Read() : remoting::RemotingStatistic{};
  if (auto transport = m_callTransport.Use()) {
    objptr_t<remoting::IRemotingStatisticProvider> provider;
    if (transport->QueryInterface(iid_of<remoting::IRemotingStatisticProvider>, provider.receive()) >= 0 && provider) {
      remoting::RemotingStatistic queued;
      const result_t r = provider->GetStatistic(&queued);
      if (r < 0) return r;
      record.requestsQueued = queued.requestsQueued;
      record.requestsDequeued = queued.requestsDequeued;
      record.queueWaitTime = queued.queueWaitTime;
    }
  }
  *statistic = record;
  return sOk;
}

result_t Connection::SetQueueLimits(const remoting::QueueLimits* limits) {
  auto transport = m_callTransport.Use();
  objptr_t<remoting::IQueueLimits> queue;
  if (!transport || transport->QueryInterface(iid_of<remoting::IQueueLimits>, queue.receive()) < 0 || !queue)
    return eNotSupported;
  return queue->SetQueueLimits(limits);
}

result_t Connection::GetQueueLimits(remoting::QueueLimits* limits) {
  auto transport = m_callTransport.Use();
  objptr_t<remoting::IQueueLimits> queue;
  if (!transport || transport->QueryInterface(iid_of<remoting::IQueueLimits>, queue.receive()) < 0 || !queue)
    return eNotSupported;
  return queue->GetQueueLimits(limits);
}

result_t Connection::SetAccessibleServiceLocator(IServiceLocator* locator) {
  if (!m_stubImpl) return eNotInitialized;
  m_stubImpl->SetAccessibleLocator(locator);
  return sOk;
}

namespace {

template <class StubObject, class ConnectionObject>
result_t CreatePair(IServiceLocator* locator, ConnectionObject** out) noexcept {
  return CreateWeakPair<ConnectionObject, StubObject>(locator, out, [](ConnectionObject* connection, StubObject* stub) {
    stub->MarkLinked();
    return connection->SetSendReceiveStub(stub);
  });
}

}  // namespace

result_t CreateConnectionPair(IServiceLocator* locator, HeapConnectionObject** out) noexcept {
  return CreatePair<HeapSendReceiveStubObject>(locator, out);
}

result_t CreateConnectionPair(IServiceLocator* locator, LocatorConnectionObject** out) noexcept {
  return CreatePair<LocatorSendReceiveStubObject>(locator, out);
}

result_t ConnectionClassFactory::CreateInstance(IServiceLocator* locator, iid_t iid, void** out) {
  if (!out) return eInvalidArgument;
  *out = nullptr;
  LocatorConnectionObject* connection = nullptr;
  const result_t r = CreateConnectionPair(locator, &connection);
  if (r < 0) return r;
  const result_t q = connection->QueryInterface(iid, out);
  connection->Release();
  return q;
}

result_t CreateConnectionClassFactory(IServiceLocator* locator, iid_t iid, void** out) noexcept {
  return SimpleObjectFactory::CreateInstance<Object<ConnectionClassFactory, SimpleObjectFactory>>(locator, iid, out);
}

}  // namespace oxa
