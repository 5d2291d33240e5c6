// The argument bytes of a call request as an object stub reads them: the first input byte
// picks the method (0-8 the test interface's methods, 9 the special QueryInterface,
// anything else a number no method has), the rest is the request. Whatever the stub
// accepts it answers with a reply that begins with the stream header; nothing it reads
// stays referenced after the call.
#include <cstddef>
#include <cstdint>

#include "oxa/rtl/object.h"
#include "connection_doubles.h"
#include "ps_factory_setup.h"
#include "remoting_process.h"
#include "shapes_interface.h"
#include "standalone_ps_factory_registry.h"
#include "stub_registry.h"

namespace {

using namespace oxa;
using namespace oxa::remoting;

struct Harness {
  Harness() {
    // Trace lines would pile up in the recording tracer over millions of runs.
    process.locator.tracer.refuseAll = true;
    process.Describe(GetSerDescriptor<shapes::Point>());
    factories = oxa::remote_test::ServePSFactories(process, {&shapes::ps::kShapesTable, &shapes::ps::kAreaTable});
    CreateStubRegistry(&process.locator, nullptr, &registry);
    connection.registry = registry;
    std::uint64_t handle = 0;
    registry->RegisterStub(iid_of<shapes::IShapes>, static_cast<shapes::IShapes*>(&served), &handle);
    registry->GetStub(handle, stub.receive_typed());
  }

  oxa::remote_test::RemotingProcess process;
  objptr_t<IPSFactoryRegistry> factories;
  StubRegistry* registry = nullptr;
  oxa::remote_test::ScriptedConnection connection;
  shapes::Shapes served;
  objptr_t<IObjectStub2> stub;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  if (size < 1 || size > 0xffffffffu) return 0;
  const std::uint32_t method = data[0] < 9 ? data[0] : (data[0] == 9 ? kQueryInterfaceMethod : data[0]);
  oxa::remote_test::CallContext context(static_cast<IORPCConnection*>(&harness->connection));
  types::byte_vector_t reply;
  const result_t r =
      harness->stub->Invoke(method, data + 1, static_cast<std::uint32_t>(size - 1), reply, &context);
  if (r >= 0 && method < 9) {
    if (reply.size() < 6 || reply[0] != 1 || reply[1] != 0 || reply[2] != 0 || reply[3] != 0 || reply[4] != 0)
      __builtin_trap();
  }
  if (method == kQueryInterfaceMethod && reply.size() != kStatusHandleReplySize) __builtin_trap();
  // An object the request handed in is a proxy that the served object kept: give it back.
  if (shapes::IShapes* received = std::exchange(harness->served.received, nullptr)) received->Release();
  harness->connection.releases.clear();
  return 0;
}
