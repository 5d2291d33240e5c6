// Transport providers: open outgoing connections and listening sockets for endpoint
// records (endpoint_records.h), and run the reactor that serves them.
//
// Every provider owns one reactor. The blocking providers (IBlockingTransport) run it on the
// caller's thread, one cycle at a time (ProcessEvents) or in a loop (Run) until stopped; the
// multi-threaded provider (INonblockingTransport) runs it on a thread of its own, started on
// first use. Socket callbacks (OnData, OnClose, OnAccept) come on the thread that runs the
// reactor. A shared provider is found in the service locator under ITransportProviderFacade
// and queried for ITransportProvider.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/transport/described_ref.h"
#include "oxa/transport/transport_provider_settings.h"

namespace oxa::remoting {
class ITransportOutPipe;
}  // namespace oxa::remoting

namespace oxa::transport {

class IListener;
class IBlockingTransport;

// Class ids of the three providers.
inline constexpr clsid_t kClsidRemotingTransportMultiThreaded = 0xc9bde4c7u;
inline constexpr clsid_t kClsidRemotingTransportSingleThreaded = 0xcf544f63u;
inline constexpr clsid_t kClsidRemotingTransportBlocking = 0xe6826d25u;

// A time-out in milliseconds that does not limit the wait.
inline constexpr std::int32_t kInfiniteTimeout = -1;

class ITransportProvider : public IObject {
 public:
  OXA_INTERFACE_ID(0x1bdc3186u);
  // A connected pipe registered with the provider's reactor, with one reference for the
  // caller. timeoutMs bounds connecting and a secure handshake (-1: no limit); an
  // AcceptToken takes the pending connection of a listener, and the time-out is not used.
  virtual result_t CreateConnection(const DescribedRef& endpoint, std::int32_t timeoutMs,
                                    remoting::ITransportOutPipe** out) = 0;
  // A listening socket registered with the provider's reactor, with one reference for
  // the caller.
  virtual result_t CreateListener(const DescribedRef& endpoint, std::uint32_t backlog, IListener** out) = 0;

 protected:
  ~ITransportProvider() = default;
};

// The caller's task of a blocking provider's Run loop.
class IIdleTask : public IObject {
 public:
  OXA_INTERFACE_ID(0xa6029dbfu);
  // Called once before the first reactor cycle and after every cycle; may call Stop.
  virtual result_t OnIdle(IBlockingTransport* transport) = 0;

 protected:
  ~IIdleTask() = default;
};

class IBlockingTransport : public ITransportProvider {
 public:
  OXA_INTERFACE_ID(0xe9a56307u);
  // One reactor cycle: 0 when events were delivered, 1 when none, negative on failure.
  virtual result_t ProcessEvents(std::int32_t timeoutMs) = 0;
  // Runs reactor cycles on this thread until Stop or a failed cycle; with an idle task
  // each wait lasts at most timeoutMs, without one it is not limited. 0, or 0x8000006a
  // when the provider is not idle.
  virtual result_t Run(IIdleTask* idleTask, std::int32_t timeoutMs) = 0;
  // Ends a Run loop from any thread; 0x8000006a when no loop runs.
  virtual result_t Stop() = 0;

 protected:
  ~IBlockingTransport() = default;
};

class INonblockingTransport : public ITransportProvider {
 public:
  OXA_INTERFACE_ID(0x1d6900bdu);
  // Starts the reactor thread: 0; 0x80000067 when running; 0x8000006a when stopping or
  // shut down.
  virtual result_t Start() = 0;
  // Stops the reactor thread and waits for it; 0x8000006a when not running.
  virtual result_t Stop() = 0;

 protected:
  ~INonblockingTransport() = default;
};

// The face under which a shared provider is registered; it has no operation of its own.
class ITransportProviderFacade : public IObject {
 public:
  OXA_INTERFACE_ID(0xb807f8e2u);

 protected:
  ~ITransportProviderFacade() = default;
};

class ITransportProviderFacadeConstructor : public IObject {
 public:
  OXA_INTERFACE_ID(0xe6f5e33eu);
  // Prepares the reactor (settings are not read); called once before the provider is
  // used. 0 or the failure.
  virtual result_t Construct(const TransportProviderSettings* settings) = 0;

 protected:
  ~ITransportProviderFacadeConstructor() = default;
};

}  // namespace oxa::transport
