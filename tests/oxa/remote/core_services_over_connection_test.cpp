// The core services through two remoting connections joined by transports that hand each
// request to the peer's send-receive stub: the peer's service locator obtained from the
// connection is the locator proxy, and the services it finds are proxies that carry
// their calls.
#include <gtest/gtest.h>

#include <utility>

#include "connection.h"
#include "connection_test_support.h"
#include "core_service_proxies.h"
#include "loopback_link.h"
#include "oxa/isync_connection.h"
#include "oxa/rtl/module_counter.h"

namespace oxa::remote_test {
namespace {

using shapes::IShapes;

// Hands every request to the receiver the peer's connection started its transport with.
class JoinedTransport : public oxa::test::Counted<ISyncConnection> {
 public:
  ~JoinedTransport() {
    if (receiver) receiver->Release();
  }
  result_t Start(ISendReceiveStub2* stub) override {
    stub->AddRef();
    receiver = stub;
    return sOk;
  }
  result_t SendSync(const std::uint8_t* bytes, std::uint32_t count, types::byte_vector_t& reply) override {
    if (!peer || !peer->receiver) return eConnectionClosing;
    reply.clear();
    const result_t r = peer->receiver->ProcessRequest(nullptr, bytes, count, reply);
    if (r < 0) reply.clear();
    return LinkEnd::Transported(r);
  }
  result_t Close() override {
    if (ISendReceiveStub2* stub = std::exchange(receiver, nullptr)) stub->Release();
    return sOk;
  }
  JoinedTransport* peer = nullptr;
  ISendReceiveStub2* receiver = nullptr;
};

class Scheduler : public oxa::test::Counted<scheduler::IScheduler> {
 public:
  result_t AttachReceiver(const guid_t&, scheduler::IScheduleReceiver*) override { return eNotImplemented; }
  result_t DetachReceiver(const guid_t&) override { return eNotImplemented; }
  result_t GetReceivers(types::vector_t<guid_t>* ids) override {
    ids->push_back(guid_t{});
    return sOk;
  }
  result_t GetReceiver(const guid_t&, scheduler::IScheduleReceiver**) override { return eNotImplemented; }
  result_t SetSchedule(const guid_t&, std::uint32_t, const anydescrptr_t&) override { return eNotImplemented; }
  result_t RemoveSchedule(const guid_t&, std::uint32_t) override { return eNotImplemented; }
  result_t GetSchedule(const guid_t&, std::uint32_t, anydescrptr_t*) override { return eNotImplemented; }
  result_t GetSchedules(const guid_t&, types::vector_t<scheduler::ScheduleDescriptor>*) override {
    return eNotImplemented;
  }
  result_t StartScheduling() override {
    ++starts;
    return sOk;
  }
  result_t StopScheduling() override { return eNotImplemented; }
  result_t PumpScheduleEvents() override { return eNotImplemented; }
  int starts = 0;
};

// One side: a process whose proxy/stub factories know the core services and IShapes, and
// a started connection over its transport.
struct Side {
  Side() {
    Object<PSFactoryRegistry, LocatorObjectFactory>* made = nullptr;
    EXPECT_EQ((Object<PSFactoryRegistry, LocatorObjectFactory>::Create(&process.locator, &made)), sOk);
    factories = objptr_t<IPSFactoryRegistry>::adopt(made);
    process.locator.services.push_back({iid_of<IPSFactoryRegistry>, factories.get()});
    for (const remoting::PSCreatorTable* table :
         {&remoting::kServiceLocatorPSTable, &remoting::kSchedulerPSTable, &shapes::ps::kShapesTable}) {
      objptr_t<IPSFactory> factory;
      remoting::CreatePSFactory(&process.locator, *table, factory.receive_typed());
      factories->RegisterFactory(table->iid, factory.get());
    }
    EXPECT_EQ(CreateConnectionPair(&process.locator, &connection), sOk);
  }
  ~Side() {
    if (connection) connection->Release();
  }
  void Open() {
    ASSERT_EQ(connection->Attach(&transport, &lifetime), sOk);
    ASSERT_EQ(connection->Start(), sOk);
  }

  RemotingProcess process;
  objptr_t<IPSFactoryRegistry> factories;
  JoinedTransport transport;
  RecordingLifetime lifetime;
  HeapConnectionObject* connection = nullptr;
};

TEST(CoreServicesOverConnection, ThePeersLocatorFindsServicesThatCarryTheirCalls) {
  const std::int32_t baseline = oxa::detail::ModuleObjectCount();
  oxa::test::ServiceLocator served;
  shapes::Shapes shapes;
  Scheduler scheduler;
  served.services.push_back({iid_of<IShapes>, static_cast<IShapes*>(&shapes)});
  served.services.push_back({iid_of<scheduler::IScheduler>, &scheduler});
  {
    Side client;
    Side server;
    client.transport.peer = &server.transport;
    server.transport.peer = &client.transport;
    client.Open();
    server.Open();
    ASSERT_EQ(server.connection->SetAccessibleServiceLocator(&served), sOk);

    IServiceLocator* remote = nullptr;
    ASSERT_EQ(static_cast<IORPCConnection*>(client.connection)->GetRemoteServiceLocator(&remote), sOk);
    ASSERT_NE(remote, nullptr);
    objptr_t<IServiceLocator> locator = objptr_t<IServiceLocator>::adopt(remote);

    objptr_t<scheduler::IScheduler> remoteScheduler;
    ASSERT_EQ(locator->GetInterface(iid_of<scheduler::IScheduler>, 0, remoteScheduler.receive()), sOk);
    ASSERT_TRUE(remoteScheduler);
    EXPECT_EQ(remoteScheduler->StartScheduling(), sOk);
    EXPECT_EQ(scheduler.starts, 1);
    types::vector_t<guid_t> ids;
    EXPECT_EQ(remoteScheduler->GetReceivers(&ids), sOk);
    EXPECT_EQ(ids.size(), 1u);

    objptr_t<IShapes> remoteShapes;
    ASSERT_EQ(locator->GetInterface(iid_of<IShapes>, 0, remoteShapes.receive()), sOk);
    EXPECT_EQ(remoteShapes->Ping(), sOk);
    EXPECT_EQ(shapes.pings, 1);

    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(locator->GetInterface(0x12345678u, 0, &none), eNoInterface);
    EXPECT_EQ(none, nullptr);

    remoteScheduler = nullptr;
    remoteShapes = nullptr;
    EXPECT_EQ(scheduler.refs, 0);
    EXPECT_EQ(shapes.refs, 0);
    locator = nullptr;
    ASSERT_EQ(server.connection->SetAccessibleServiceLocator(nullptr), sOk);
    EXPECT_EQ(served.refs, 0);
    client.connection->Close();
    server.connection->Close();
  }
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), baseline);
}

}  // namespace
}  // namespace oxa::remote_test
