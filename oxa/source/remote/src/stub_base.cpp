#include "oxa/remoting/stub_base.h"

#include <cstring>

#include "argument_reading.h"
#include "oxa/iorpc_connection.h"
#include "oxa/remoting/call_messages.h"
#include "oxa/remoting/istub_registry2.h"
#include "oxa/remoting/proxy_base.h"
#include "remote_trace.h"

namespace oxa::remoting {

std::uint32_t AbstractStub::Release() noexcept {
  const std::int32_t previous = m_refCount.fetch_sub(1, std::memory_order_seq_cst);
  if (previous == 1) DestroyStub();
  return static_cast<std::uint32_t>(previous - 1);
}

result_t AbstractStub::QueryInterface(iid_t iid, void** out) noexcept {
  if (!out) return eInvalidArgument;
  if (iid == 0 || iid == iid_of<IObjectStub2>) {
    *out = static_cast<IObjectStub2*>(this);
    AddRef();
    return sOk;
  }
  *out = nullptr;
  return eNoInterface;
}

void AbstractStub::InitStub(const StubCreationContext& context) noexcept {
  m_locator = objptr_t<IServiceLocator>(context.locator);
  m_allocator = objptr_t<IAllocator>(context.allocator);
  m_tracer = objptr_t<ITracer>(context.tracer);
  m_serializer = objptr_t<IBinarySerializer>(context.serializer);
}

result_t AbstractStub::InvokeAbstractedMethod(iid_t iid, std::uint16_t methodId, IArgumentsAbstraction& call,
                                              const void* requestData, std::uint32_t requestSize,
                                              types::byte_vector_t& reply, IObject* chain, IObject* served) noexcept {
  const auto method = static_cast<unsigned>(methodId);
  const auto interfaceId = static_cast<unsigned>(iid);
  const auto trace = [&](const char* text, result_t code) {
    RemoteTrace(m_tracer.get(), ITracer::kDebug, "OXA remoting, InvokeAbstractedMethod: ", text, code,
                ". methodId = ", method, ", interface = ", interfaceId);
  };

  if (!chain) return eRemoteCallFailed;
  objptr_t<IStubRegistry2> registry;
  objptr_t<IORPCConnection> connection;
  if (chain->QueryInterface(iid_of<IStubRegistry2>, registry.receive()) < 0 || !registry ||
      chain->QueryInterface(iid_of<IORPCConnection>, connection.receive()) < 0 || !connection)
    return eRemoteCallFailed;
  if (!m_serializer) return eRemoteCallFailed;

  result_t r = ReadIncomingArguments(m_serializer.get(), m_locator.get(), call, requestData, requestSize);
  if (r < 0) {
    trace("Failed to deserialize input arguments, errCode = ", r);
    return eRemoteCallFailed;
  }

  const MarshalContext context{connection.get(), registry.get()};
  r = call.Demarshal(context);
  if (r < 0) {
    trace("Failed to demarshal input arguments, errCode = ", r);
    return eRemoteCallFailed;
  }

  try {
    call.Invoke(served);
  } catch (...) {
    RemoteTrace(m_tracer.get(), ITracer::kDebug,
                "OXA remoting, InvokeAbstractedMethod: Invoked method has thrown an exception. methodId = ", method,
                ", interface = ", interfaceId);
    return eRemoteCallFailed;
  }

  // The outputs travel whatever the method's result was.
  r = call.Marshal(context);
  if (r < 0) {
    RemoteTrace(m_tracer.get(), ITracer::kDebug,
                "OXA remoting, InvokeAbstractedMethod: Failed to marshal output arguments, errCode = ", r,
                ", methodId = ", method, ", interface = ", interfaceId);
    return eRemoteBadReply;
  }

  void* buffer = nullptr;
  std::uint32_t size = 0;
  r = m_serializer->Serialize(call.OutgoingData(), call.OutgoingDescriptor(), m_allocator.get(), &buffer, &size);
  if (r < 0) {
    trace("Failed to serialize output arguments, errCode = ", r);
    if (buffer) m_allocator->Free(buffer);
    return eRemoteBadReply;
  }
  result_t copied = r;
  try {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    reply.assign(bytes, bytes + size);
  } catch (...) {
    copied = eRemoteBadReply;
  }
  m_allocator->Free(buffer);
  return copied;
}

result_t AbstractStub::InvokeSpecialMethod(iid_t iid, std::uint16_t methodId, const void* requestData,
                                           std::uint32_t requestSize, types::byte_vector_t& reply, IObject* chain,
                                           IObject* served) noexcept {
  const auto method = static_cast<unsigned>(methodId);
  const auto interfaceId = static_cast<unsigned>(iid);
  if (!chain) return eInvalidArgument;
  if (methodId != kQueryInterfaceMethod) {
    RemoteTrace(m_tracer.get(), ITracer::kDebug, "OXA remoting, InvokeSpecialMethod: Unknown method id. methodId = ",
                method, ", interface = ", interfaceId);
    return eMethodNotFound;
  }

  // Until the query succeeds the reply says that it failed.
  if (WriteStatusHandleReply(reply, eRemoteCallFailed, kNoHandle) < 0) return eOutOfMemory;
  if (requestSize < 4 || !requestData) {
    RemoteTrace(m_tracer.get(), ITracer::kDebug, "OXA remoting, InvokeSpecialMethod: invalid size of request data = ",
                static_cast<unsigned>(requestSize), ". methodId = ", method, ", interface = ", interfaceId);
    return eRemoteCallFailed;
  }
  const iid_t queried = LoadLe32(static_cast<const std::uint8_t*>(requestData));

  objptr_t<IStubRegistry2> registry;
  result_t r = chain->QueryInterface(iid_of<IStubRegistry2>, registry.receive());
  if (r < 0) return r;
  objptr_t<IORPCConnection> connection;
  r = chain->QueryInterface(iid_of<IORPCConnection>, connection.receive());
  if (r < 0) return r;
  if (!registry || !served) return eRemoteCallFailed;

  objptr_t<IObject> facet;
  r = served->QueryInterface(queried, facet.receive());
  if (r < 0 || !facet) {
    if (r >= 0) r = eNoInterface;
    RemoteTrace(m_tracer.get(), ITracer::kDebug, "OXA remoting, InvokeSpecialMethod: QueryInterface(",
                static_cast<unsigned>(queried), ") failed with errCode = ", r, ". methodId = ", method,
                ", interface = ", interfaceId);
    return r;
  }

  std::uint64_t handle = kNoHandle;
  r = registry->RegisterStub(queried, facet.get(), &handle);
  if (r < 0) {
    RemoteTrace(m_tracer.get(), ITracer::kDebug,
                "OXA remoting, InvokeSpecialMethod: Cannot create stub handle for the requested interface ",
                static_cast<unsigned>(queried), ", errCode = ", r, ". methodId = ", method, ", interface = ",
                interfaceId);
    return r;
  }
  WriteStatusHandleReply(reply, r, handle);  // the reply is 12 bytes already: cannot fail
  return sOk;
}

}  // namespace oxa::remoting
