#include "remoting_transport.h"

#include "oxa/rtl/exception_handling.h"
#include "oxa/system/sync/lock_traits.h"
#include "oxa/system/thread_runnable.h"
#include "oxa/transport/endpoint_records.h"
#include "posix_listener.h"
#include "posix_pipe.h"

namespace oxa::transport {

result_t EndpointAddress(const DescribedRef& endpoint, SocketAddress* address) noexcept {
  if (!endpoint.object) return eInvalidArgument;
  switch (endpoint.typeId) {
    case UnixPathEndpoint::kTypeId: {
      const auto* record = static_cast<const UnixPathEndpoint*>(endpoint.object);
      return address->FromUnixPath(record->pathBegin, record->pathEnd);
    }
    case EndpointText::kTypeId: {
      const auto* record = static_cast<const EndpointText*>(endpoint.object);
      return address->FromEndpointText(record->textBegin, record->textEnd);
    }
    case TcpEndpoint::kTypeId: {
      const auto* record = static_cast<const TcpEndpoint*>(endpoint.object);
      // The port travels in a 32-bit field; a value that does not fit 16 bits names no port.
      if (record->port > 0xffffu) return eInvalidArgument;
      return address->FromIp(record->hostBegin, record->hostEnd, static_cast<std::uint16_t>(record->port));
    }
    default:
      return eInvalidArgument;
  }
}

namespace {

// The secure settings of a TCP endpoint, or null.
const SecureSettingsRef* SecureSettingsOf(const DescribedRef& endpoint) noexcept {
  if (endpoint.typeId != TcpEndpoint::kTypeId || !endpoint.object) return nullptr;
  const SecureSettingsRef& settings = static_cast<const TcpEndpoint*>(endpoint.object)->secureSettings;
  return settings.object ? &settings : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// RemotingTransportBase

template <class Transport>
RemotingTransportBase<Transport>::RemotingTransportBase(IServiceLocator* locator)
    : ObjectRootEx<AllocatorLocatorStrategy>(locator) {}

template <class Transport>
RemotingTransportBase<Transport>::~RemotingTransportBase() {
  if (ISecureLogicFactory* factory = m_secureFactory.exchange(nullptr)) factory->Release();
}

template <class Transport>
result_t RemotingTransportBase<Transport>::Construct() noexcept {
  const result_t r = m_reactor.Init(kReactorCapacity);
  return r < 0 ? r : sOk;
}

template <class Transport>
result_t RemotingTransportBase<Transport>::Construct(const TransportProviderSettings*) noexcept {
  return Construct();
}

template <class Transport>
void RemotingTransportBase<Transport>::ShutdownReactor() noexcept {
  m_state.exchange(kShutDown);
  m_reactor.DetachUpdateSignal();
  m_reactor.CloseAll();
}

template <class Transport>
result_t RemotingTransportBase<Transport>::Shutdown() noexcept {
  ShutdownReactor();
  return sOk;
}

template <class Transport>
result_t RemotingTransportBase<Transport>::SecureLogicFactory(ISecureLogicFactory** factory) noexcept {
  ISecureLogicFactory* current = m_secureFactory.load();
  if (!current) {
    IServiceLocator* locator = this->GetServiceLocator();
    ISecureLogicFactory* found = nullptr;
    const result_t r = locator ? locator->GetInterface(iid_of<ISecureLogicFactory>, 0, reinterpret_cast<void**>(&found))
                               : eInvalidArgument;
    if (r < 0) return r;
    if (!found) return eUnexpected;
    // Concurrent first users: one installs its factory, the others use that one.
    if (m_secureFactory.compare_exchange_strong(current, found)) {
      current = found;
    } else {
      found->Release();
    }
  }
  *factory = current;
  return sOk;
}

template <class Transport>
result_t RemotingTransportBase<Transport>::CreateConnection(const DescribedRef& endpoint, std::int32_t timeoutMs,
                                                            remoting::ITransportOutPipe** out) noexcept {
  result_t r = BeforeOpen();
  if (r != sOk && r != eAlreadyDone) return r;
  if (m_state.load() == kShutDown) return eInvalidState;
  if (!out) return eInvalidArgument;
  DescribedRefReader reading(endpoint);

  PosixPipeObject* created = nullptr;
  r = PosixPipeObject::Create(this->GetServiceLocator(), &created);
  if (r < 0) return r;
  // Released on every failure: the pipe's destructor undoes what was done.
  objptr_t<PosixPipeObject> pipe = objptr_t<PosixPipeObject>::adopt(created);
  objptr_t<ISecureSession> session;

  if (endpoint.typeId == AcceptToken::kTypeId) {
    const auto* token = static_cast<const AcceptToken*>(endpoint.object);
    if (!token || !token->socket) return eInvalidState;
    if (token->environment) {
      r = token->environment->CreateSession(session.receive_typed());
      if (r < 0) return r;
    }
    r = pipe->Accept(&m_reactor, this, *token->socket, session.get());
  } else {
    SocketAddress address;
    r = EndpointAddress(endpoint, &address);
    if (r < 0) return r;
    if (const SecureSettingsRef* settings = SecureSettingsOf(endpoint)) {
      ISecureLogicFactory* factory = nullptr;
      r = SecureLogicFactory(&factory);
      if (r < 0) return r;
      DescribedRefReader readingSettings(*settings);
      r = factory->CreateSecureSession(*settings, session.receive_typed());
      if (r < 0) return r;
    }
    r = pipe->Connect(&m_reactor, this, address, timeoutMs, session.get());
  }
  if (r < 0) return r;
  *out = static_cast<remoting::ITransportOutPipe*>(pipe.detach());
  return sOk;
}

template <class Transport>
result_t RemotingTransportBase<Transport>::CreateListener(const DescribedRef& endpoint, std::uint32_t backlog,
                                                          IListener** out) noexcept {
  result_t r = BeforeOpen();
  if (r != sOk && r != eAlreadyDone) return r;
  if (m_state.load() == kShutDown) return eInvalidState;
  if (!out) return eInvalidArgument;
  DescribedRefReader reading(endpoint);

  SocketAddress address;
  r = EndpointAddress(endpoint, &address);
  if (r < 0) return r;
  PosixListenerObject* created = nullptr;
  r = PosixListenerObject::Create(this->GetServiceLocator(), &created);
  if (r < 0) return r;
  objptr_t<PosixListenerObject> listener = objptr_t<PosixListenerObject>::adopt(created);
  objptr_t<ISecureServerEnvironment> environment;
  if (const SecureSettingsRef* settings = SecureSettingsOf(endpoint)) {
    ISecureLogicFactory* factory = nullptr;
    r = SecureLogicFactory(&factory);
    if (r < 0) return r;
    DescribedRefReader readingSettings(*settings);
    r = factory->CreateSecureServerEnvironment(*settings, environment.receive_typed());
    if (r < 0) return r;
  }
  r = listener->Listen(&m_reactor, this, address, backlog, environment.get());
  if (r < 0) return r;
  *out = static_cast<IListener*>(listener.detach());
  return sOk;
}

template class RemotingTransportBase<IBlockingTransport>;
template class RemotingTransportBase<INonblockingTransport>;

// ---------------------------------------------------------------------------------------
// Blocking providers

BlockingRemotingTransport::~BlockingRemotingTransport() { ShutdownReactor(); }

result_t BlockingRemotingTransport::ProcessEvents(std::int32_t timeoutMs) noexcept {
  return m_reactor.RunOnce(timeoutMs);
}

result_t BlockingRemotingTransport::Run(IIdleTask* idleTask, std::int32_t timeoutMs) noexcept {
  if (!CompareAndSetState(kIdle, kRunning)) return eInvalidState;
  objptr_t<IIdleTask> idle(idleTask);
  const std::int32_t wait = idle ? timeoutMs : kInfiniteTimeout;
  if (idle) (void)idle->OnIdle(this);
  while (m_state.load() == kRunning) {
    if (m_reactor.RunOnce(wait) < 0) CompareAndSetState(kRunning, kStopping);
    if (idle) (void)idle->OnIdle(this);
  }
  idle = nullptr;
  CompareAndSetState(kStopping, kIdle);
  return sOk;
}

result_t BlockingRemotingTransport::Stop() noexcept {
  if (!CompareAndSetState(kRunning, kStopping)) return eInvalidState;
  return m_reactor.Wake();
}

// ---------------------------------------------------------------------------------------
// Multi-threaded provider

RemotingTransport_MultiThreaded::~RemotingTransport_MultiThreaded() {
  if (CompareAndSetState(kRunning, kStopping)) (void)m_reactor.Wake();
  ReleaseThread();
  ShutdownReactor();
}

bool RemotingTransport_MultiThreaded::OnReactorThread() const noexcept {
  return m_threadInLoop.load() && pthread_equal(m_reactorThread.load(), pthread_self());
}

void RemotingTransport_MultiThreaded::ReleaseThread() noexcept {
  try {
    sync::ScopedLock guard(m_threadLock.native());
    m_thread.Release();
  } catch (...) {
  }
}

void RemotingTransport_MultiThreaded::SelfDestroy(ObjectDeleter deleter) noexcept {
  if (OnReactorThread()) {
    // The reactor is on this thread's stack: the thread destroys the provider once it has
    // left the reactor.
    m_deferredDelete = deleter;
    m_deleteDeferred = true;
    CompareAndSetState(kRunning, kStopping);
    return;
  }
  deleter();
}

result_t RemotingTransport_MultiThreaded::BeforeOpen() noexcept { return Start(); }

result_t RemotingTransport_MultiThreaded::Start() noexcept {
  std::int32_t found = kIdle;
  if (!m_state.compare_exchange_strong(found, kRunning)) return found == kRunning ? eAlreadyDone : eInvalidState;
  result_t r;
  try {
    sync::ScopedLock guard(m_threadLock.native());
    // A thread of an earlier run that has left its loop.
    m_thread.Release();
    r = m_thread.Start(detail::ThreadRunnableMemFn<RemotingTransport_MultiThreaded>::Create(
        this, &RemotingTransport_MultiThreaded::ThreadProc));
  } catch (...) {
    r = ResultFromCurrentException();
  }
  if (r < 0) CompareAndSetState(kRunning, kIdle);
  return r < 0 ? r : sOk;
}

result_t RemotingTransport_MultiThreaded::Stop() noexcept {
  if (!CompareAndSetState(kRunning, kStopping)) return eInvalidState;
  (void)m_reactor.Wake();
  if (!OnReactorThread()) ReleaseThread();
  return sOk;
}

result_t RemotingTransport_MultiThreaded::Shutdown() noexcept {
  (void)Stop();
  ShutdownReactor();
  return sOk;
}

unsigned int RemotingTransport_MultiThreaded::ThreadProc() {
  m_reactorThread.store(pthread_self());
  m_threadInLoop.store(true);
  while (m_state.load() == kRunning)
    if (m_reactor.RunOnce(kInfiniteTimeout) < 0) CompareAndSetState(kRunning, kStopping);
  if (m_deleteDeferred) {
    // The last reference went during a callback: nothing of this object may be touched
    // after the deleter.
    const ObjectDeleter deleter = m_deferredDelete;
    deleter();
    return 0;
  }
  m_threadInLoop.store(false);
  CompareAndSetState(kStopping, kIdle);
  return 0;
}

}  // namespace oxa::transport
