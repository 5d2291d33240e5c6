// Request payloads of a peer as the serving side of a connection takes them: the
// send-receive stub of an attached and started connection, with a test object exported
// under handle 3. Every call request is counted as started and finished, whatever becomes
// of it; a release request is answered with success and no reply; a failure leaves no
// reply bytes of the stub's own.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "connection.h"
#include "oxa/isync_connection.h"
#include "oxa/rtl/object.h"
#include "ps_factory_setup.h"
#include "remoting_process.h"
#include "shapes_interface.h"
#include "standalone_ps_factory_registry.h"

namespace {

using namespace oxa;
using namespace oxa::remoting;

// The transport under the connection: keeps the receiver it is started with; the served
// object's calls back to the peer find the link closed.
class Transport final : public ISyncConnection {
 public:
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  result_t QueryInterface(iid_t iid, void** out) override {
    *out = nullptr;
    if (iid != 0 && iid != iid_of<ISyncConnection>) return eNoInterface;
    *out = static_cast<ISyncConnection*>(this);
    return sOk;
  }
  result_t Start(ISendReceiveStub2* stub) override {
    receiver = stub;
    return sOk;
  }
  result_t SendSync(const std::uint8_t*, std::uint32_t, types::byte_vector_t&) override { return eConnectionClosing; }
  result_t Close() override { return sOk; }

  ISendReceiveStub2* receiver = nullptr;  // kept by the connection for the program's life
};

struct Harness {
  Harness() {
    // Trace lines would pile up in the recording tracer over millions of runs.
    process.locator.tracer.refuseAll = true;
    process.Describe(GetSerDescriptor<shapes::Point>());
    factories = oxa::remote_test::ServePSFactories(process, {&shapes::ps::kShapesTable, &shapes::ps::kAreaTable});
    CreateConnectionPair(&process.locator, &connection);
    connection->Attach(&transport, nullptr);
    connection->Start();
    Export();
  }
  // The served object under a handle of the registry (3 the first time).
  void Export() {
    objptr_t<IStubRegistry2> registry;
    connection->QueryInterface(0, registry.receive());
    std::uint64_t handle = 0;
    if (registry) registry->RegisterStub(iid_of<shapes::IShapes>, static_cast<shapes::IShapes*>(&served), &handle);
  }

  oxa::remote_test::RemotingProcess process;
  objptr_t<IPSFactoryRegistry> factories;
  Transport transport;
  HeapConnectionObject* connection = nullptr;  // lives as long as the program
  shapes::Shapes served;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  if (size > 0xffffffffu || !harness->transport.receiver) return 0;
  const auto n = static_cast<std::uint32_t>(size);
  types::byte_vector_t reply;
  const result_t r = harness->transport.receiver->ProcessRequest(nullptr, data, n, reply);

  RemotingStatistic statistic;
  harness->connection->GetStatistic(&statistic);
  if (statistic.incomingCallsStarted != statistic.incomingCallsFinished) __builtin_trap();
  const std::uint32_t kind = n >= 4 ? std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 |
                                          std::uint32_t(data[2]) << 16 | std::uint32_t(data[3]) << 24
                                    : 0;
  if (kind == kReleaseRequestKind && n >= kReleaseRequestSize && (r != sOk || !reply.empty())) __builtin_trap();
  // A served service call answers with exactly the status and the exported handle.
  if (kind == kCallRequestKind && n >= kCallRequestHeadSize && r >= 0) {
    std::uint64_t handle = 0;
    for (int i = 7; i >= 0; --i) handle = handle << 8 | data[4 + i];
    const std::uint16_t method = static_cast<std::uint16_t>(data[12] | data[13] << 8);
    if (handle == kServiceHandle && method == kGetServiceLocatorMethod && reply.size() != kStatusHandleReplySize)
      __builtin_trap();
  }

  // An object the request handed in is a proxy that the served object kept: give it back;
  // a release that dropped the served object's stub is undone for the next input.
  if (shapes::IShapes* received = std::exchange(harness->served.received, nullptr)) received->Release();
  if (harness->served.refs.load() == 0) harness->Export();
  return 0;
}
