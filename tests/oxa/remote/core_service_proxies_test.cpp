// The core services across an in-process link: the service locator's GetInterface as the
// reserved method 1001 (services come back as proxies, refusals and short replies), the
// scheduler's calls with receivers, GUID vectors, schedules and their descriptors, and
// the asynchronous operation controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_service_proxies.h"
#include "loopback_link.h"
#include "oxa/scheduler/schedule_kinds.h"
#include "shapes_interface.h"

namespace {

using namespace oxa;
using namespace oxa::remoting;
using namespace oxa::remote_test;
using oxa::scheduler::IScheduleReceiver;
using oxa::scheduler::IScheduler;
using oxa::scheduler::ScheduleDescriptor;
using oxa::scheduler::SecondsSchedule;
using shapes::IShapes;
using GuidVector = types::vector_t<guid_t>;

// A receiver of schedules that counts its calls, and its proxy and stub for the tests.
class Receiver : public oxa::test::Counted<IScheduleReceiver> {
 public:
  result_t ProcessSchedule(std::uint32_t scheduleId) override {
    processed.push_back(scheduleId);
    return sOk;
  }
  std::vector<std::uint32_t> processed;
};

class IScheduleReceiver_Proxy : public ProxyFor<IScheduleReceiver> {
 public:
  result_t ProcessSchedule(std::uint32_t id) override { return CallMethod<0, InScalar<std::uint32_t>>(id); }
};
class IScheduleReceiver_Stub : public StubBase<IScheduleReceiver> {
 public:
  using methods = MethodList<Method<&IScheduleReceiver::ProcessSchedule, InScalar<std::uint32_t>>>;
};
constexpr PSCreatorTable kReceiverTable = MakePSCreatorTable<IScheduleReceiver_Proxy, IScheduleReceiver_Stub>();

// Records what the scheduler is asked and answers from its fields.
class FakeScheduler : public oxa::test::Counted<IScheduler> {
 public:
  result_t AttachReceiver(const guid_t& id, IScheduleReceiver* r) override {
    calls.push_back("attach");
    lastId = id;
    receiver = objptr_t<IScheduleReceiver>(r);
    receiverGiven = r != nullptr;
    return sOk;
  }
  result_t DetachReceiver(const guid_t& id) override {
    calls.push_back("detach");
    lastId = id;
    return sFalse;
  }
  result_t GetReceivers(GuidVector* ids) override {
    calls.push_back("receivers:" + std::to_string(ids->size()));
    for (const guid_t& id : known) ids->push_back(id);
    return sOk;
  }
  result_t GetReceiver(const guid_t& id, IScheduleReceiver** out) override {
    calls.push_back("receiver");
    lastId = id;
    *out = receiver.get();
    if (*out) (*out)->AddRef();
    return receiver ? sOk : eNotFound;
  }
  result_t SetSchedule(const guid_t& id, std::uint32_t scheduleId, const anydescrptr_t& schedule) override {
    calls.push_back("set:" + std::to_string(scheduleId));
    lastId = id;
    kept.assign(schedule, nullptr);
    return sOk;
  }
  result_t RemoveSchedule(const guid_t&, std::uint32_t scheduleId) override {
    calls.push_back("remove:" + std::to_string(scheduleId));
    return sOk;
  }
  result_t GetSchedule(const guid_t&, std::uint32_t scheduleId, anydescrptr_t* schedule) override {
    calls.push_back("get:" + std::to_string(scheduleId));
    if (kept.empty()) return eNotFound;
    schedule->assign(kept, nullptr);
    return sOk;
  }
  result_t GetSchedules(const guid_t&, types::vector_t<ScheduleDescriptor>* schedules) override {
    calls.push_back("schedules:" + std::to_string(schedules->size()));
    ScheduleDescriptor d;
    d.scheduleId = 77;
    d.scheduleReceiverId[0] = 0xab;
    schedules->push_back(d);
    return sOk;
  }
  result_t StartScheduling() override {
    calls.push_back("start");
    return sOk;
  }
  result_t StopScheduling() override {
    calls.push_back("stop");
    return sOk;
  }
  result_t PumpScheduleEvents() override {
    calls.push_back("pump");
    return eTimeout;
  }

  std::vector<std::string> calls;
  guid_t lastId;
  objptr_t<IScheduleReceiver> receiver;
  bool receiverGiven = false;
  std::vector<guid_t> known;
  anydescrptr_t kept;
};

class FakeController : public oxa::test::Counted<IAsyncOperationController> {
 public:
  result_t Wait() override {
    calls.push_back("wait");
    return sOk;
  }
  result_t TimedWait(std::uint32_t ms) override {
    calls.push_back("timed:" + std::to_string(ms));
    return eTimeout;
  }
  result_t Cancel() override {
    calls.push_back("cancel");
    return eInvalidState;
  }
  std::vector<std::string> calls;
};

guid_t Guid(std::uint8_t first) {
  guid_t g;
  std::uint8_t bytes[16] = {first, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, first};
  std::memcpy(&g, bytes, sizeof bytes);
  return g;
}

class CoreServiceProxiesTest : public ::testing::Test {
 protected:
  CoreServiceProxiesTest()
      : client({&kServiceLocatorPSTable, &kSchedulerPSTable, &kAsyncOperationControllerPSTable, &kReceiverTable,
                &shapes::ps::kShapesTable}),
        server({&kServiceLocatorPSTable, &kSchedulerPSTable, &kAsyncOperationControllerPSTable, &kReceiverTable,
                &shapes::ps::kShapesTable}) {
    LinkEnd::Link(client, server);
    for (LinkEnd* end : {&client, &server}) {
      for (const SerObjDescriptor* d :
           {GetSerDescriptor<scheduler::ScheduleBase>(), GetSerDescriptor<SecondsSchedule>(),
            GetSerDescriptor<ScheduleDescriptor>(), GetSerDescriptor<scheduler::ScheduleConditions>()})
        end->process.Describe(d);
    }
    served.services.push_back({iid_of<IShapes>, static_cast<IShapes*>(&shapes)});
    served.services.push_back({iid_of<IScheduler>, &scheduler});
  }

  IServiceLocator* RemoteLocator() { return client.Import<IServiceLocator>(server.Export<IServiceLocator>(&served)); }

  // The served objects outlive the link ends, whose registries may still hold stubs.
  oxa::test::ServiceLocator served;
  shapes::Shapes shapes;
  FakeScheduler scheduler;
  FakeController controller;
  LinkEnd client;
  LinkEnd server;
};

TEST_F(CoreServiceProxiesTest, GetInterfaceAcrossGivesAProxyOfTheService) {
  objptr_t<IServiceLocator> locator = objptr_t<IServiceLocator>::adopt(RemoteLocator());
  ASSERT_TRUE(locator);
  objptr_t<IShapes> remote;
  ASSERT_EQ(locator->GetInterface(iid_of<IShapes>, 0, remote.receive()), sOk);
  ASSERT_TRUE(remote);
  EXPECT_NE(remote.get(), static_cast<IShapes*>(&shapes));
  EXPECT_EQ(remote->Ping(), sOk);
  EXPECT_EQ(shapes.pings, 1);

  // The same service again is the same proxy; releasing it gives both references back at once.
  objptr_t<IShapes> again;
  ASSERT_EQ(locator->GetInterface(iid_of<IShapes>, 0, again.receive()), sOk);
  EXPECT_EQ(again.get(), remote.get());
  const int releasesBefore = static_cast<int>(client.Releases().size());
  remote = nullptr;
  again = nullptr;
  const auto releases = client.Releases();
  ASSERT_EQ(static_cast<int>(releases.size()), releasesBefore + 1);
  EXPECT_EQ(releases.back().second, 2u);
  EXPECT_EQ(shapes.refs, 0);
}

TEST_F(CoreServiceProxiesTest, AServiceThePeerLacksGivesItsCodeAndNoProxy) {
  objptr_t<IServiceLocator> locator = objptr_t<IServiceLocator>::adopt(RemoteLocator());
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(locator->GetInterface(0x12345678u, 0, &out), eNoInterface);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(client.Releases().empty());
}

TEST_F(CoreServiceProxiesTest, LocatorProxyAnswersItsOwnQueriesAndSlotLocally) {
  objptr_t<IServiceLocator> locator = objptr_t<IServiceLocator>::adopt(RemoteLocator());
  const int sent = client.callsSent;
  for (iid_t iid : {iid_t(0), iid_of<IServiceLocator>}) {
    objptr_t<IObject> same;
    EXPECT_EQ(locator->QueryInterface(iid, same.receive()), sOk) << iid;
    EXPECT_EQ(same.get(), static_cast<IObject*>(locator.get()));
  }
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(locator->QueryInterface(iid_of<IShapes>, &other), eNoInterface);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(static_cast<IServiceLocator_Proxy*>(locator.get())->NotCarried(), eNotSupported);
  EXPECT_EQ(client.callsSent, sent);
}

// The proxy's reading of the exchange, over a connection the test scripts.
TEST_F(CoreServiceProxiesTest, ProxyGetInterfaceMapsFailedExchangesAndShortReplies) {
  struct Case {
    const char* name;
    result_t code;
    std::vector<std::uint8_t> answer;
    result_t expected;
  };
  const std::vector<std::uint8_t> found = {0, 0, 0, 0, 0x2a, 0, 0, 0, 0, 0, 0, 0};
  const Case cases[] = {
      {"closed connection", eConnectionClosing, {}, eConnectionClosing},
      {"time-out", eRemoteTimeout, {}, eRemoteTimeout},
      {"failure outside remoting", eOutOfMemory, {}, eRemoteCallFailed},
      {"eight-byte reply", sOk, {0, 0, 0, 0, 0x2a, 0, 0, 0}, eRemoteBadReply},
      {"negative status", sOk, {0x01, 0, 0, 0x80, 0x2a, 0, 0, 0, 0, 0, 0, 0}, eNoInterface},
      {"no proxy can be made", sOk, found, eRemoteBadReply},
  };
  for (const Case& c : cases) {
    ScriptedConnection connection;
    connection.registry = client.registry;
    connection.code = c.code;
    connection.answer = c.answer;
    void* raw = nullptr;
    ASSERT_EQ(client.registry->CreateProxy(5, &connection, iid_of<IServiceLocator>, &raw), sOk);
    objptr_t<IServiceLocator> locator = objptr_t<IServiceLocator>::adopt(static_cast<IServiceLocator*>(raw));
    client.process.locator.tracer.Clear();
    void* out = nullptr;
    // 0x0e57ffff has no proxy/stub factory in the client.
    EXPECT_EQ(locator->GetInterface(0x0e57ffffu, 3, &out), c.expected) << c.name;
    EXPECT_EQ(out, nullptr) << c.name;
    EXPECT_EQ(connection.lastMethod, kGetServiceMethod) << c.name;
    if (c.answer.size() == 8) {
      EXPECT_TRUE(client.process.locator.tracer.Has(
          ITracer::kWarning, "OXA remoting: GetInterface reply is too short. Received 8 bytes of 12expected."));
    }
    if (c.answer == found) {
      // The peer's new reference goes back at once.
      EXPECT_EQ(connection.releases, (ReleaseList{{0x2a, 1}})) << c.name;
      EXPECT_EQ(client.process.locator.tracer.Count("cannot create a proxy object for the requested interface. iid = " +
                                                    std::to_string(0x0e57ffffu) + ", handle = 42"),
                1);
    } else {
      EXPECT_TRUE(connection.releases.empty()) << c.name;
    }
    locator = nullptr;
  }
}

// The stub's answers to requests that reach it directly.
TEST_F(CoreServiceProxiesTest, StubRefusesMissingContextShortRequestsAndOtherMethods) {
  const std::uint64_t handle = server.Export<IServiceLocator>(&served);
  objptr_t<IObjectStub2> stub;
  ASSERT_EQ(server.registry->GetStub(handle, stub.receive_typed()), sOk);
  CallContext context(static_cast<IORPCConnection*>(&server));
  const std::uint8_t request[8] = {0x01, 0xa0, 0x57, 0x0e, 0, 0, 0, 0};  // IShapes
  types::byte_vector_t reply;

  for (std::uint32_t method : {std::uint32_t(kGetServiceMethod), std::uint32_t(kQueryInterfaceMethod)})
    EXPECT_EQ(stub->Invoke(method, request, 8, reply, nullptr), eInvalidArgument) << method;
  EXPECT_EQ(stub->Invoke(kGetServiceMethod, request, 7, reply, &context), eRemoteBadRequest);
  EXPECT_EQ(stub->Invoke(3, request, 8, reply, &context), eMethodNotFound);
  EXPECT_EQ(shapes.refs, 0);

  // A service that exists: status 0 and the new handle, exactly 12 bytes.
  EXPECT_EQ(stub->Invoke(kGetServiceMethod, request, 8, reply, &context), sOk);
  ASSERT_EQ(reply.size(), 12u);
  result_t status = -1;
  std::uint64_t exported = 0;
  ASSERT_TRUE(ReadStatusHandleReply(reply.data(), 12, &status, &exported));
  EXPECT_EQ(status, sOk);
  EXPECT_NE(exported, 0u);
  EXPECT_EQ(shapes.refs, 1);  // the registry's stub keeps the one reference
  EXPECT_EQ(server.registry->ReleaseStub(exported, 1), sOk);
  EXPECT_EQ(shapes.refs, 0);

  // A failing lookup travels as the reply's status with handle 0.
  const std::uint8_t unknown[8] = {0x99, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(stub->Invoke(kGetServiceMethod, unknown, 8, reply, &context), sOk);
  ASSERT_TRUE(ReadStatusHandleReply(reply.data(), static_cast<std::uint32_t>(reply.size()), &status, &exported));
  EXPECT_EQ(status, eNoInterface);
  EXPECT_EQ(exported, 0u);
}

TEST_F(CoreServiceProxiesTest, SchedulerCallsCarryGuidsReceiversAndSchedules) {
  objptr_t<IServiceLocator> locator = objptr_t<IServiceLocator>::adopt(RemoteLocator());
  objptr_t<IScheduler> remote;
  ASSERT_EQ(locator->GetInterface(iid_of<IScheduler>, 0, remote.receive()), sOk);
  ASSERT_TRUE(remote);

  // A receiver of the client reaches the scheduler as a proxy that calls back.
  Receiver receiver;
  EXPECT_EQ(remote->AttachReceiver(Guid(1), &receiver), sOk);
  EXPECT_EQ(scheduler.lastId, Guid(1));
  ASSERT_TRUE(scheduler.receiver);
  EXPECT_NE(scheduler.receiver.get(), static_cast<IScheduleReceiver*>(&receiver));
  EXPECT_EQ(scheduler.receiver->ProcessSchedule(5), sOk);
  EXPECT_EQ(receiver.processed, std::vector<std::uint32_t>{5});

  // GetReceiver hands back a proxy of the serving side's export.
  objptr_t<IScheduleReceiver> back;
  EXPECT_EQ(remote->GetReceiver(Guid(1), back.receive_typed()), sOk);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ProcessSchedule(6), sOk);
  EXPECT_EQ(receiver.processed, (std::vector<std::uint32_t>{5, 6}));
  back = nullptr;

  // A null receiver arrives as null.
  EXPECT_EQ(remote->AttachReceiver(Guid(2), nullptr), sOk);
  EXPECT_FALSE(scheduler.receiverGiven);
  EXPECT_EQ(remote->GetReceiver(Guid(2), back.receive_typed()), eNotFound);
  EXPECT_FALSE(back);

  EXPECT_EQ(remote->DetachReceiver(Guid(3)), sFalse);
  EXPECT_EQ(scheduler.lastId, Guid(3));

  // The in-out vector of GUIDs goes out with its contents and comes back with the new ones.
  scheduler.known = {Guid(7), Guid(8)};
  GuidVector ids;
  ids.push_back(Guid(6));
  EXPECT_EQ(remote->GetReceivers(&ids), sOk);
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[0], Guid(6));
  EXPECT_EQ(ids[1], Guid(7));
  EXPECT_EQ(ids[2], Guid(8));

  // A schedule of any kind travels with its type.
  SecondsSchedule seconds;
  seconds.periodInSeconds = 90;
  seconds.executionCount = 4;
  IAllocator* allocator = &client.process.locator.allocator;
  const anydescrptr_t schedule(GetSerDescriptor<SecondsSchedule>()->helper->Create(&seconds, allocator),
                               GetSerDescriptor<SecondsSchedule>(), allocator);
  EXPECT_EQ(remote->SetSchedule(Guid(1), 12, schedule), sOk);
  ASSERT_FALSE(scheduler.kept.empty());
  EXPECT_EQ(scheduler.kept.descriptor(), GetSerDescriptor<SecondsSchedule>());
  EXPECT_EQ(static_cast<const SecondsSchedule*>(scheduler.kept.object())->periodInSeconds, 90u);

  anydescrptr_t copy;
  EXPECT_EQ(remote->GetSchedule(Guid(1), 12, &copy), sOk);
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(copy.descriptor(), GetSerDescriptor<SecondsSchedule>());
  EXPECT_EQ(static_cast<const SecondsSchedule*>(copy.object())->executionCount, 4u);

  types::vector_t<ScheduleDescriptor> descriptors;
  EXPECT_EQ(remote->GetSchedules(Guid(1), &descriptors), sOk);
  ASSERT_EQ(descriptors.size(), 1u);
  EXPECT_EQ(descriptors[0].scheduleId, 77);
  EXPECT_EQ(descriptors[0].scheduleReceiverId[0], 0xab);

  EXPECT_EQ(remote->RemoveSchedule(Guid(1), 12), sOk);
  EXPECT_EQ(remote->StartScheduling(), sOk);
  EXPECT_EQ(remote->StopScheduling(), sOk);
  EXPECT_EQ(remote->PumpScheduleEvents(), eTimeout);
  EXPECT_EQ(scheduler.calls,
            (std::vector<std::string>{"attach", "receiver", "attach", "receiver", "detach", "receivers:1", "set:12",
                                      "get:12", "schedules:0", "remove:12", "start", "stop", "pump"}));
  // What the fake keeps came from the serving process's allocator, which goes first.
  scheduler.receiver = nullptr;
  scheduler.kept.destroy();
}

// A vector of GUIDs travels as its count and each GUID as a 16-byte string.
TEST(GuidVectorArgument, TravelsElementByElement) {
  RemotingProcess process;
  GuidVector ids;
  ids.push_back(Guid(1));
  ids.push_back(Guid(2));
  result_t result = 0;
  ArgumentsAbstraction<InOutScalar<GuidVector>>::Instance proxy(&result, ids);
  const Bytes written = process.Write(proxy.OutgoingData(), proxy.OutgoingDescriptor());
  Bytes expected = {0x01, 0x00, 0x00, 0x00, 0x00, 0x02};
  for (std::uint8_t first : {1, 2}) {
    const guid_t g = Guid(first);
    expected.push_back(0x10);
    expected.insert(expected.end(), g.data, g.data + 16);
  }
  EXPECT_EQ(written, expected);

  // The serving side reads them back in order; a message that lacks an element the count
  // announces does not reach the tuple's end mark.
  for (std::size_t cut : {std::size_t(0), std::size_t(17)}) {
    Bytes bytes = written;
    bytes.resize(bytes.size() - cut);
    CallAbstraction<IScheduler, &IScheduler::GetReceivers, InOutScalar<GuidVector>>::Instance call;
    ArgumentDescriptor::ArmEndMark(call.IncomingDescriptor(), call.IncomingData());
    const result_t read = process.Read(bytes, call.IncomingData(), call.IncomingDescriptor());
    const bool whole = read >= 0 && ArgumentDescriptor::EndMarkReached(call.IncomingDescriptor(), call.IncomingData());
    EXPECT_EQ(whole, cut == 0) << cut;
    if (!whole) continue;
    FakeScheduler served;
    ASSERT_EQ(call.Invoke(static_cast<IScheduler*>(&served)), sOk);
    EXPECT_EQ(served.calls, std::vector<std::string>{"receivers:2"});
  }
}

TEST_F(CoreServiceProxiesTest, ControllerCallsAndUnlistedMethodNumbers) {
  objptr_t<IAsyncOperationController> remote = client.ImportFrom<IAsyncOperationController>(server, &controller);
  ASSERT_TRUE(remote);
  EXPECT_EQ(remote->Wait(), sOk);
  EXPECT_EQ(remote->TimedWait(250), eTimeout);
  EXPECT_EQ(remote->Cancel(), eInvalidState);
  EXPECT_EQ(controller.calls, (std::vector<std::string>{"wait", "timed:250", "cancel"}));

  // Numbers past each table go to the special-method path, which refuses them.
  struct Case {
    std::uint64_t handle;
    std::uint32_t method;
  };
  const Case cases[] = {{server.Export<IAsyncOperationController>(&controller), 3},
                        {server.Export<IScheduler>(&scheduler), 11}};
  CallContext context(static_cast<IORPCConnection*>(&server));
  for (const Case& c : cases) {
    objptr_t<IObjectStub2> stub;
    ASSERT_EQ(server.registry->GetStub(c.handle, stub.receive_typed()), sOk);
    types::byte_vector_t reply;
    EXPECT_EQ(stub->Invoke(c.method, nullptr, 0, reply, &context), eMethodNotFound) << c.method;
  }
}

}  // namespace
