#include "orpc_server.h"

#include <new>
#include <utility>

#include "connection_factory.h"
#include "oxa/remoting/server_endpoints.h"
#include "oxa/transport/endpoint_records.h"
#include "remoting_transport.h"

namespace oxa::remoting {

// ---- ORPCServerBase ----------------------------------------------------------------------

ORPCServerBase::~ORPCServerBase() { ReleaseAll(); }

void ORPCServerBase::ReleaseAll() noexcept {
  m_listeners.clear();
  if (m_acceptor) m_acceptor->CloseAll();
  m_acceptor = nullptr;
}

result_t ORPCServerBase::Open(const transport::DescribedRef& endpoint,
                              const ThreadBasedORPCServerFactorySettings& settings,
                              transport::ITransportProvider* transport) noexcept {
  if (!endpoint.object ||
      (endpoint.typeId != UdsServerEndpoint::kTypeId && endpoint.typeId != TcpServerEndpoint::kTypeId))
    return eInvalidArgument;
  transport::DescribedRefReader hold(endpoint);
  const auto* common =
      endpoint.typeId == UdsServerEndpoint::kTypeId
          ? static_cast<const ServerEndpointCommon*>(static_cast<const UdsServerEndpoint*>(endpoint.object))
          : static_cast<const ServerEndpointCommon*>(static_cast<const TcpServerEndpoint*>(endpoint.object));

  ORPCAcceptorObject* created = nullptr;
  result_t r = CreateAcceptor(GetServiceLocator(), &created);
  if (r < 0) return r;
  objptr_t<ORPCAcceptorObject> acceptor = objptr_t<ORPCAcceptorObject>::adopt(created);
  r = acceptor->Init(transport, settings.maxProcessorThreads, settings.maxRequestQueueLength, settings.limitPerServer,
                     common->callTimeout, common->callFlow);
  if (r < 0) return r;
  m_acceptor = std::move(acceptor);
  // Only an acceptor that limits per server has queue limits to give.
  QueueLimits limits{};
  m_queueLimitsEnabled = m_acceptor->GetQueueLimits(&limits) >= 0;

  try {
    if (endpoint.typeId == UdsServerEndpoint::kTypeId) {
      const auto* record = static_cast<const UdsServerEndpoint*>(endpoint.object);
      transport::UnixPathEndpoint path{record->path.data(), record->path.data() + record->path.size()};
      objptr_t<transport::IListener> listener;
      r = transport->CreateListener(transport::MakeEndpointRef(path), kUdsServerBacklog, listener.receive_typed());
      if (r < 0) return r;
      m_listeners.push_back(std::move(listener));
      return sOk;
    }
    const auto* record = static_cast<const TcpServerEndpoint*>(endpoint.object);
    if (record->addresses.empty()) return eInvalidArgument;
    transport::DescribedRefReader settingsHold(record->secureSettings);
    for (const TcpServerAddress& address : record->addresses) {
      transport::TcpEndpoint tcp;
      tcp.hostBegin = address.address.data();
      tcp.hostEnd = address.address.data() + address.address.size();
      tcp.port = address.port;
      tcp.secureSettings = record->secureSettings;
      objptr_t<transport::IListener> listener;
      r = transport->CreateListener(transport::MakeEndpointRef(tcp), record->backlog, listener.receive_typed());
      if (r < 0) return r;
      m_listeners.push_back(std::move(listener));
    }
  } catch (const std::bad_alloc&) {
    return eOutOfMemory;
  }
  return sOk;
}

result_t ORPCServerBase::AttachListeners(IORPCServerHandler* handler) noexcept {
  if (!m_acceptor) return eNotInitialized;
  m_acceptor->SetHandler(handler);
  result_t failure = sOk;
  for (const objptr_t<transport::IListener>& listener : m_listeners) {
    const result_t r = listener->SetAcceptor(static_cast<transport::IAcceptor*>(m_acceptor.get()));
    if (r < 0) failure = r;
  }
  return failure;
}

void ORPCServerBase::DetachListeners() noexcept {
  for (const objptr_t<transport::IListener>& listener : m_listeners) listener->SetAcceptor(nullptr);
  if (!m_acceptor) return;
  m_acceptor->CloseAll();
  m_acceptor->Finish();
}

result_t ORPCServerBase::GetStatistic(RemotingStatistic* statistic) {
  return m_acceptor ? m_acceptor->GetStatistic(statistic) : eNotInitialized;
}

result_t ORPCServerBase::GetQueueLimits(QueueLimits* limits) {
  return m_acceptor ? m_acceptor->GetQueueLimits(limits) : eNotSupported;
}

result_t ORPCServerBase::SetQueueLimits(const QueueLimits* limits) {
  return m_acceptor ? m_acceptor->SetQueueLimits(limits) : eNotSupported;
}

// ---- Servers -----------------------------------------------------------------------------

result_t ORPCBlockingServer::Run(IORPCServerHandler* handler, std::int32_t idleTimeoutMs) {
  if (!m_transport) return eNotInitialized;
  ORPCIdleTaskObject* created = nullptr;
  const result_t made = ORPCIdleTaskObject::Create(GetServiceLocator(), &created, handler);
  if (made < 0) return made;
  objptr_t<ORPCIdleTaskObject> idleTask = objptr_t<ORPCIdleTaskObject>::adopt(created);

  const result_t failure = AttachListeners(handler);
  if (failure >= 0) m_transport->Run(idleTask.get(), idleTimeoutMs);
  DetachListeners();
  return failure;
}

result_t ORPCNonblockingServer::Start(IORPCServerHandler* handler) { return AttachListeners(handler); }

result_t ORPCNonblockingServer::Stop() {
  DetachListeners();
  return sOk;
}

// ---- ServerFactory -----------------------------------------------------------------------

namespace {

// A server of class ServerObject on transport, opened on endpoint; *out receives it.
template <class ServerObject, class Interface, class Transport>
result_t OpenServer(IServiceLocator* locator, const transport::DescribedRef& endpoint,
                    const ThreadBasedORPCServerFactorySettings& settings, Transport* transport,
                    Interface** out) noexcept {
  ServerObject* created = nullptr;
  result_t r = ServerObject::Create(locator, &created);
  if (r < 0) return r;
  objptr_t<ServerObject> server = objptr_t<ServerObject>::adopt(created);
  server->SetTransport(transport);
  r = server->Open(endpoint, settings, transport);
  if (r < 0) return r;
  *out = static_cast<Interface*>(server.detach());
  return sOk;
}

}  // namespace

result_t ServerFactory::Construct(const ThreadBasedORPCServerFactorySettings* settings) {
  if (settings) m_settings = *settings;
  return sOk;
}

result_t ServerFactory::CreateBlockingServer(const transport::DescribedRef& endpoint, IBlockingORPCServer** out) {
  if (!out) return eInvalidArgument;
  *out = nullptr;
  transport::RemotingTransportBlockingObject* provider = nullptr;
  result_t r = transport::RemotingTransportBlockingObject::Create(GetServiceLocator(), &provider);
  if (r < 0) return r;
  objptr_t<transport::IBlockingTransport> blocking(static_cast<transport::IBlockingTransport*>(provider));
  r = provider->Construct();
  provider->Release();
  if (r < 0) return r;
  return OpenServer<ORPCBlockingServerObject>(GetServiceLocator(), endpoint, m_settings, blocking.get(), out);
}

result_t ServerFactory::CreateNonBlockingServer(const transport::DescribedRef& endpoint, INonBlockingORPCServer** out) {
  if (!out) return eInvalidArgument;
  *out = nullptr;
  objptr_t<transport::ITransportProvider> provider;
  const result_t r = GetSharedTransportProvider(GetServiceLocator(), provider.receive_typed());
  if (r < 0) return r;
  return OpenServer<ORPCNonblockingServerObject>(GetServiceLocator(), endpoint, m_settings, provider.get(), out);
}

}  // namespace oxa::remoting
