#include "oxa/remoting/proxy_base.h"

#include "argument_reading.h"
#include "oxa/remoting/call_messages.h"
#include "remote_trace.h"

namespace oxa::remoting {

namespace {

constexpr std::uint32_t kRemotingFacility = 2;

// A failure of the exchange: remoting codes pass unchanged, any other becomes 0x80020224.
result_t ExchangeFailure(result_t e) noexcept { return FacilityOf(e) == kRemotingFacility ? e : eRemoteCallFailed; }

}  // namespace

result_t ProxyBase::InitProxy(const ProxyCreationContext& context) noexcept {
  m_connection = objptr_t<IORPCConnection>(context.connection);
  m_serializer = objptr_t<IBinarySerializer>(context.serializer);
  m_allocator = objptr_t<IAllocator>(context.allocator);
  m_tracer = objptr_t<ITracer>(context.tracer);
  m_locator = objptr_t<IServiceLocator>(context.locator);
  m_handle = context.handle;
  if (!m_connection) return eInvalidArgument;
  return m_connection->QueryInterface(iid_of<IStubRegistry2>, m_stubRegistry.receive());
}

result_t ProxyBase::SyncMethodProxy(iid_t iid, std::uint16_t methodId, IArgumentsAbstraction& arguments) noexcept {
  const auto fail = [&](const char* text, result_t code) {
    RemoteTrace(m_tracer.get(), ITracer::kDebug, "OXA remoting, SyncMethodProxy: ", text, code, ". methodId = ",
                static_cast<unsigned>(methodId), ", interface = ", static_cast<unsigned>(iid), ", handle = ",
                static_cast<unsigned long long>(m_handle));
  };
  const MarshalContext context{m_connection.get(), m_stubRegistry.get()};

  result_t r = arguments.Marshal(context);
  if (r < 0) {
    fail("Cannot marshal input arguments. errCode = ", r);
    return eRemoteCallFailed;
  }

  void* buffer = nullptr;
  std::uint32_t size = 0;
  r = m_serializer ? m_serializer->Serialize(arguments.OutgoingData(), arguments.OutgoingDescriptor(),
                                             m_allocator.get(), &buffer, &size)
                   : eNotInitialized;
  if (r < 0) {
    fail("Serialization of input arguments failed, errCode = ", r);
    if (buffer) m_allocator->Free(buffer);
    return eRemoteCallFailed;
  }

  types::byte_vector_t reply(m_allocator.get());
  r = m_connection->SendReceive(m_handle, methodId, size, buffer, reply);
  m_allocator->Free(buffer);
  if (r < 0) {
    fail("SendReceive failed, errCode = ", r);
    return ExchangeFailure(r);
  }
  if (reply.empty()) {
    RemoteTrace(m_tracer.get(), ITracer::kDebug, "OXA remoting, SyncMethodProxy: Illegal reply size = 0. methodId = ",
                static_cast<unsigned>(methodId), ", interface = ", static_cast<unsigned>(iid), ", handle = ",
                static_cast<unsigned long long>(m_handle));
    return eRemoteBadReply;
  }

  r = ReadIncomingArguments(m_serializer.get(), m_locator.get(), arguments, reply.data(), reply.size());
  if (r < 0) {
    fail("Failed to deserialize output arguments, errCode = ", r);
    return eRemoteBadReply;
  }

  r = arguments.Demarshal(context);
  if (r < 0) {
    fail("Failed to demarshal output arguments, errCode = ", r);
    return eRemoteBadReply;
  }
  return sOk;
}

result_t ProxyBase::InternalQueryInterface(iid_t iid, void** out) noexcept {
  if (!out) return eInvalidArgument;
  *out = nullptr;
  if (!m_connection || !m_stubRegistry) return eNotInitialized;
  const auto trace = [&](const char* text, auto... pieces) {
    RemoteTrace(m_tracer.get(), ITracer::kDebug, "OXA remoting, InternalQueryInterface: ", text, pieces...);
  };
  const auto handle = static_cast<unsigned long long>(m_handle);
  const auto queried = static_cast<unsigned>(iid);

  std::uint8_t request[4];
  StoreLe32(request, iid);
  types::byte_vector_t reply(m_allocator.get());
  const result_t r = m_connection->SendReceive(m_handle, kQueryInterfaceMethod, sizeof request, request, reply);
  if (r < 0) {
    trace("Cannot send a request to remote party, errCode = ", r, ", handle = ", handle, ", queried interface = ",
          queried);
    return ExchangeFailure(r);
  }

  result_t status = sOk;
  std::uint64_t facet = kNoHandle;
  if (!ReadStatusHandleReply(reply.data(), reply.size(), &status, &facet)) {
    trace("QueryInterface reply is too short: ", static_cast<unsigned>(reply.size()), " of ",
          static_cast<unsigned>(kStatusHandleReplySize), " expected bytes.", ", handle = ", handle,
          ", queried interface = ", queried);
    return eRemoteBadReply;
  }
  if (status == eNotFound) return eNotFound;
  if (status < 0) {
    trace("QueryInterface failed on remote side, errCode = ", status, ", handle = ", handle,
          ", queried interface = ", queried);
    return status;
  }

  const result_t c = m_stubRegistry->CreateProxy(facet, m_connection.get(), iid, out);
  if (c < 0) {
    trace("Cannot create a proxy for a queried interface, errCode = ", c, ", handle = ", handle,
          ", queried interface = ", queried, ", facet handle = ", static_cast<unsigned long long>(facet));
    return eRemoteBadReply;
  }
  return sOk;
}

bool ProxyBase::ReleaseProxy(std::uint32_t* count) noexcept {
  const std::int32_t previous = m_refCount.fetch_sub(1, std::memory_order_seq_cst);
  if (previous != 1) {
    *count = static_cast<std::uint32_t>(previous - 1);
    return false;
  }
  // The registry may have handed this proxy out again since the count reached 0.
  if (m_stubRegistry && m_stubRegistry->RemoveProxy(m_handle, m_connection.get()) != 0) {
    *count = 1;
    return false;
  }
  *count = 0;
  return true;
}

}  // namespace oxa::remoting
