// The argument bytes of a call request as an object stub reads them: the first input byte
// picks the method (0-8 the test interface's methods, 9 the special QueryInterface,
// anything else a number no method has), the rest is the request. Whatever the stub
// accepts it answers with a reply that begins with the stream header; nothing it reads
// stays referenced after the call.
#include <cstddef>
#include <cstdint>

#include "oxa/rtl/object.h"
#include "remoting_process.h"
#include "shapes_interface.h"
#include "standalone_ps_factory_registry.h"
#include "stub_registry.h"

namespace {

using namespace oxa;
using namespace oxa::remoting;

// The serving connection: answers its stub registry; references given back go nowhere.
class ServingConnection : public oxa::test::Counted<IORPCConnection> {
 public:
  result_t QueryInterface(iid_t iid, void** out) override {
    if (iid == iid_of<IStubRegistry2>) return registry->QueryInterface(iid, out);
    return Counted<IORPCConnection>::QueryInterface(iid, out);
  }
  result_t Initialize(ISyncConnection*) override { return eNotImplemented; }
  result_t GetRemoteServiceLocator(IServiceLocator**) override { return eNotImplemented; }
  result_t SendReceive(std::uint64_t, std::uint16_t, std::uint32_t, const void*, types::byte_vector_t&) override {
    return eConnectionClosing;
  }
  result_t ReleaseRemoteObject(std::uint64_t, std::uint32_t) override { return sOk; }
  result_t Close() override { return sOk; }
  IStubRegistry2* registry = nullptr;
};

// The call's context: asks the connection.
class Context : public IObject {
 public:
  explicit Context(IObject* connection) : m_connection(connection) {}
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  result_t QueryInterface(iid_t iid, void** out) override { return m_connection->QueryInterface(iid, out); }

 private:
  IObject* m_connection;
};

struct Harness {
  Harness() {
    // Trace lines would pile up in the recording tracer over millions of runs.
    process.locator.tracer.refuseAll = true;
    process.Describe(GetSerDescriptor<shapes::Point>());
    Object<PSFactoryRegistry, LocatorObjectFactory>* made = nullptr;
    Object<PSFactoryRegistry, LocatorObjectFactory>::Create(&process.locator, &made);
    factories = objptr_t<IPSFactoryRegistry>::adopt(made);
    for (const PSCreatorTable* table : {&shapes::ps::kShapesTable, &shapes::ps::kAreaTable}) {
      objptr_t<IPSFactory> factory;
      CreatePSFactory(&process.locator, *table, factory.receive_typed());
      factories->RegisterFactory(table->iid, factory.get());
    }
    process.locator.services.push_back({iid_of<IPSFactoryRegistry>, factories.get()});
    CreateStubRegistry(&process.locator, nullptr, &registry);
    connection.registry = registry;
    std::uint64_t handle = 0;
    registry->RegisterStub(iid_of<shapes::IShapes>, static_cast<shapes::IShapes*>(&served), &handle);
    registry->GetStub(handle, stub.receive_typed());
  }

  oxa::remote_test::RemotingProcess process;
  objptr_t<IPSFactoryRegistry> factories;
  StubRegistry* registry = nullptr;
  ServingConnection connection;
  shapes::Shapes served;
  objptr_t<IObjectStub2> stub;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  if (size < 1 || size > 0xffffffffu) return 0;
  const std::uint32_t method = data[0] < 9 ? data[0] : (data[0] == 9 ? kQueryInterfaceMethod : data[0]);
  Context context(static_cast<IORPCConnection*>(&harness->connection));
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
  return 0;
}
