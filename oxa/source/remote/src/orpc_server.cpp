#include "orpc_server.h"

#include <new>
#include <utility>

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
  QueueLimits limits;
  m_limitsEnabled = m_acceptor->GetQueueLimits(&limits) >= 0;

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

result_t ServerFactory::Construct(const ThreadBasedORPCServerFactorySettings* settings) {
  if (settings) m_settings = *settings;
  return sOk;
}

result_t ServerFactory::CreateBlockingServer(const transport::DescribedRef& endpoint, IBlockingORPCServer** out) {
  if (!out) return eInvalidArgument;
  *out = nullptr;
  ORPCBlockingServerObject* created = nullptr;
  result_t r = ORPCBlockingServerObject::Create(GetServiceLocator(), &created);
  if (r < 0) return r;
  objptr_t<ORPCBlockingServerObject> server = objptr_t<ORPCBlockingServerObject>::adopt(created);

  transport::RemotingTransportBlockingObject* provider = nullptr;
  r = transport::RemotingTransportBlockingObject::Create(GetServiceLocator(), &provider);
  if (r < 0) return r;
  objptr_t<transport::IBlockingTransport> blocking(static_cast<transport::IBlockingTransport*>(provider));
  r = provider->Construct();
  provider->Release();
  if (r < 0) return r;
  server->SetTransport(blocking.get());

  r = server->Open(endpoint, m_settings, blocking.get());
  if (r < 0) return r;
  *out = static_cast<IBlockingORPCServer*>(server.detach());
  return sOk;
}

result_t ServerFactory::CreateNonBlockingServer(const transport::DescribedRef& endpoint, INonBlockingORPCServer** out) {
  if (!out) return eInvalidArgument;
  *out = nullptr;
  ORPCNonblockingServerObject* created = nullptr;
  result_t r = ORPCNonblockingServerObject::Create(GetServiceLocator(), &created);
  if (r < 0) return r;
  objptr_t<ORPCNonblockingServerObject> server = objptr_t<ORPCNonblockingServerObject>::adopt(created);

  objptr_t<transport::ITransportProviderFacade> facade;
  r = GetServiceLocator()->GetInterface(iid_of<transport::ITransportProviderFacade>, 0, facade.receive());
  if (r < 0) return r;
  objptr_t<transport::ITransportProvider> provider;
  if (!facade || facade->QueryInterface(iid_of<transport::ITransportProvider>, provider.receive()) < 0 || !provider)
    return eNoInterface;
  server->SetTransport(provider.get());

  r = server->Open(endpoint, m_settings, provider.get());
  if (r < 0) return r;
  *out = static_cast<INonBlockingORPCServer*>(server.detach());
  return sOk;
}

}  // namespace oxa::remoting
