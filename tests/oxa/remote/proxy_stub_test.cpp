// Proxies calling real objects through their stubs across an in-process link: method
// calls, remote QueryInterface, object references exported and shared, final releases,
// and the refusals of the proxy's and the stub's call paths.
#include <gtest/gtest.h>

#include <functional>

#include "loopback_link.h"
#include "oxa/rtl/module_counter.h"
#include "shapes_interface.h"

namespace {

using namespace oxa;
using namespace oxa::remoting;
using namespace oxa::remote_test;
using shapes::IArea;
using shapes::IShapes;
using shapes::Point;
using shapes::Wide;

class ProxyStubTest : public ::testing::Test {
 protected:
  ProxyStubTest() : client({&shapes::ps::kShapesTable, &shapes::ps::kAreaTable}),
                    server({&shapes::ps::kShapesTable, &shapes::ps::kAreaTable}) {
    LinkEnd::Link(client, server);
    for (LinkEnd* end : {&client, &server}) end->process.Describe(GetSerDescriptor<Point>());
  }

  // A proxy in the client of the server's served object.
  IShapes* Connect() { return client.Import<IShapes>(server.Export<IShapes>(&served)); }

  // A proxy in the client of handle 9 over a connection whose exchanges the test scripts.
  IShapes* ScriptedProxy(ScriptedConnection& connection) {
    connection.registry = client.registry;
    void* raw = nullptr;
    EXPECT_EQ(client.registry->CreateProxy(9, &connection, iid_of<IShapes>, &raw), sOk);
    return static_cast<IShapes*>(raw);
  }

  // The served object outlives both ends: a stub the test leaves exported gives its
  // reference back when the server end shuts its registry down.
  shapes::Shapes served;
  LinkEnd client;
  LinkEnd server;
};

TEST_F(ProxyStubTest, ProxyCallsTheServedObjectAndGivesItBackOnRelease) {
  const std::int32_t modulesBefore = oxa::detail::ModuleObjectCount();
  const int clientBlocks = client.process.locator.allocator.live;
  const int serverBlocks = server.process.locator.allocator.live;
  const std::uint64_t handle = server.Export<IShapes>(&served);
  EXPECT_GE(handle, 3u);  // a connection's generator starts at 2
  EXPECT_EQ(served.refs, 1);  // the stub's reference

  IShapes* proxy = client.Import<IShapes>(handle);
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), modulesBefore + 1);  // proxies count, stubs do not

  EXPECT_EQ(proxy->Ping(), sOk);
  Point point{2, 5, Wide("p")};
  EXPECT_EQ(proxy->Scale(10, point), sOk);
  EXPECT_EQ(point.x, 20);
  EXPECT_EQ(point.y, 50);
  EXPECT_EQ(shapes::Narrow(point.label), "p!");
  string16_t text;
  EXPECT_EQ(proxy->Describe("x", false, &text), sOk);
  EXPECT_EQ(shapes::Narrow(text), "quiet");
  EXPECT_EQ(served.pings, 1);

  // A failing method still sends its outputs; the caller gets the method's code.
  served.result = eAccessDenied;
  Point again{1, 1, Wide("")};
  EXPECT_EQ(proxy->Scale(3, again), eAccessDenied);
  EXPECT_EQ(again.x, 3);
  served.result = sOk;

  // The final release gives the peer's reference back in one release request.
  EXPECT_EQ(proxy->Release(), 0u);
  EXPECT_EQ(client.Releases(), (std::vector<std::pair<std::uint64_t, std::uint32_t>>{{handle, 1}}));
  EXPECT_EQ(served.refs, 0);
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), modulesBefore);
  // Proxy, stub, request and reply buffers all went back to their allocators.
  EXPECT_EQ(client.process.locator.allocator.live, clientBlocks);
  EXPECT_EQ(server.process.locator.allocator.live, serverBlocks);
}

TEST_F(ProxyStubTest, QueryInterfaceGoesToThePeer) {
  IShapes* proxy = Connect();
  const int callsBefore = client.callsSent;

  // The proxy's own id is asked of the peer too, and the facet handle is the same
  // registration, so the same proxy comes back.
  void* same = nullptr;
  EXPECT_EQ(proxy->QueryInterface(iid_of<IShapes>, &same), sOk);
  EXPECT_EQ(same, proxy);
  EXPECT_EQ(client.callsSent, callsBefore + 1);

  // Another interface of the served object: a new export and a proxy of that interface.
  void* area = nullptr;
  ASSERT_EQ(proxy->QueryInterface(iid_of<IArea>, &area), sOk);
  std::int32_t value = 0;
  EXPECT_EQ(static_cast<IArea*>(area)->Area(&value), sOk);
  EXPECT_EQ(value, 42);

  // Refused by the served object: the stub fails the request and the caller sees a call
  // that could not be carried out.
  served.answerArea = false;
  void* refused = &value;
  EXPECT_EQ(proxy->QueryInterface(0x12345678u, &refused), eRemoteCallFailed);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(client.process.locator.tracer.Count("QueryInterface failed") +
                client.process.locator.tracer.Count("Cannot send a request to remote party"),
            1);

  static_cast<IArea*>(area)->Release();
  static_cast<IShapes*>(same)->Release();
  proxy->Release();
  // The two registrations of the object went back: the IShapes one with both of its
  // references in one request.
  const auto releases = client.Releases();
  ASSERT_EQ(releases.size(), 2u);
  EXPECT_EQ(releases[1].second, 2u);
  EXPECT_EQ(served.refs, 0);
}

TEST_F(ProxyStubTest, ObjectReferencesAreExportedAndShared) {
  IShapes* proxy = Connect();
  const std::uint64_t servedHandle = client.Releases().empty() ? 0 : 0;
  (void)servedHandle;

  // The client hands its own object to the server, which calls it back during the call;
  // the server answers with the served object itself, which the client already holds a
  // proxy of: the same proxy comes back.
  shapes::Shapes mine;
  served.pingReceived = true;
  served.pairResult = &served;
  IShapes* out = nullptr;
  EXPECT_EQ(proxy->Pair(&mine, &out), sOk);
  EXPECT_EQ(mine.pings, 1);
  EXPECT_EQ(out, proxy);
  ASSERT_NE(served.received, nullptr);
  EXPECT_NE(served.received, static_cast<IShapes*>(&mine));  // a proxy of the client's export
  EXPECT_EQ(mine.refs, 1);  // the client's stub

  // The server drops its proxy of the client's object: one release request to the client.
  served.received->Release();
  served.received = nullptr;
  EXPECT_EQ(server.Releases().size(), 1u);
  EXPECT_EQ(mine.refs, 0);

  // The client holds two references of the server's export through one proxy; they go
  // back together when the proxy dies.
  out->Release();
  EXPECT_TRUE(client.Releases().empty());
  proxy->Release();
  const auto releases = client.Releases();
  ASSERT_EQ(releases.size(), 1u);
  EXPECT_EQ(releases[0].second, 2u);
  EXPECT_EQ(served.refs, 0);
}

TEST_F(ProxyStubTest, NullObjectsTravelAsHandleZero) {
  IShapes* proxy = Connect();
  IShapes* out = proxy;
  served.pairResult = nullptr;
  EXPECT_EQ(proxy->Pair(nullptr, &out), sOk);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(served.received, nullptr);
  proxy->Release();
}

TEST_F(ProxyStubTest, UnknownStructureInTheServingProcessFailsTheRequest) {
  // Only the client describes Secret: its request cannot be read by the server, whose
  // method must not run.
  client.process.Describe(GetSerDescriptor<shapes::Secret>());
  IShapes* proxy = Connect();
  shapes::Secret secret{5};
  EXPECT_EQ(proxy->Hide(secret), eRemoteCallFailed);
  EXPECT_EQ(served.hides, 0);
  EXPECT_EQ(secret.value, 5);
  EXPECT_EQ(server.process.locator.tracer.Count("Failed to deserialize input arguments, errCode = -2147483530"), 1);

  // Unknown on the calling side: the request cannot be written and nothing is sent.
  LinkEnd other({&shapes::ps::kShapesTable});
  LinkEnd::Link(other, server);
  IShapes* second = other.Import<IShapes>(server.Export<IShapes>(&served));
  const int sent = other.callsSent;
  EXPECT_EQ(second->Hide(secret), eRemoteCallFailed);
  EXPECT_EQ(other.callsSent, sent);
  EXPECT_EQ(other.process.locator.tracer.Count("Serialization of input arguments failed"), 1);
  second->Release();
  proxy->Release();
}

TEST_F(ProxyStubTest, StubRefusesWhatItCannotServe) {
  const std::uint64_t handle = server.Export<IShapes>(&served);
  objptr_t<IObjectStub2> stub;
  ASSERT_EQ(server.registry->GetStub(handle, stub.receive_typed()), sOk);
  CallContext context(static_cast<IORPCConnection*>(&server));
  const std::uint8_t ping[] = {0x01, 0x00, 0x00, 0x00, 0x00};
  const std::uint8_t three[] = {0x01, 0x02, 0x03};
  const std::uint8_t scaleWithoutPoint[] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x03};

  struct Case {
    const char* name;
    std::uint32_t method;
    const std::uint8_t* data;
    std::uint32_t size;
    bool withContext;
    result_t expected;
    std::vector<std::uint8_t> reply;  // expected reply, when checked
  };
  const std::vector<Case> cases = {
      {"listed method", 0, ping, sizeof ping, true, sOk, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {"upper half of the method word ignored", 0x00050000u, ping, sizeof ping, true, sOk, {}},
      {"beyond the list, not 1000", 999, ping, sizeof ping, true, eMethodNotFound, {}},
      {"QueryInterface with 3 bytes", 1000, three, sizeof three, true, eRemoteCallFailed,
       {0x24, 0x02, 0x02, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"ordinary method without context", 0, ping, sizeof ping, false, eRemoteCallFailed, {}},
      {"QueryInterface without context", 1000, ping, 4, false, eInvalidArgument, {}},
      {"request without its tuple id", 0, ping, 4, true, eRemoteCallFailed, {}},
      {"request that ends before its last field", 1, scaleWithoutPoint, sizeof scaleWithoutPoint, true,
       eRemoteCallFailed, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    types::byte_vector_t reply;
    EXPECT_EQ(stub->Invoke(c.method, c.data, c.size, reply, c.withContext ? &context : nullptr), c.expected);
    if (!c.reply.empty()) {
      EXPECT_EQ(std::vector<std::uint8_t>(reply.begin(), reply.end()), c.reply);
    }
  }
  EXPECT_EQ(server.process.locator.tracer.Count("Unknown method id. methodId = 999, interface = 240623617"), 1);
  EXPECT_EQ(server.process.locator.tracer.Count("invalid size of request data = 3"), 1);

  void* self = nullptr;
  EXPECT_EQ(stub->QueryInterface(iid_of<IObjectStub2>, &self), sOk);
  EXPECT_EQ(self, stub.get());
  stub->Release();
  EXPECT_EQ(stub->QueryInterface(iid_of<IShapes>, &self), eNoInterface);
  EXPECT_EQ(self, nullptr);
  EXPECT_EQ(stub->OnShutdown(), sOk);
}

// A served object whose method throws.
class Thrower : public shapes::Shapes {
 public:
  result_t Ping() override { throw std::runtime_error("boom"); }
};

TEST_F(ProxyStubTest, ThrowingMethodFailsTheCall) {
  Thrower thrower;
  IShapes* proxy = client.Import<IShapes>(server.Export<IShapes>(&thrower));
  EXPECT_EQ(proxy->Ping(), eRemoteCallFailed);
  EXPECT_EQ(server.process.locator.tracer.Count("Invoked method has thrown an exception. methodId = 0"), 1);
  proxy->Release();
  EXPECT_EQ(thrower.refs, 0);
}

TEST_F(ProxyStubTest, ProxyMapsFailedExchangesAndUnusableReplies) {
  ScriptedConnection connection;
  IShapes* proxy = ScriptedProxy(connection);
  auto& tracer = client.process.locator.tracer;

  struct Case {
    const char* name;
    result_t code;
    std::vector<std::uint8_t> answer;
    result_t expected;
    const char* trace;
  };
  const std::vector<Case> cases = {
      {"remoting failure passes", eRemoteTimeout, {}, eRemoteTimeout,
       "SyncMethodProxy: SendReceive failed, errCode = -2147352031. methodId = 0, interface = 240623617, handle = 9"},
      {"other failure becomes a failed call", eOutOfMemory, {}, eRemoteCallFailed, "SendReceive failed"},
      {"empty reply", sOk, {}, eRemoteBadReply,
       "OXA remoting, SyncMethodProxy: Illegal reply size = 0. methodId = 0, interface = 240623617, handle = 9"},
      {"reply without the result", sOk, {0x01, 0x00, 0x00, 0x00, 0x00}, eRemoteBadReply,
       "Failed to deserialize output arguments"},
      {"reply of another tuple", sOk, {0x01, 0x00, 0x00, 0x00, 0x07, 0x00}, eRemoteBadReply,
       "Failed to deserialize output arguments"},
      {"the method's own code", sOk, {0x01, 0x00, 0x00, 0x00, 0x00, 0x88, 0x80, 0x80, 0x80, 0x4c}, eNotFound, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tracer.Clear();
    connection.code = c.code;
    connection.answer = c.answer;
    EXPECT_EQ(proxy->Ping(), c.expected);
    if (c.trace) {
      EXPECT_EQ(tracer.Count(c.trace), 1);
    } else {
      EXPECT_TRUE(tracer.Lines().empty());
    }
  }
  proxy->Release();
}

TEST_F(ProxyStubTest, ProxyQueryInterfaceReadsTheStatusReply) {
  ScriptedConnection connection;
  IShapes* proxy = ScriptedProxy(connection);
  auto& tracer = client.process.locator.tracer;

  struct Case {
    const char* name;
    result_t code;
    std::vector<std::uint8_t> answer;
    result_t expected;
    int traces;
  };
  const std::vector<Case> cases = {
      {"11 bytes", sOk, std::vector<std::uint8_t>(11, 0), eRemoteBadReply, 1},
      {"not found on the remote side, silently", sOk, {0x4c, 0x00, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}, eNotFound, 0},
      {"other remote failure", sOk, {0x45, 0x00, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}, eAccessDenied, 1},
      {"exchange failed", eConnectionClosing, {}, eConnectionClosing, 1},
      {"facet handle 9 is this proxy", sOk, {0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}, sOk, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tracer.Clear();
    connection.code = c.code;
    connection.answer = c.answer;
    void* out = nullptr;
    EXPECT_EQ(proxy->QueryInterface(iid_of<IArea>, &out), c.expected);
    EXPECT_EQ(connection.lastMethod, kQueryInterfaceMethod);
    EXPECT_EQ(static_cast<int>(tracer.Lines().size()), c.traces);
    if (c.expected == sOk) {
      EXPECT_EQ(out, proxy);
      static_cast<IShapes*>(out)->Release();
    } else {
      EXPECT_EQ(out, nullptr);
    }
  }
  EXPECT_EQ(tracer.Count("QueryInterface reply is too short"), 0);  // cleared since
  proxy->Release();
}

TEST_F(ProxyStubTest, FactoryChecksItsArguments) {
  objptr_t<IPSFactory> factory;
  ASSERT_EQ(CreatePSFactory(&client.process.locator, shapes::ps::kShapesTable, factory.receive_typed()), sOk);
  void* out = &out;
  EXPECT_EQ(factory->CreateProxyObject(iid_of<IArea>, &client, 9, 0, &out), eNoInterface);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(factory->CreateProxyObject(iid_of<IShapes>, nullptr, 9, 0, &out), eInvalidArgument);
  EXPECT_EQ(factory->CreateProxyObject(iid_of<IShapes>, &client, 9, 0, nullptr), eInvalidArgument);
  IObjectStub2* stub = nullptr;
  EXPECT_EQ(factory->CreateStubObject(iid_of<IArea>, static_cast<IArea*>(&served), &stub), eNoInterface);
  EXPECT_EQ(factory->CreateStubObject(iid_of<IShapes>, nullptr, &stub), eInvalidArgument);

  // The handle's two halves make the proxy's handle. Not made by the registry, the proxy
  // still asks it at its final release, and the peer gets one reference of that handle back.
  ASSERT_EQ(factory->CreateProxyObject(iid_of<IShapes>, &client, 7, 1, &out), sOk);
  static_cast<IShapes*>(out)->Release();
  EXPECT_EQ(client.Releases().back(), (std::pair<std::uint64_t, std::uint32_t>{0x0000000100000007ull, 1}));

  // A factory over the default table makes nothing.
  objptr_t<IPSFactory> empty;
  ASSERT_EQ(CreatePSFactory(&client.process.locator, kDefaultPSCreatorTable, empty.receive_typed()), sOk);
  EXPECT_EQ(empty->CreateProxyObject(0, &client, 9, 0, &out), eNotImplemented);
  EXPECT_EQ(empty->CreateStubObject(0, static_cast<IShapes*>(&served), &stub), eNotImplemented);

  // Without a binary serializer in the locator no proxy or stub is made.
  oxa::test::ServiceLocator bare;
  objptr_t<IPSFactory> unserved;
  ASSERT_EQ(CreatePSFactory(&bare, shapes::ps::kShapesTable, unserved.receive_typed()), sOk);
  EXPECT_EQ(unserved->CreateProxyObject(iid_of<IShapes>, &client, 9, 0, &out), eNoInterface);

  // Without a tracer the factory is not made; the failure is traced where possible.
  bare.serveTracer = false;
  EXPECT_EQ(CreatePSFactory(&bare, shapes::ps::kShapesTable, unserved.receive_typed()), eNoInterface);
}

TEST_F(ProxyStubTest, ProxyCreationFailsWithoutMemory) {
  client.process.locator.allocator.failAllocate = true;
  void* out = nullptr;
  EXPECT_EQ(client.registry->CreateProxy(11, &client, iid_of<IShapes>, &out), eOutOfMemory);
  client.process.locator.allocator.failAllocate = false;
  // No entry was left behind: the next arrival asks the factory again.
  EXPECT_EQ(client.registry->CreateProxy(11, &client, iid_of<IShapes>, &out), sOk);
  static_cast<IShapes*>(out)->Release();
}

}  // namespace
