#include "send_receive_stub.h"

#include <utility>

#include "connection.h"
#include "oxa/iobject_stub2.h"
#include "remote_trace.h"

namespace oxa {

namespace {

// The context of one served call: asked for an interface, it asks the connection first
// and the caller's context object second, and gives the first answer that is not
// 0x80000001. It lives on the serving stack and counts nothing itself; the references of
// the connection and the context are held by its creator for as long as it exists.
class FacadeChain final : public IObject {
 public:
  FacadeChain(IObject* connection, IObject* context) noexcept : m_connection(connection), m_context(context) {}

  std::uint32_t AddRef() noexcept override { return 1; }
  std::uint32_t Release() noexcept override { return 1; }
  result_t QueryInterface(iid_t iid, void** out) noexcept override {
    if (!out) return eInvalidArgument;
    *out = nullptr;
    const result_t r = m_connection->QueryInterface(iid, out);
    if (r != eNoInterface || !m_context) return r;
    return m_context->QueryInterface(iid, out);
  }

 private:
  IObject* m_connection;
  IObject* m_context;
};

}  // namespace

using remoting::RemoteTrace;

SendReceiveStub::SendReceiveStub(IServiceLocator* locator) : ObjectRootEx(locator) {}

SendReceiveStub::~SendReceiveStub() {
  if (IServiceLocator* accessible = std::exchange(m_accessibleLocator, nullptr)) accessible->Release();
  m_registry = nullptr;
}

void SendReceiveStub::SetRegistry(remoting::IStubRegistry2* registry) noexcept {
  m_registry = objptr_t<remoting::IStubRegistry2>(registry);
}

void SendReceiveStub::SetAccessibleLocator(IServiceLocator* locator) noexcept {
  if (locator) locator->AddRef();
  IServiceLocator* previous;
  {
    sync::SpinLockGuard guard(m_locatorLock);
    previous = std::exchange(m_accessibleLocator, locator);
  }
  if (previous) previous->Release();
}

WeakPairSlave<Connection>::Locked SendReceiveStub::LockConnection(result_t* code) noexcept {
  Locked connection = LockMaster();
  if (!connection) *code = m_linked.load() ? eInvalidState : eNotInitialized;
  return connection;
}

result_t SendReceiveStub::ProcessRequest(IObject* context, const std::uint8_t* data, std::uint32_t length,
                                         types::byte_vector_t& reply) {
  remoting::RemoteRequest request;
  const result_t parsed = remoting::ParseRequest(data, length, &request);
  // Every call request is counted and timed, also one that is refused.
  if (request.kind == remoting::kCallRequestKind) {
    const std::uint64_t start = m_statistics.StartTimed(remoting::StatisticsBlock::kIncomingCalls);
    const result_t r = parsed < 0 ? parsed : Dispatch(context, request, reply);
    m_statistics.FinishTimed(remoting::StatisticsBlock::kIncomingCalls, start);
    return r;
  }
  if (parsed < 0) return parsed;
  ServeRelease(request);
  return sOk;
}

result_t SendReceiveStub::Dispatch(IObject* context, const remoting::RemoteRequest& request,
                                   types::byte_vector_t& reply) noexcept {
  if (remoting::IsServiceCall(request)) return ServiceCall(request.methodId, reply);
  if (!m_registry) return eNotInitialized;

  objptr_t<IObjectStub2> stub;
  result_t r = m_registry->GetStub(request.handle, stub.receive_typed());
  if (r < 0) {
    RemoteTrace(GetTracer(), ITracer::kDebug, "No stub was found for the given handle: ", request.handle,
                ", methodID: ", static_cast<unsigned>(request.methodId));
    return r;
  }
  Locked connection = LockConnection(&r);
  if (!connection) return r;
  objptr_t<IObject> contextHold(context);
  FacadeChain chain(static_cast<IORPCConnection*>(connection.get()), context);
  return stub->Invoke(request.methodId, request.arguments, request.argumentsLength, reply, &chain);
}

result_t SendReceiveStub::ServiceCall(std::uint16_t methodId, types::byte_vector_t& reply) noexcept {
  if (methodId != remoting::kGetServiceLocatorMethod) {
    RemoteTrace(GetTracer(), ITracer::kDebug, "Unknown service call id = ", static_cast<unsigned>(methodId));
    return eMethodNotFound;
  }
  if (!m_registry) return eNotInitialized;
  objptr_t<IServiceLocator> locator;
  {
    sync::SpinLockGuard guard(m_locatorLock);
    locator = objptr_t<IServiceLocator>(m_accessibleLocator ? m_accessibleLocator : GetServiceLocator());
  }
  if (!locator) return eNotInitialized;
  std::uint64_t handle = remoting::kNoHandle;
  const result_t r = m_registry->RegisterStub(iid_of<IServiceLocator>, locator.get(), &handle);
  if (r < 0) {
    RemoteTrace(GetTracer(), ITracer::kDebug, "RegisterStub failed for IServiceLocator with err = ", r);
    return r;
  }
  const result_t written = remoting::WriteStatusHandleReply(reply, r, handle);
  return written < 0 ? written : sOk;
}

void SendReceiveStub::ServeRelease(const remoting::RemoteRequest& request) noexcept {
  const result_t r = m_registry ? m_registry->ReleaseStub(request.handle, request.count) : eNotInitialized;
  if (r < 0) {
    RemoteTrace(GetTracer(), ITracer::kDebug, "Failed to release a stub for the given handle: ", request.handle);
  }
}

result_t SendReceiveStub::ConnectionClosed(result_t) {
  result_t r = sOk;
  Locked connection = LockConnection(&r);
  if (!connection) return r;
  connection->Disconnect();
  return sOk;
}

}  // namespace oxa
