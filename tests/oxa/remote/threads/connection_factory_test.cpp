// Remoting connections over real sockets of the multi-threaded transport provider: the
// client's connection made by the connection factory from a Unix-domain or TCP endpoint
// record, the server's assembled on the accepted pipe. The peer's service locator and the
// objects behind it are called through proxies, asynchronous requests complete once,
// calls time out, and a close on one side disconnects the other.
#include "connection_factory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "../connection_test_support.h"
#include "connection.h"
#include "oxa/remoting/connection_endpoints.h"
#include "oxa/rtl/module_counter.h"
#include "remote_thread_fixture.h"
#include "support/temp_folder.h"
#include "transport_test_support.h"

namespace oxa::remote_test {
namespace {

using remoting::ConnectionFactoryObject;
using remoting::TcpConnectionEndpoint;
using remoting::UdsConnectionEndpoint;
using shapes::IShapes;
using transport::DescribedRef;
using transport::MakeEndpointRef;

// A served Ping that waits until the test lets it go.
class HeldShapes : public shapes::Shapes {
 public:
  result_t Ping() override {
    entered.store(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!release.load() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return sOk;
  }
  std::atomic<bool> entered{false};
  std::atomic<bool> release{false};
};

// Records the completion of an asynchronous call.
class CompletionRecorder : public oxa::test::Counted<remoting::IAsyncResultHandler> {
 public:
  result_t OnSending(std::uint32_t, std::uint32_t, std::uint16_t, const std::uint8_t*, const std::uint8_t*,
                     remoting::IAsyncRemoteResult*) override {
    ++sendings;
    return sOk;
  }
  result_t OnCompleted(std::uint32_t, std::uint32_t, std::uint16_t, result_t code, const std::uint8_t*,
                       const std::uint8_t*, const remoting::AsyncCallRecord*) override {
    completedCode.store(code);
    ++completions;
    return sOk;
  }
  std::atomic<int> sendings{0};
  std::atomic<int> completions{0};
  std::atomic<result_t> completedCode{sOk};
};

class ConnectionFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    baseline = oxa::detail::ModuleObjectCount();
    for (ConnectionProcess* side : {&clientSide, &serverSide})
      side->process.locator.services.push_back({iid_of<IThreadPoolFactory>, threads.locator.manager});
    provider = transport::testing::MakeMultiThreaded(clientSide.Locator());
    ASSERT_TRUE(provider);
    clientSide.process.locator.services.push_back({iid_of<transport::ITransportProviderFacade>, provider.get()});
    ASSERT_EQ(CreateObject(clientSide.Locator(), factory), sOk);
    path = folder.File("agent.sock");
  }
  void TearDown() override {
    for (IORPCConnection* connection : {client.get(), server.get()})
      if (connection) connection->Close();
    client = nullptr;
    server = nullptr;
    if (listener) listener->SetAcceptor(nullptr);
    listener = nullptr;
    acceptor.Clear();
    factory = nullptr;
    objptr_t<IShutdown> shutdown;
    ASSERT_EQ(provider->QueryInterface(iid_of<IShutdown>, shutdown.receive()), sOk);
    shutdown->Shutdown();
    shutdown = nullptr;
    clientSide.process.locator.services.pop_back();
    provider = nullptr;
    EXPECT_TRUE(remoting::testing::WaitUntil([&] { return oxa::detail::ModuleObjectCount() == baseline; }));
    EXPECT_EQ(lifetime.refs.load(), 0);
  }

  void Listen(const DescribedRef& endpoint) {
    ASSERT_EQ(provider->CreateListener(endpoint, 5, listener.receive_typed()), sOk);
    ASSERT_EQ(listener->SetAcceptor(&acceptor), sOk);
  }
  // The server's connection on the accepted pipe, its requests on threads threads.
  void Accept(std::uint32_t threads, std::uint32_t callTimeoutMs = 0) {
    objptr_t<remoting::ITransportOutPipe> pipe = acceptor.WaitForPipe();
    ASSERT_TRUE(pipe);
    ASSERT_EQ(remoting::AssembleConnection(serverSide.Locator(), &lifetime, pipe.get(), nullptr, threads,
                                           remoting::kConnectionRequestQueueLength, callTimeoutMs, false,
                                           server.receive_typed()),
              sOk);
    acceptor.Clear();
  }
  void ConnectUds(std::uint32_t threads, std::uint32_t callTimeoutMs) {
    const std::string socketPath = path;
    transport::UnixPathEndpoint at{socketPath.data(), socketPath.data() + socketPath.size()};
    Listen(MakeEndpointRef(at));
    UdsConnectionEndpoint endpoint;
    endpoint.connectTimeout = 5000;
    endpoint.maxProcessorThreads = threads;
    endpoint.callTimeout = callTimeoutMs;
    endpoint.path = string8_t(path.data(), path.size());
    ASSERT_EQ(factory->CreateConnection(DescribedRef{&endpoint, UdsConnectionEndpoint::kTypeId, nullptr},
                                        client.receive_typed()),
              sOk);
    Accept(threads);
  }

  // The proxy of the shapes object behind the peer's service locator.
  objptr_t<IShapes> PeersShapes() {
    objptr_t<IServiceLocator> remote;
    EXPECT_EQ(client->GetRemoteServiceLocator(remote.receive_typed()), sOk);
    objptr_t<IShapes> shapes;
    if (remote) EXPECT_EQ(remote->GetInterface(iid_of<IShapes>, 0, shapes.receive()), sOk);
    return shapes;
  }
  void MakeAccessible(IServiceLocator* locator) {
    objptr_t<IRemoteAccessControl> access;
    ASSERT_EQ(server->QueryInterface(iid_of<IRemoteAccessControl>, access.receive()), sOk);
    ASSERT_EQ(access->SetAccessibleServiceLocator(locator), sOk);
  }

  std::int32_t baseline = 0;
  remoting::testing::ThreadServices threads;
  ConnectionProcess clientSide;
  ConnectionProcess serverSide;
  test::TempFolder folder;
  std::string path;
  objptr_t<transport::INonblockingTransport> provider;
  objptr_t<ConnectionFactoryObject> factory;
  transport::testing::TakingAcceptor acceptor;
  objptr_t<transport::IListener> listener;
  RecordingLifetime lifetime;
  objptr_t<IORPCConnection> client;
  objptr_t<IORPCConnection> server;
};

TEST_F(ConnectionFactoryTest, TheServersObjectsAreReachedThroughItsServiceLocatorOverAUnixDomainSocket) {
  for (std::uint32_t threadCount : {1u, 5u}) {
    SCOPED_TRACE(threadCount);
    path = folder.File("agent" + std::to_string(threadCount) + ".sock");
    ConnectUds(threadCount, 0);
    ShapesLocator accessible;
    MakeAccessible(&accessible);
    objptr_t<IShapes> shapes = PeersShapes();
    ASSERT_TRUE(shapes);
    shapes::Point point{2, 5, shapes::Wide("u")};
    EXPECT_EQ(shapes->Scale(3, point), sOk);
    EXPECT_EQ(point.y, 15);
    EXPECT_EQ(shapes->Ping(), sOk);
    EXPECT_EQ(accessible.shapes.pings, 1);
    // The proxy's final release gives the reference back before Release returns.
    shapes = nullptr;
    EXPECT_TRUE(remoting::testing::WaitUntil([&] { return accessible.shapes.refs.load() == 0; }));

    // The client's close reaches the server as the peer gone: it disconnects once.
    ASSERT_EQ(client->Close(), sOk);
    EXPECT_TRUE(remoting::testing::WaitUntil([&] { return lifetime.Closed().size() == 1; }));
    EXPECT_EQ(lifetime.Closed()[0], server.get());
    types::byte_vector_t reply;
    EXPECT_EQ(server->SendReceive(5, 0, 0, nullptr, reply), eConnectionClosing);
    EXPECT_EQ(accessible.refs.load(), 1);  // still the server's accessible locator
    server->Close();
    client = nullptr;
    server = nullptr;
    EXPECT_EQ(accessible.refs.load(), 0);
    listener->SetAcceptor(nullptr);
    listener = nullptr;
    lifetime.closed.clear();
  }
}

TEST_F(ConnectionFactoryTest, ATcpEndpointGivesAConnectionToTheListenerOnTheLoopback) {
  const std::uint16_t port = transport::testing::FreePort("127.0.0.1");
  const std::string host = "127.0.0.1";
  transport::TcpEndpoint at{host.data(), host.data() + host.size(), port, {}};
  Listen(MakeEndpointRef(at));
  TcpConnectionEndpoint endpoint;
  endpoint.connectTimeout = 5000;
  endpoint.address = string8_t(host.data(), host.size());
  endpoint.port = port;
  ASSERT_EQ(factory->CreateConnection(DescribedRef{&endpoint, TcpConnectionEndpoint::kTypeId, nullptr},
                                      client.receive_typed()),
            sOk);
  Accept(2);
  ShapesLocator accessible;
  MakeAccessible(&accessible);
  objptr_t<IShapes> shapes = PeersShapes();
  ASSERT_TRUE(shapes);
  EXPECT_EQ(shapes->Ping(), sOk);
  EXPECT_EQ(accessible.shapes.pings, 1);
  shapes = nullptr;
  server->Close();
  client->Close();
  server = nullptr;
  client = nullptr;
}

TEST_F(ConnectionFactoryTest, ACallTimesOutAndAnAsynchronousRequestCompletesOnce) {
  const std::string socketPath = path;
  transport::UnixPathEndpoint at{socketPath.data(), socketPath.data() + socketPath.size()};
  Listen(MakeEndpointRef(at));
  UdsConnectionEndpoint endpoint;
  endpoint.connectTimeout = 5000;
  endpoint.callTimeout = 100;
  endpoint.path = string8_t(path.data(), path.size());
  ASSERT_EQ(factory->CreateConnection(DescribedRef{&endpoint, UdsConnectionEndpoint::kTypeId, nullptr},
                                      client.receive_typed()),
            sOk);
  Accept(4);

  ShapesLocator accessible;
  HeldShapes held;
  MakeAccessible(&accessible);
  objptr_t<IShapes> shapes = PeersShapes();
  ASSERT_TRUE(shapes);
  void* heldProxy = nullptr;
  const std::uint64_t heldHandle = ExportOn<IShapes>(server.get(), static_cast<IShapes*>(&held));
  ASSERT_EQ(RegistryOf(client.get())->CreateProxy(heldHandle, client.get(), iid_of<IShapes>, &heldProxy), sOk);
  EXPECT_EQ(static_cast<IShapes*>(heldProxy)->Ping(), eRemoteTimeout);
  EXPECT_TRUE(held.entered.load());
  held.release.store(true);
  EXPECT_EQ(shapes->Ping(), sOk);  // the connection stays usable
  static_cast<IShapes*>(heldProxy)->Release();

  objptr_t<remoting::IAsyncORPCConnection> async;
  ASSERT_EQ(client->QueryInterface(iid_of<remoting::IAsyncORPCConnection>, async.receive()), sOk);

  // An asynchronous Ping of the served shapes, its arguments marshalled as a proxy does.
  result_t pingResult = eUnexpected;
  remoting::ArgumentsAbstraction<>::Instance none(&pingResult);
  ASSERT_EQ(none.Marshal(remoting::MarshalContext{client.get(), RegistryOf(client.get()).get()}), sOk);
  void* buffer = nullptr;
  std::uint32_t size = 0;
  ASSERT_EQ(clientSide.process.serializer->Serialize(none.OutgoingData(), none.OutgoingDescriptor(),
                                                     &clientSide.process.locator.allocator, &buffer, &size),
            sOk);
  const types::byte_vector_t pingArguments(static_cast<std::uint8_t*>(buffer),
                                           static_cast<std::uint8_t*>(buffer) + size);
  clientSide.process.locator.allocator.Free(buffer);
  const std::uint64_t shapesHandle = ExportOn<IShapes>(server.get(), static_cast<IShapes*>(&accessible.shapes));
  CompletionRecorder pinged;
  objptr_t<remoting::IAsyncRemoteResult> pending;
  ASSERT_EQ(async->AsyncSendReceive(8, shapesHandle, 0, pingArguments, &pinged, pending.receive_typed()), sOk);
  EXPECT_TRUE(remoting::testing::WaitUntil([&] { return pinged.completions.load() == 1; }));
  EXPECT_EQ(pinged.completedCode.load(), sOk);
  EXPECT_EQ(accessible.shapes.pings, 2);
  pending = nullptr;
  EXPECT_TRUE(remoting::testing::WaitUntil([&] { return pinged.refs.load() == 0; }));

  // An asynchronous request to a handle the server does not know: its error reply.
  CompletionRecorder recorder;
  ASSERT_EQ(async->AsyncSendReceive(7, 0x7777, 0, {}, &recorder, nullptr), sOk);
  EXPECT_TRUE(remoting::testing::WaitUntil([&] { return recorder.completions.load() == 1; }));
  EXPECT_EQ(recorder.sendings.load(), 1);
  EXPECT_EQ(recorder.completedCode.load(), eRemoteCallFailed);
  EXPECT_TRUE(remoting::testing::WaitUntil([&] { return recorder.refs.load() == 0; }));
  shapes = nullptr;
  async = nullptr;
  server->Close();
  client->Close();
  server = nullptr;
  client = nullptr;
  EXPECT_TRUE(remoting::testing::WaitUntil([&] { return held.refs.load() == 0; }));
}

TEST_F(ConnectionFactoryTest, EndpointsThatCannotBeOpenedCreateNothing) {
  UdsConnectionEndpoint nobody;
  nobody.connectTimeout = 1000;
  nobody.path = string8_t(path.data(), path.size());  // nobody listens there
  const std::int32_t before = oxa::detail::ModuleObjectCount();
  EXPECT_LT(
      factory->CreateConnection(DescribedRef{&nobody, UdsConnectionEndpoint::kTypeId, nullptr}, client.receive_typed()),
      0);
  EXPECT_FALSE(client);
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), before);

  // A record of another type, and a null out.
  transport::UnixPathEndpoint other{path.data(), path.data() + path.size()};
  EXPECT_EQ(factory->CreateConnection(MakeEndpointRef(other), client.receive_typed()), eInvalidArgument);
  EXPECT_EQ(factory->CreateConnection(DescribedRef{&nobody, UdsConnectionEndpoint::kTypeId, nullptr}, nullptr),
            eInvalidArgument);

  // A process without the shared transport provider.
  objptr_t<ConnectionFactoryObject> alone;
  ASSERT_EQ(CreateObject(serverSide.Locator(), alone), sOk);
  EXPECT_EQ(
      alone->CreateConnection(DescribedRef{&nobody, UdsConnectionEndpoint::kTypeId, nullptr}, client.receive_typed()),
      eNoInterface);
}

TEST_F(ConnectionFactoryTest, TheRemoteRpcFactoryBuildsAConnectionOnAPipeOfItsCaller) {
  const std::string socketPath = path;
  transport::UnixPathEndpoint at{socketPath.data(), socketPath.data() + socketPath.size()};
  Listen(MakeEndpointRef(at));
  objptr_t<remoting::ITransportOutPipe> pipe;
  ASSERT_EQ(provider->CreateConnection(MakeEndpointRef(at), 5000, pipe.receive_typed()), sOk);
  objptr_t<remoting::RemoteRpcFactoryObject> rpc;
  ASSERT_EQ(CreateObject(clientSide.Locator(), rpc), sOk);
  ASSERT_EQ(rpc->CreateConnection(pipe.get(), 1, client.receive_typed()), sOk);
  pipe = nullptr;
  Accept(1);
  ShapesLocator accessible;
  MakeAccessible(&accessible);
  objptr_t<IShapes> shapes = PeersShapes();
  ASSERT_TRUE(shapes);
  EXPECT_EQ(shapes->Ping(), sOk);
  shapes = nullptr;
  client->Close();
  server->Close();
  client = nullptr;
  server = nullptr;
}

}  // namespace
}  // namespace oxa::remote_test
