// Support of the remoting-connection tests: a locator whose one service is a shapes
// object, a lifetime handler that records the closes it hears of, and one process of a
// test with the proxy/stub factories of the shapes interfaces and of the service locator.
// Include from one translation unit per program (shapes_interface.h defines a
// descriptor).
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "core_service_proxies.h"
#include "oxa/iservice_locator.h"
#include "oxa/remoting/ilifetime_handler.h"
#include "oxa/remoting/ps_factory.h"
#include "ps_factory_setup.h"
#include "remoting_process.h"
#include "shapes_interface.h"
#include "standalone_ps_factory_registry.h"
#include "support/counted.h"

namespace oxa::remote_test {

// A service locator whose one service is its shapes object.
class ShapesLocator : public oxa::test::Counted<IServiceLocator> {
 public:
  result_t GetInterface(iid_t iid, clsid_t, void** out) override {
    if (iid == iid_of<shapes::IShapes>) return shapes.QueryInterface(iid, out);
    *out = nullptr;
    return eNotFound;
  }
  shapes::Shapes shapes;
};

class RecordingLifetime : public oxa::test::Counted<remoting::ILifetimeHandler> {
 public:
  result_t OnConnectionClosed(IORPCConnection* connection) override {
    std::lock_guard<std::mutex> lock(mutex);
    closed.push_back(connection);
    return sOk;
  }
  std::vector<IORPCConnection*> Closed() {
    std::lock_guard<std::mutex> lock(mutex);
    return closed;
  }
  std::mutex mutex;
  std::vector<IORPCConnection*> closed;
};

// The services of one side: the remoting process with a proxy/stub factory
// registry that knows IShapes, IArea and IServiceLocator.
class ConnectionProcess {
 public:
  ConnectionProcess() {
    process.Describe(GetSerDescriptor<shapes::Point>());
    m_factories = ServePSFactories(
        process, {&shapes::ps::kShapesTable, &shapes::ps::kAreaTable, &remoting::kServiceLocatorPSTable});
    EXPECT_TRUE(m_factories);
  }
  IServiceLocator* Locator() { return &process.locator; }

  RemotingProcess process;

 private:
  objptr_t<IPSFactoryRegistry> m_factories;
};

// The stub registry of a connection (its answer to the id 0).
template <class C>
objptr_t<remoting::IStubRegistry2> RegistryOf(C* connection) {
  objptr_t<remoting::IStubRegistry2> registry;
  EXPECT_EQ(connection->QueryInterface(0, registry.receive()), sOk);
  return registry;
}

// Exports object as I on connection's registry.
template <class I, class C>
std::uint64_t ExportOn(C* connection, I* object) {
  std::uint64_t handle = 0;
  EXPECT_EQ(RegistryOf(connection)->RegisterStub(iid_of<I>, object, &handle), sOk);
  return handle;
}

// A proxy of the peer's handle on connection.
template <class I>
I* ImportOn(IORPCConnection* connection, std::uint64_t handle) {
  void* proxy = nullptr;
  EXPECT_EQ(RegistryOf(connection)->CreateProxy(handle, connection, iid_of<I>, &proxy), sOk);
  return static_cast<I*>(proxy);
}

}  // namespace oxa::remote_test
