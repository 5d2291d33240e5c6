// The client side's way into remoting, and the assembly of one remoting connection on an
// open pipe that it shares with the remote RPC factory and the servers' acceptor.
//
// A connection is assembled bottom up: the transport connection with its endpoint and
// incoming queue, the connection with its send-receive stub, then Attach (which makes the
// sequence generator and the stub registry), the generator handed to the transport so
// that call numbers and handles come from one counter, and Start. Whatever fails after
// the connection exists closes it, which also closes the transport and lets the pipe go.
#pragma once

#include <cstdint>

#include "oxa/iorpc_connection.h"
#include "oxa/ithread_pool2.h"
#include "oxa/remoting/iconnection_factory.h"
#include "oxa/remoting/ilifetime_handler.h"
#include "oxa/remoting/iremote_rpc_factory.h"
#include "oxa/remoting/itransport_out_pipe.h"
#include "oxa/rtl/object.h"
#include "oxa/transport/itransport_provider.h"

namespace oxa::remoting {

// Requests that a connection serving on a pool lets wait.
inline constexpr std::uint32_t kConnectionRequestQueueLength = 10000;

// A started connection on pipe, with one reference in *out. Its incoming requests run on
// pool when one is given, else directly below 2 threads, else on a pool of its own of
// maxProcessorThreads threads; lifetime (may be null) hears of its close. The first
// failure is returned and nothing stays running.
result_t AssembleConnection(IServiceLocator* locator, ILifetimeHandler* lifetime, ITransportOutPipe* pipe,
                            IThreadPool2* pool, std::uint32_t maxProcessorThreads, std::uint32_t maxRequestQueueLength,
                            std::uint32_t callTimeoutMs, bool callFlow, IORPCConnection** out) noexcept;

// The process's shared transport provider: the locator's ITransportProviderFacade asked
// for ITransportProvider, one reference in *out; the locator's or the query's code.
result_t GetSharedTransportProvider(IServiceLocator* locator, transport::ITransportProvider** out) noexcept;

// Opens a stream to a peer through the locator's shared transport provider and assembles
// a connection on it.
class ConnectionFactory : public IConnectionFactory, public ObjectRootEx<AllocatorLocatorStrategy> {
 public:
  using interfaces = interface_list<IConnectionFactory>;

  explicit ConnectionFactory(IServiceLocator* locator) : ObjectRootEx(locator) {}

  result_t CreateConnection(const transport::DescribedRef& endpoint, IORPCConnection** out) override;
  // Only opens the stream: the provider's pipe with one reference in *out. 0x80000046 for
  // a null out or a record of another type; the locator's code without a shared provider.
  result_t CreateTransportPipe(const transport::DescribedRef& endpoint, ITransportOutPipe** out) noexcept;
};

// Assembles a connection on a pipe that its caller opened: no call time-out, no call
// flow, 10000 waiting requests at most.
class RemoteRpcFactory : public IRemoteRpcFactory, public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = interface_list<IRemoteRpcFactory>;

  explicit RemoteRpcFactory(IServiceLocator* locator) : ObjectRootEx(locator) {}

  result_t CreateConnection(ITransportOutPipe* pipe, std::uint32_t maxProcessorThreads, IORPCConnection** out) override;
};

using ConnectionFactoryObject = Object<ConnectionFactory, LocatorObjectFactory>;
using RemoteRpcFactoryObject = Object<RemoteRpcFactory, LocatorObjectFactory>;

}  // namespace oxa::remoting
