#include "orpc_acceptor.h"

#include <algorithm>
#include <new>
#include <utility>

#include "connection_factory.h"
#include "oxa/ishutdown.h"
#include "oxa/ithread_pool2_settings.h"
#include "oxa/ithread_pool_factory.h"
#include "oxa/remoting/iremoting_statistic_provider.h"
#include "oxa/remoting/statistics_block.h"
#include "oxa/system/sync/lock_traits.h"

namespace oxa::remoting {

namespace {

// The statistics of connection, or its code.
result_t ConnectionStatistic(IORPCConnection* connection, RemotingStatistic* out) noexcept {
  objptr_t<IRemotingStatisticProvider> provider;
  const result_t r = connection->QueryInterface(iid_of<IRemotingStatisticProvider>, provider.receive());
  if (r < 0) return r;
  if (!provider) return eNoInterface;
  return provider->GetStatistic(out);
}

}  // namespace

// ---- ORPCLifetime ------------------------------------------------------------------------

result_t ORPCLifetime::OnConnectionClosed(IORPCConnection* connection) {
  Locked acceptor = LockMaster();
  if (!acceptor) return m_linked ? eInvalidState : eNotInitialized;
  return acceptor->ConnectionClosed(connection);
}

// ---- ORPCAcceptor ------------------------------------------------------------------------

std::uint64_t ORPCAcceptor::StatisticsClockNow() noexcept { return StatisticsBlock::Now(); }

ORPCAcceptor::~ORPCAcceptor() {
  CloseAll();
  if (m_closingQueue) m_closingQueue->Close();
  if (m_sharedPool) {
    m_sharedPool->WaitForAllTasks();
    objptr_t<IShutdown> shutdown;
    if (m_sharedPool->QueryInterface(iid_of<IShutdown>, shutdown.receive()) >= 0 && shutdown) shutdown->Shutdown();
    m_sharedPool = nullptr;
  }
  m_handler = nullptr;
  delete std::exchange(m_closingQueue, nullptr);
  m_lifetime = nullptr;
  m_transport = nullptr;
}

result_t ORPCAcceptor::Init(transport::ITransportProvider* transport, std::uint32_t maxProcessorThreads,
                            std::uint32_t maxRequestQueueLength, bool limitPerServer, std::uint32_t callTimeoutMs,
                            bool callFlow) noexcept {
  if (!transport || maxProcessorThreads == 0) return eInvalidArgument;
  result_t r = CreateIncomingQueue(GetServiceLocator(), nullptr, maxProcessorThreads > 1 ? 2 : 0, kClosingQueueLength,
                                   &m_closingQueue);
  if (r < 0) return r;
  m_transport = objptr_t<transport::ITransportProvider>(transport);
  m_maxProcessorThreads = maxProcessorThreads;
  m_maxRequestQueueLength = maxRequestQueueLength;
  m_callTimeout = callTimeoutMs;
  m_callFlow = callFlow;
  if (!limitPerServer) return sOk;

  objptr_t<IThreadPoolFactory> factory;
  r = GetServiceLocator()->GetInterface(iid_of<IThreadPoolFactory>, 0, factory.receive());
  if (r < 0) return r;
  if (!factory) return eNoInterface;
  ThreadPoolSettings settings{};
  settings.maximumThreads = maxProcessorThreads;
  settings.taskQueueMaxLength = maxRequestQueueLength;
  objptr_t<IThreadPool2> pool;
  r = factory->CreateThreadPool(&settings, nullptr, pool.receive_typed());
  if (r < 0) return r;
  m_sharedPool = std::move(pool);
  return sOk;
}

result_t ORPCAcceptor::OnAccept(const transport::DescribedRef& token, transport::IListener*,
                                transport::ITransportProvider*) {
  if (!m_transport) return eNotInitialized;
  objptr_t<ITransportOutPipe> pipe;
  result_t r = m_transport->CreateConnection(token, 0, pipe.receive_typed());
  if (r < 0) return r;
  objptr_t<IORPCConnection> connection;
  r = AssembleConnection(GetServiceLocator(), m_lifetime.get(), pipe.get(), m_sharedPool.get(), m_maxProcessorThreads,
                         m_maxRequestQueueLength, m_callTimeout, m_callFlow, connection.receive_typed());
  if (r < 0) return r;
  pipe = nullptr;

  objptr_t<IORPCServerHandler> handler;
  {
    sync::ScopedLock guard(m_mutex.native());
    try {
      if (m_connections.size() == m_connections.capacity())
        m_connections.reserve(std::max<std::size_t>(m_connections.size() + 1, 2 * m_connections.size()));
      m_connections.push_back(connection);
    } catch (const std::bad_alloc&) {
      r = eOutOfMemory;
    }
    handler = m_handler;
  }
  if (r < 0) {
    connection->Close();
    return r;
  }
  if (handler) handler->OnClientConnected(connection.get());
  return sOk;
}

result_t ORPCAcceptor::ConnectionClosed(IORPCConnection* connection) noexcept {
  objptr_t<IORPCConnection> taken;
  objptr_t<IORPCServerHandler> handler;
  {
    sync::ScopedLock guard(m_mutex.native());
    const auto found = std::find_if(m_connections.begin(), m_connections.end(),
                                    [&](const objptr_t<IORPCConnection>& c) { return c.get() == connection; });
    if (found == m_connections.end()) return eNotFound;
    taken = std::move(*found);
    m_connections.erase(found);
    handler = m_handler;
  }
  RemotingStatistic statistic;
  if (ConnectionStatistic(taken.get(), &statistic) >= 0) {
    sync::ScopedLock guard(m_mutex.native());
    m_accumulated += statistic;
  }

  SessionCloserObject* closer = nullptr;
  result_t r = SessionCloserObject::Create(nullptr, &closer, taken.get(), handler.get());
  if (r < 0) {
    // Without a closer the connection is finished here at once.
    taken->Close();
    if (handler) handler->OnClientDisconnected(taken.get());
    return r;
  }
  r = m_closingQueue ? m_closingQueue->Push(closer) : eNotInitialized;
  if (r < 0) closer->Run(0);
  closer->Release();
  return r;
}

objptr_t<IORPCServerHandler> ORPCAcceptor::Handler() noexcept {
  sync::ScopedLock guard(m_mutex.native());
  return m_handler;
}

void ORPCAcceptor::SetHandler(IORPCServerHandler* handler) noexcept {
  objptr_t<IORPCServerHandler> previous(handler);
  {
    sync::ScopedLock guard(m_mutex.native());
    std::swap(previous, m_handler);
  }
}

void ORPCAcceptor::CloseAll() noexcept {
  std::vector<objptr_t<IORPCConnection>> taken;
  {
    sync::ScopedLock guard(m_mutex.native());
    taken.swap(m_connections);
  }
  for (objptr_t<IORPCConnection>& connection : taken) {
    connection->Close();
    if (objptr_t<IORPCServerHandler> handler = Handler()) handler->OnClientDisconnected(connection.get());
    connection = nullptr;
  }
}

void ORPCAcceptor::Finish() noexcept {
  if (m_closingQueue) m_closingQueue->Drain();
  SetHandler(nullptr);
}

result_t ORPCAcceptor::GetQueueLimits(QueueLimits* limits) {
  if (!limits) return eInvalidArgument;
  if (!m_sharedPool) return eNotSupported;
  sync::ScopedLock guard(m_mutex.native());
  limits->maxProcessorThreads = m_maxProcessorThreads;
  limits->maxRequestQueueLength = m_maxRequestQueueLength;
  return sOk;
}

result_t ORPCAcceptor::SetQueueLimits(const QueueLimits* limits) {
  if (!limits) return eInvalidArgument;
  if (!m_sharedPool) return eNotSupported;
  objptr_t<IThreadPool2Settings> settings;
  if (m_sharedPool->QueryInterface(iid_of<IThreadPool2Settings>, settings.receive()) < 0 || !settings)
    return eNotSupported;
  sync::ScopedLock guard(m_mutex.native());
  ThreadPoolSettings wanted{};
  wanted.maximumThreads = limits->maxProcessorThreads;
  wanted.taskQueueMaxLength = limits->maxRequestQueueLength;
  const result_t r = settings->SetSettings(&wanted);
  if (r >= 0) {
    m_maxProcessorThreads = limits->maxProcessorThreads;
    m_maxRequestQueueLength = limits->maxRequestQueueLength;
  }
  return r;
}

result_t ORPCAcceptor::GetStatistic(RemotingStatistic* statistic) noexcept {
  if (!statistic) return eInvalidArgument;
  std::vector<objptr_t<IORPCConnection>> open;
  RemotingStatistic total;
  {
    sync::ScopedLock guard(m_mutex.native());
    try {
      open = m_connections;
    } catch (const std::bad_alloc&) {
      return eOutOfMemory;
    }
    total = m_accumulated;
  }
  result_t r = sOk;
  for (const objptr_t<IORPCConnection>& connection : open) {
    RemotingStatistic one;
    const result_t got = ConnectionStatistic(connection.get(), &one);
    if (got < 0) {
      r = got;
      continue;
    }
    total += one;
  }
  total.reserved = TicksToSeconds(StatisticsClockNow() - m_creationTime, StatisticsBlock::kTicksPerSecond);
  *statistic = total;
  return r;
}

result_t CreateAcceptor(IServiceLocator* locator, ORPCAcceptorObject** out) noexcept {
  return CreateWeakPair<ORPCAcceptorObject, ORPCLifetimeObject>(
      locator, out, [](ORPCAcceptorObject* acceptor, ORPCLifetimeObject* lifetime) {
        lifetime->MarkLinked();
        acceptor->SetLifetime(lifetime);
        return sOk;
      });
}

// ---- SessionCloser, ORPCIdleTask --------------------------------------------------------

result_t SessionCloser::Run(std::int32_t) {
  objptr_t<IORPCConnection> connection = std::move(m_connection);
  objptr_t<IORPCServerHandler> handler = std::move(m_handler);
  if (connection) connection->Close();
  if (handler && connection) handler->OnClientDisconnected(connection.get());
  return sOk;
}

result_t ORPCIdleTask::OnIdle(transport::IBlockingTransport* transport) {
  if (m_handler && m_handler->OnServerIdle() == kStopServer && transport) transport->Stop();
  return sOk;
}

}  // namespace oxa::remoting
