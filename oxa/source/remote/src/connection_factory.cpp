#include "connection_factory.h"

#include "connection.h"
#include "oxa/remoting/connection_endpoints.h"
#include "oxa/transport/endpoint_records.h"
#include "oxa/transport/itransport_provider.h"
#include "transport_connection.h"

namespace oxa::remoting {

result_t AssembleConnection(IServiceLocator* locator, ILifetimeHandler* lifetime, ITransportOutPipe* pipe,
                            IThreadPool2* pool, std::uint32_t maxProcessorThreads, std::uint32_t maxRequestQueueLength,
                            std::uint32_t callTimeoutMs, bool callFlow, IORPCConnection** out) noexcept {
  if (!out) return eInvalidArgument;
  *out = nullptr;
  TransportConnectionObject* created = nullptr;
  result_t r = CreateTransportConnection(locator, &created);
  if (r < 0) return r;
  // Released on every way out; the connection keeps its own reference once attached. A
  // transport that was never attached goes unclosed: it has no pipe or no receiver yet.
  objptr_t<TransportConnectionObject> transport = objptr_t<TransportConnectionObject>::adopt(created);
  r = transport->Init(pipe, pool, maxProcessorThreads, maxRequestQueueLength, callTimeoutMs, callFlow);
  if (r < 0) {
    transport->Close();
    return r;
  }

  HeapConnectionObject* made = nullptr;
  r = CreateConnectionPair(locator, &made);
  if (r < 0) {
    transport->Close();
    return r;
  }
  objptr_t<HeapConnectionObject> connection = objptr_t<HeapConnectionObject>::adopt(made);
  r = connection->Attach(transport.get(), lifetime);
  if (r >= 0) {
    transport->SetSequenceGenerator(connection->Generator());
    r = connection->Start();
  }
  if (r < 0) {
    // Closes the transport too when it was installed; otherwise close it here.
    if (connection->Close() < 0) transport->Close();
    return r;
  }
  *out = static_cast<IORPCConnection*>(connection.detach());
  return sOk;
}

result_t GetSharedTransportProvider(IServiceLocator* locator, transport::ITransportProvider** out) noexcept {
  if (!out) return eInvalidArgument;
  *out = nullptr;
  if (!locator) return eNotInitialized;
  objptr_t<transport::ITransportProviderFacade> facade;
  const result_t r = locator->GetInterface(iid_of<transport::ITransportProviderFacade>, 0, facade.receive());
  if (r < 0) return r;
  if (!facade) return eNoInterface;
  return facade->QueryInterface(iid_of<transport::ITransportProvider>, reinterpret_cast<void**>(out));
}

result_t ConnectionFactory::CreateConnection(const transport::DescribedRef& endpoint, IORPCConnection** out) {
  if (!out) return eInvalidArgument;
  *out = nullptr;
  const ConnectionEndpointCommon* common = nullptr;
  if (endpoint.typeId == UdsConnectionEndpoint::kTypeId)
    common = static_cast<const UdsConnectionEndpoint*>(endpoint.object);
  else if (endpoint.typeId == TcpConnectionEndpoint::kTypeId)
    common = static_cast<const TcpConnectionEndpoint*>(endpoint.object);
  if (!common) return eInvalidArgument;
  transport::DescribedRefReader hold(endpoint);
  objptr_t<ITransportOutPipe> pipe;
  const result_t r = CreateTransportPipe(endpoint, pipe.receive_typed());
  if (r < 0) return r;
  return AssembleConnection(GetServiceLocator(), nullptr, pipe.get(), nullptr, common->maxProcessorThreads,
                            kConnectionRequestQueueLength, common->callTimeout, common->callFlow, out);
}

result_t ConnectionFactory::CreateTransportPipe(const transport::DescribedRef& endpoint,
                                                ITransportOutPipe** out) noexcept {
  if (!out) return eInvalidArgument;
  *out = nullptr;
  if (!endpoint.object ||
      (endpoint.typeId != UdsConnectionEndpoint::kTypeId && endpoint.typeId != TcpConnectionEndpoint::kTypeId))
    return eInvalidArgument;
  transport::DescribedRefReader hold(endpoint);

  objptr_t<transport::ITransportProvider> provider;
  const result_t r = GetSharedTransportProvider(GetServiceLocator(), provider.receive_typed());
  if (r < 0) return r;

  if (endpoint.typeId == UdsConnectionEndpoint::kTypeId) {
    const auto* record = static_cast<const UdsConnectionEndpoint*>(endpoint.object);
    transport::UnixPathEndpoint path;
    path.pathBegin = record->path.data();
    path.pathEnd = record->path.data() + record->path.size();
    return provider->CreateConnection(transport::MakeEndpointRef(path), record->connectTimeout, out);
  }
  const auto* record = static_cast<const TcpConnectionEndpoint*>(endpoint.object);
  transport::TcpEndpoint tcp;
  tcp.hostBegin = record->address.data();
  tcp.hostEnd = record->address.data() + record->address.size();
  tcp.port = record->port;
  tcp.secureSettings = record->secureSettings;
  // The settings' owner is held while the record is read.
  transport::DescribedRefReader settingsHold(record->secureSettings);
  return provider->CreateConnection(transport::MakeEndpointRef(tcp), record->connectTimeout, out);
}

result_t RemoteRpcFactory::CreateConnection(ITransportOutPipe* pipe, std::uint32_t maxProcessorThreads,
                                            IORPCConnection** out) {
  return AssembleConnection(GetServiceLocator(), nullptr, pipe, nullptr, maxProcessorThreads,
                            kConnectionRequestQueueLength, 0, false, out);
}

}  // namespace oxa::remoting
