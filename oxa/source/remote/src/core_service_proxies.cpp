#include "core_service_proxies.h"

#include "oxa/iorpc_connection.h"
#include "oxa/remoting/call_messages.h"
#include "oxa/remoting/istub_registry2.h"
#include "remote_trace.h"

namespace oxa::remoting {

result_t IServiceLocator_Proxy::QueryProxyInterface(iid_t iid, void** out) noexcept {
  if (!out) return eInvalidArgument;
  if (iid == 0 || iid == iid_of<IServiceLocator>) {
    *out = static_cast<IServiceLocator*>(this);
    AddRef();
    return sOk;
  }
  *out = nullptr;
  return eNoInterface;
}

result_t IServiceLocator_Proxy::GetInterface(iid_t iid, clsid_t clsid, void** out) {
  if (!out) return eInvalidArgument;
  *out = nullptr;
  IORPCConnection* connection = GetConnection();
  if (!connection) return eRemoteCallFailed;

  std::uint8_t request[kGetServiceRequestSize];
  StoreLe32(request, iid);
  StoreLe32(request + 4, clsid);
  types::byte_vector_t reply;
  const result_t exchange = connection->SendReceive(GetHandle(), kGetServiceMethod, sizeof request, request, reply);
  if (exchange < 0) return FacilityOf(exchange) == 2 ? exchange : eRemoteCallFailed;

  result_t status = sOk;
  std::uint64_t handle = kNoHandle;
  const auto size = static_cast<std::uint32_t>(reply.size());
  if (!ReadStatusHandleReply(reply.data(), size, &status, &handle)) {
    RemoteTrace(GetProxyTracer(), ITracer::kWarning, "OXA remoting: GetInterface reply is too short. Received ",
                size, " bytes of ", kGetServiceReplySize, "expected.");
    return eRemoteBadReply;
  }
  if (status < 0) return status;

  objptr_t<IStubRegistry2> registry;
  const result_t found = connection->QueryInterface(iid_of<IStubRegistry2>, registry.receive());
  if (found >= 0 && registry) {
    const result_t made = registry->CreateProxy(handle, connection, iid, out);
    if (made >= 0) return status;
    *out = nullptr;
    RemoteTrace(GetProxyTracer(), ITracer::kWarning,
                "OXA remoting: GetInterface method of a remote service locator cannot create a proxy object for the "
                "requested interface. iid = ",
                static_cast<std::uint32_t>(iid), ", handle = ", handle);
  }
  // Nobody will hold the peer's new reference: give it back at once.
  connection->ReleaseRemoteObject(handle, 1);
  return eRemoteBadReply;
}

result_t IServiceLocator_Stub::InvokeServed(IServiceLocator* served, std::uint16_t methodId, const void* data,
                                            std::uint32_t size, types::byte_vector_t& reply,
                                            IObject* chain) noexcept {
  // Every request needs the call's context and the stub registry it leads to.
  if (!chain) return eInvalidArgument;
  objptr_t<IStubRegistry2> registry;
  const result_t found = chain->QueryInterface(iid_of<IStubRegistry2>, registry.receive());
  if (found < 0) return found;
  if (!registry) return eRemoteCallFailed;
  if (methodId == kGetServiceMethod) return ServeGetService(served, registry.get(), data, size, reply);
  return InvokeSpecialMethod(iid_of<IServiceLocator>, methodId, data, size, reply, chain, served);
}

result_t IServiceLocator_Stub::ServeGetService(IServiceLocator* served, IStubRegistry2* registry, const void* data,
                                               std::uint32_t size, types::byte_vector_t& reply) noexcept {
  // Nothing beyond the bytes received is read.
  if (!data || size < kGetServiceRequestSize) return eRemoteBadRequest;

  const auto* bytes = static_cast<const std::uint8_t*>(data);
  const iid_t iid = LoadLe32(bytes);
  const clsid_t clsid = LoadLe32(bytes + 4);
  void* service = nullptr;
  const result_t status = served ? served->GetInterface(iid, clsid, &service) : eNoInterface;

  std::uint64_t handle = kNoHandle;
  if (status == sOk && service) {
    // The service arrives as iid's interface pointer, which the registry's stub keeps.
    objptr_t<IObject> reference = objptr_t<IObject>::adopt(static_cast<IObject*>(service));
    const result_t registered = registry->RegisterStub(iid, reference.get(), &handle);
    if (registered < 0) {
      RemoteTrace(StubTracer(), ITracer::kWarning, "Failed to register stub, res = ",
                  static_cast<std::int32_t>(registered), ", iid = ", static_cast<std::uint32_t>(iid));
      return registered;
    }
  } else if (service) {
    // A positive answer with an object: nothing is exported, so the reference goes back.
    static_cast<IObject*>(service)->Release();
  }
  return WriteStatusHandleReply(reply, status, handle);
}

}  // namespace oxa::remoting
