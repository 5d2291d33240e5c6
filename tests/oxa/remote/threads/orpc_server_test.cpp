// ORPC servers made by the server factory, reached by clients of the connection factory
// over real sockets: accepted connections serve the objects that the server's handler
// makes reachable, the handler hears of every connection and close exactly once, stops
// close every connection, limits per server, the statistics of a server, a blocking
// server run on its own thread until its handler stops it, and the lifetime object of a
// gone acceptor.
#include "orpc_server.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "connection_doubles.h"
#include "connection_factory.h"
#include "connection_test_support.h"
#include "oxa/iremote_access_control.h"
#include "oxa/remoting/connection_endpoints.h"
#include "oxa/remoting/server_endpoints.h"
#include "oxa/rtl/module_counter.h"
#include "remote_thread_fixture.h"
#include "support/temp_folder.h"
#include "transport_test_support.h"

namespace oxa::remote_test {
namespace {

using remoting::IORPCServerHandler;
using remoting::QueueLimits;
using remoting::RemotingStatistic;
using remoting::ServerFactoryObject;
using remoting::ThreadBasedORPCServerFactorySettings;
using remoting::UdsConnectionEndpoint;
using remoting::UdsServerEndpoint;
using shapes::IShapes;
using transport::DescribedRef;

// Makes its shapes locator reachable on every accepted connection and records what it
// hears; a blocking server stops once stop is set.
class ServerHandler : public oxa::test::Counted<IORPCServerHandler> {
 public:
  std::uint32_t OnServerIdle() override {
    ++idles;
    return stop.load() ? remoting::kStopServer : 0u;
  }
  result_t OnClientConnected(IORPCConnection* connection) override {
    objptr_t<IRemoteAccessControl> access;
    if (connection->QueryInterface(iid_of<IRemoteAccessControl>, access.receive()) >= 0)
      access->SetAccessibleServiceLocator(&accessible);
    std::lock_guard<std::mutex> lock(mutex);
    connected.push_back(connection);
    return sOk;
  }
  result_t OnClientDisconnected(IORPCConnection* connection) override {
    std::lock_guard<std::mutex> lock(mutex);
    disconnected.push_back(connection);
    return sOk;
  }
  std::size_t Connected() {
    std::lock_guard<std::mutex> lock(mutex);
    return connected.size();
  }
  std::size_t Disconnected() {
    std::lock_guard<std::mutex> lock(mutex);
    return disconnected.size();
  }

  ShapesLocator accessible;
  std::atomic<bool> stop{false};
  std::atomic<int> idles{0};
  std::mutex mutex;
  std::vector<IORPCConnection*> connected;
  std::vector<IORPCConnection*> disconnected;
};

class OrpcServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    baseline = oxa::detail::ModuleObjectCount();
    provider = transport::testing::MakeMultiThreaded(clientSide.Locator());
    ASSERT_TRUE(provider);
    for (ConnectionProcess* side : {&clientSide, &serverSide}) {
      side->process.locator.services.push_back({iid_of<IThreadPoolFactory>, threads.locator.manager});
      side->process.locator.services.push_back({iid_of<transport::ITransportProviderFacade>, provider.get()});
    }
    ASSERT_EQ(CreateObject(clientSide.Locator(), clients), sOk);
    ASSERT_EQ(CreateObject(serverSide.Locator(), servers), sOk);
    path = folder.File("server.sock");
    endpoint.path = string8_t(path.data(), path.size());
  }
  void TearDown() override {
    for (objptr_t<IORPCConnection>& connection : connections) {
      if (connection) connection->Close();
      connection = nullptr;
    }
    server = nullptr;
    clients = nullptr;
    servers = nullptr;
    objptr_t<IShutdown> shutdown;
    ASSERT_EQ(provider->QueryInterface(iid_of<IShutdown>, shutdown.receive()), sOk);
    shutdown->Shutdown();
    shutdown = nullptr;
    for (ConnectionProcess* side : {&clientSide, &serverSide}) side->process.locator.services.pop_back();
    provider = nullptr;
    EXPECT_TRUE(remoting::testing::WaitUntil([&] { return oxa::detail::ModuleObjectCount() == baseline; }));
    EXPECT_EQ(handler.refs.load(), 0);
  }

  void StartServer(const ThreadBasedORPCServerFactorySettings* settings) {
    ASSERT_EQ(servers->Construct(settings), sOk);
    ASSERT_EQ(servers->CreateNonBlockingServer(DescribedRef{&endpoint, UdsServerEndpoint::kTypeId, nullptr},
                                               server.receive_typed()),
              sOk);
    ASSERT_EQ(server->Start(&handler), sOk);
  }
  // A new client connection to the server; its index in connections.
  std::size_t Connect() {
    UdsConnectionEndpoint to;
    to.connectTimeout = 5000;
    to.path = endpoint.path;
    objptr_t<IORPCConnection> connection;
    EXPECT_EQ(clients->CreateConnection(DescribedRef{&to, UdsConnectionEndpoint::kTypeId, nullptr},
                                        connection.receive_typed()),
              sOk);
    connections.push_back(connection);
    return connections.size() - 1;
  }
  // Pings the shapes behind the server's locator through connection.
  result_t PingThrough(IORPCConnection* connection) {
    objptr_t<IServiceLocator> remote;
    result_t r = connection->GetRemoteServiceLocator(remote.receive_typed());
    if (r < 0) return r;
    objptr_t<IShapes> shapes;
    r = remote->GetInterface(iid_of<IShapes>, 0, shapes.receive());
    if (r < 0) return r;
    return shapes->Ping();
  }

  std::int32_t baseline = 0;
  remoting::testing::ThreadServices threads;
  ConnectionProcess clientSide;
  ConnectionProcess serverSide;
  objptr_t<transport::INonblockingTransport> provider;
  objptr_t<remoting::ConnectionFactoryObject> clients;
  objptr_t<ServerFactoryObject> servers;
  test::TempFolder folder;
  std::string path;
  UdsServerEndpoint endpoint;
  ServerHandler handler;
  objptr_t<remoting::INonBlockingORPCServer> server;
  std::vector<objptr_t<IORPCConnection>> connections;
};

TEST_F(OrpcServerTest, AcceptedConnectionsServeAndThePeersCloseIsFinishedOnce) {
  StartServer(nullptr);
  const std::size_t first = Connect();
  ASSERT_TRUE(remoting::testing::WaitUntil([&] { return handler.Connected() == 1; }));
  EXPECT_EQ(PingThrough(connections[first].get()), sOk);
  EXPECT_EQ(PingThrough(connections[first].get()), sOk);
  EXPECT_EQ(handler.accessible.shapes.pings, 2);

  ASSERT_EQ(connections[first]->Close(), sOk);
  ASSERT_TRUE(remoting::testing::WaitUntil([&] { return handler.Disconnected() == 1; }));
  EXPECT_EQ(handler.disconnected[0], handler.connected[0]);

  // The closed connection's counts stay in the server's statistics: two service calls,
  // a GetService and a Ping each time, the final releases not counted.
  objptr_t<remoting::IRemotingStatisticProvider> statistics;
  ASSERT_EQ(server->QueryInterface(iid_of<remoting::IRemotingStatisticProvider>, statistics.receive()), sOk);
  RemotingStatistic record;
  ASSERT_EQ(statistics->GetStatistic(&record), sOk);
  EXPECT_EQ(record.incomingCallsStarted, 6u);
  EXPECT_EQ(record.incomingCallsFinished, 6u);
  EXPECT_LE(record.reserved, 5u);  // the server's age in seconds

  // Without limits per server the server has no queue-limits facet.
  void* limits = reinterpret_cast<void*>(1);
  EXPECT_EQ(server->QueryInterface(iid_of<remoting::IQueueLimits>, &limits), eNoInterface);
  EXPECT_EQ(limits, nullptr);
  statistics = nullptr;
  EXPECT_EQ(server->Stop(), sOk);
  EXPECT_EQ(handler.Disconnected(), 1u);
}

// With one thread the closing queue is direct: the closed connection is finished on the
// thread that reported the peer's close.
TEST_F(OrpcServerTest, WithOneThreadAClosedConnectionIsFinishedWhereItsCloseWasReported) {
  ThreadBasedORPCServerFactorySettings settings;
  settings.maxProcessorThreads = 1;
  StartServer(&settings);
  const std::size_t first = Connect();
  ASSERT_TRUE(remoting::testing::WaitUntil([&] { return handler.Connected() == 1; }));
  EXPECT_EQ(PingThrough(connections[first].get()), sOk);
  ASSERT_EQ(connections[first]->Close(), sOk);
  ASSERT_TRUE(remoting::testing::WaitUntil([&] { return handler.Disconnected() == 1; }));
  const std::size_t second = Connect();
  ASSERT_TRUE(remoting::testing::WaitUntil([&] { return handler.Connected() == 2; }));
  EXPECT_EQ(PingThrough(connections[second].get()), sOk);
  EXPECT_EQ(server->Stop(), sOk);
  EXPECT_EQ(handler.Disconnected(), 2u);
}

TEST_F(OrpcServerTest, StopClosesEveryConnectionAndTellsTheHandlerBeforeItReturns) {
  StartServer(nullptr);
  const std::size_t a = Connect();
  const std::size_t b = Connect();
  ASSERT_TRUE(remoting::testing::WaitUntil([&] { return handler.Connected() == 2; }));
  EXPECT_EQ(PingThrough(connections[a].get()), sOk);
  EXPECT_EQ(PingThrough(connections[b].get()), sOk);

  EXPECT_EQ(server->Stop(), sOk);
  EXPECT_EQ(handler.Disconnected(), 2u);
  // The clients see their peer gone.
  for (std::size_t i : {a, b}) {
    EXPECT_TRUE(remoting::testing::WaitUntil([&] {
      types::byte_vector_t reply;
      return connections[i]->SendReceive(5, 0, 0, nullptr, reply) == eConnectionClosing;
    }));
  }
  // Started again, it accepts again.
  ASSERT_EQ(server->Start(&handler), sOk);
  const std::size_t c = Connect();
  ASSERT_TRUE(remoting::testing::WaitUntil([&] { return handler.Connected() == 3; }));
  EXPECT_EQ(PingThrough(connections[c].get()), sOk);
  EXPECT_EQ(server->Stop(), sOk);
  EXPECT_EQ(handler.Disconnected(), 3u);
}

TEST_F(OrpcServerTest, ALimitPerServerGivesTheServerQueueLimitsThatCanBeChanged) {
  ThreadBasedORPCServerFactorySettings settings;
  settings.maxProcessorThreads = 3;
  settings.maxRequestQueueLength = 100;
  settings.limitPerServer = true;
  StartServer(&settings);
  objptr_t<remoting::IQueueLimits> limits;
  ASSERT_EQ(server->QueryInterface(iid_of<remoting::IQueueLimits>, limits.receive()), sOk);
  QueueLimits value;
  ASSERT_EQ(limits->GetQueueLimits(&value), sOk);
  EXPECT_EQ(value, (QueueLimits{3, 100}));
  const QueueLimits wanted{4, 200};
  EXPECT_EQ(limits->SetQueueLimits(&wanted), sOk);
  ASSERT_EQ(limits->GetQueueLimits(&value), sOk);
  EXPECT_EQ(value, wanted);
  EXPECT_EQ(limits->GetQueueLimits(nullptr), eInvalidArgument);
  EXPECT_EQ(server->QueryInterface(iid_of<remoting::IQueueLimits>, nullptr), eInvalidArgument);

  // Connections served on the shared pool.
  const std::size_t a = Connect();
  ASSERT_TRUE(remoting::testing::WaitUntil([&] { return handler.Connected() == 1; }));
  EXPECT_EQ(PingThrough(connections[a].get()), sOk);
  limits = nullptr;
  EXPECT_EQ(server->Stop(), sOk);
}

TEST_F(OrpcServerTest, TheFactoryRefusesRecordsItCannotListenOn) {
  EXPECT_EQ(servers->Construct(nullptr), sOk);
  EXPECT_EQ(servers->Settings().maxProcessorThreads, 8u);
  EXPECT_EQ(servers->Settings().maxRequestQueueLength, 10000u);
  EXPECT_FALSE(servers->Settings().limitPerServer);

  const std::uint16_t port = transport::testing::FreePort("127.0.0.1");
  remoting::TcpServerEndpoint none;
  remoting::TcpServerEndpoint twice;  // the second listener cannot bind the same port
  twice.backlog = 5;
  for (int i = 0; i < 2; ++i) twice.addresses.push_back({string8_t("127.0.0.1", 9), port});
  UdsConnectionEndpoint client;

  struct Case {
    const char* name;
    DescribedRef endpoint;
    bool invalidArgument;
  };
  const Case cases[] = {
      {"client record", DescribedRef{&client, UdsConnectionEndpoint::kTypeId, nullptr}, true},
      {"no addresses", DescribedRef{&none, remoting::TcpServerEndpoint::kTypeId, nullptr}, true},
      {"port taken by the first address", DescribedRef{&twice, remoting::TcpServerEndpoint::kTypeId, nullptr}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    objptr_t<remoting::INonBlockingORPCServer> nonBlocking;
    const result_t r = servers->CreateNonBlockingServer(c.endpoint, nonBlocking.receive_typed());
    EXPECT_LT(r, 0);
    if (c.invalidArgument) EXPECT_EQ(r, eInvalidArgument);
    EXPECT_FALSE(nonBlocking);
    objptr_t<remoting::IBlockingORPCServer> blocking;
    EXPECT_LT(servers->CreateBlockingServer(c.endpoint, blocking.receive_typed()), 0);
    EXPECT_FALSE(blocking);
  }
}

TEST_F(OrpcServerTest, ABlockingServerRunsOnItsCallersThreadUntilItsHandlerStopsIt) {
  objptr_t<remoting::IBlockingORPCServer> blocking;
  ASSERT_EQ(servers->CreateBlockingServer(DescribedRef{&endpoint, UdsServerEndpoint::kTypeId, nullptr},
                                          blocking.receive_typed()),
            sOk);
  std::atomic<result_t> ran{eUnexpected};
  std::thread runner([&] { ran.store(blocking->Run(&handler, 20)); });
  const std::size_t a = Connect();
  ASSERT_TRUE(remoting::testing::WaitUntil([&] { return handler.Connected() == 1; }));
  EXPECT_EQ(PingThrough(connections[a].get()), sOk);
  handler.stop.store(true);
  runner.join();
  EXPECT_EQ(ran.load(), sOk);
  EXPECT_EQ(handler.Disconnected(), 1u);
  EXPECT_GE(handler.idles.load(), 1);

  // A handler that stops at once: Run returns 0 at the first idle call.
  handler.idles = 0;
  EXPECT_EQ(blocking->Run(&handler, 20), sOk);
  EXPECT_EQ(handler.idles.load(), 1);
}

// A process of another user that reaches the socket is dropped before any connection is
// made of it. Needs root, to give the connecting child another uid.
TEST_F(OrpcServerTest, APeerOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  StartServer(nullptr);
  // Let the other user reach the socket (the folder is the test's own).
  ASSERT_EQ(::chmod(folder.path.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Exit 0 when the server dropped the connection, 1 when it kept it, 2 on a set-up failure.
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(2);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) ::_exit(2);
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, 5000) != 1) ::_exit(1);
    char byte;
    ::_exit(::read(fd, &byte, 1) <= 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(handler.Connected(), 0u);

  // The user's own clients are still served.
  const std::size_t own = Connect();
  ASSERT_TRUE(remoting::testing::WaitUntil([&] { return handler.Connected() == 1; }));
  EXPECT_EQ(PingThrough(connections[own].get()), sOk);
  EXPECT_EQ(server->Stop(), sOk);
}

TEST(OrpcAcceptorTest, TheLifetimeOfAGoneAcceptorRefusesAndDisconnectsNothing) {
  const std::int32_t baseline = oxa::detail::ModuleObjectCount();
  {
    ConnectionProcess side;
    remoting::ORPCAcceptorObject* acceptor = nullptr;
    ASSERT_EQ(remoting::CreateAcceptor(side.Locator(), &acceptor), sOk);
    objptr_t<remoting::ORPCLifetime> lifetime(acceptor->Lifetime());
    EXPECT_EQ(acceptor->Init(nullptr, 1, 10, false, 0, false), eInvalidArgument);
    QueueLimits limits;
    EXPECT_EQ(acceptor->GetQueueLimits(&limits), eNotSupported);
    ScriptedConnection unknown;
    EXPECT_EQ(lifetime->OnConnectionClosed(&unknown), eNotFound);
    acceptor->Release();
    EXPECT_EQ(lifetime->OnConnectionClosed(&unknown), eInvalidState);
  }
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), baseline);
}

}  // namespace
}  // namespace oxa::remote_test
