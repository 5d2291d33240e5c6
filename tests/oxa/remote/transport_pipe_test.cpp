// Pipes, listeners and the blocking provider over real sockets, with the reactor run on
// the test's thread.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "oxa/remoting/connection_info.h"
#include "oxa/remoting/remoting_descriptors.h"
#include "oxa/rtl/module_counter.h"
#include "posix_socket.h"
#include "support/temp_folder.h"
#include "transport_test_support.h"

namespace oxa::transport::testing {
namespace {

using remoting::TcpTransportConnectionInfo;
using remoting::UdsTransportConnectionInfo;

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

enum class Family { kUnix, kIpv4, kIpv6Text };

// The records of one family: where to listen and where to connect.
struct Endpoints {
  explicit Endpoints(Family f, const test::TempFolder& folder) : family(f) {
    if (family == Family::kUnix) {
      text = folder.File("agent.sock");
      unixPath = {text.data(), text.data() + text.size()};
      listen = MakeEndpointRef(unixPath);
      connect = listen;
      return;
    }
    host = family == Family::kIpv4 ? "127.0.0.1" : "::1";
    port = FreePort(host);
    tcp.hostBegin = host.data();
    tcp.hostEnd = host.data() + host.size();
    tcp.port = port;
    listen = MakeEndpointRef(tcp);
    if (family == Family::kIpv4) {
      connect = listen;
    } else {
      text = "[::1]:" + std::to_string(port);
      endpointText = {text.data(), text.data() + text.size()};
      connect = MakeEndpointRef(endpointText);
    }
  }

  Family family;
  std::string host;
  std::uint16_t port = 0;
  std::string text;
  UnixPathEndpoint unixPath;
  TcpEndpoint tcp;
  EndpointText endpointText;
  DescribedRef listen;
  DescribedRef connect;
};

// A provider with a listener and one connection through it. The members go in reverse
// order: the pipes first, the provider last.
struct Connection {
  objptr_t<IBlockingTransport> provider;
  TakingAcceptor acceptor;
  objptr_t<IListener> listener;
  objptr_t<ITransportOutPipe> client;
  objptr_t<ITransportOutPipe> server;
};

class TransportPipeTest : public ::testing::Test {
 protected:
  void SetUp() override { baseline = detail::ModuleObjectCount(); }
  void TearDown() override {
    // Every pipe, listener, signal, weak reference and provider is gone.
    EXPECT_EQ(detail::ModuleObjectCount(), baseline);
    EXPECT_EQ(locator.allocator.live.load(), 0);
  }

  // A provider listening on e and one connection through it: the client's pipe from
  // CreateConnection, the server's from the acceptor.
  void Open(const Endpoints& e, Connection* c) {
    c->provider = MakeBlocking(&locator);
    ASSERT_EQ(c->provider->CreateListener(e.listen, 5, c->listener.receive_typed()), sOk);
    ASSERT_EQ(c->listener->SetAcceptor(&c->acceptor), sOk);
    ASSERT_EQ(c->provider->CreateConnection(e.connect, 5000, c->client.receive_typed()), sOk);
    ASSERT_TRUE(PumpUntil(c->provider.get(), [&] { return c->acceptor.Count() == 1; }));
    c->server = c->acceptor.pipes[0];
    EXPECT_EQ(c->acceptor.lastTypeId, AcceptToken::kTypeId);
  }

  std::int32_t baseline = 0;
  test::ServiceLocator locator;
  test::TempFolder folder;
};

TEST_F(TransportPipeTest, EachFamilyCarriesBytesBothWaysAndReportsItsEnds) {
  for (Family family : {Family::kUnix, Family::kIpv4, Family::kIpv6Text}) {
    SCOPED_TRACE(static_cast<int>(family));
    Endpoints e(family, folder);
    RecordingEndpoint atClient;
    RecordingEndpoint atServer;
    Connection connection;
    ASSERT_NO_FATAL_FAILURE(Open(e, &connection));
    auto& [provider, acceptor, listener, client, server] = connection;
    ASSERT_TRUE(server);

    ASSERT_EQ(client->SetEndpoint(&atClient), sOk);
    ASSERT_EQ(server->SetEndpoint(&atServer), sOk);
    ASSERT_EQ(SendText(client.get(), "ping"), sOk);
    ASSERT_TRUE(PumpUntil(provider.get(), [&] { return atServer.Data() == "ping"; }));
    ASSERT_EQ(SendText(server.get(), "pong"), sOk);
    ASSERT_TRUE(PumpUntil(provider.get(), [&] { return atClient.Data() == "pong"; }));

    // Which ends the connection runs between, seen from both sides.
    anydescrptr_holder_t clientInfo;
    anydescrptr_holder_t serverInfo;
    ASSERT_EQ(Query<remoting::IConnectionInfoProvider>(client.get())->GetConnectionInfo(&clientInfo), sOk);
    ASSERT_EQ(Query<remoting::IConnectionInfoProvider>(server.get())->GetConnectionInfo(&serverInfo), sOk);
    EXPECT_EQ(clientInfo.allocator(), &locator.allocator);
    if (family == Family::kUnix) {
      ASSERT_EQ(clientInfo.descriptor(), GetSerDescriptor<UdsTransportConnectionInfo>());
      ASSERT_EQ(serverInfo.descriptor(), GetSerDescriptor<UdsTransportConnectionInfo>());
      EXPECT_EQ(static_cast<UdsTransportConnectionInfo*>(clientInfo.object())->path.view(), e.text);
      // The accepted side's peer has no path: the listening path is given.
      EXPECT_EQ(static_cast<UdsTransportConnectionInfo*>(serverInfo.object())->path.view(), e.text);
    } else {
      ASSERT_EQ(clientInfo.descriptor(), GetSerDescriptor<TcpTransportConnectionInfo>());
      const auto* c = static_cast<TcpTransportConnectionInfo*>(clientInfo.object());
      const auto* s = static_cast<TcpTransportConnectionInfo*>(serverInfo.object());
      EXPECT_EQ(c->remoteAddress.view(), e.host);
      EXPECT_EQ(c->remotePort, e.port);
      EXPECT_EQ(c->localAddress.view(), e.host);
      EXPECT_EQ(s->localPort, e.port);
      EXPECT_EQ(s->remotePort, c->localPort);
      EXPECT_EQ(s->remoteAddress.view(), e.host);
    }

    // The client's last words, then it goes: the server reads them before it closes.
    ASSERT_EQ(SendText(client.get(), " and goodbye"), sOk);
    client = nullptr;
    ASSERT_TRUE(PumpUntil(provider.get(), [&] { return !atServer.Closes().empty(); }));
    EXPECT_EQ(atServer.Data(), "ping and goodbye");
    EXPECT_EQ(atServer.dataAtClose, atServer.data.size());
    EXPECT_EQ(atServer.Closes(), std::vector<std::uint32_t>{remoting::kCloseSocketFailed});
    // Closed: no endpoint can be installed any more.
    EXPECT_EQ(server->SetEndpoint(&atServer), eInvalidState);
    server = nullptr;
    acceptor.Clear();
    ASSERT_EQ(listener->SetAcceptor(nullptr), sOk);
    listener = nullptr;
    EXPECT_EQ(atClient.refs.load(), 0);
    EXPECT_EQ(atServer.refs.load(), 0);
    EXPECT_EQ(acceptor.refs.load(), 0);
  }
}

TEST_F(TransportPipeTest, RefusedDataAndRemovedEndpoint) {
  Endpoints e(Family::kUnix, folder);
  RecordingEndpoint atServer;
  RecordingEndpoint atClient;
  Connection connection;
  ASSERT_NO_FATAL_FAILURE(Open(e, &connection));
  auto& [provider, acceptor, listener, client, server] = connection;

  // Without an endpoint nothing is read; the bytes wait in the socket.
  ASSERT_EQ(SendText(client.get(), "first"), sOk);
  ASSERT_TRUE(Settle(provider.get()));
  EXPECT_EQ(atServer.Data(), "");
  ASSERT_EQ(server->SetEndpoint(&atServer), sOk);
  ASSERT_TRUE(PumpUntil(provider.get(), [&] { return atServer.Data() == "first"; }));
  // Removing the endpoint stops reading without closing.
  ASSERT_EQ(server->SetEndpoint(nullptr), sOk);
  ASSERT_EQ(SendText(client.get(), "second"), sOk);
  ASSERT_TRUE(Settle(provider.get()));
  EXPECT_EQ(atServer.Data(), "first");
  EXPECT_TRUE(atServer.Closes().empty());

  // An endpoint that refuses what it gets closes the pipe with reason 2.
  atServer.refuseWith = eFail;
  ASSERT_EQ(server->SetEndpoint(&atServer), sOk);
  ASSERT_TRUE(PumpUntil(provider.get(), [&] { return !atServer.Closes().empty(); }));
  EXPECT_EQ(atServer.Data(), "firstsecond");
  EXPECT_EQ(atServer.Closes(), std::vector<std::uint32_t>{remoting::kCloseDataRefused});

  // Sending lists: empty, several ranges in order, and a malformed range.
  ASSERT_EQ(client->SetEndpoint(&atClient), sOk);
  EXPECT_EQ(server->Send(remoting::BufferList()), sOk);
  const std::string a = "abc";
  const std::string b = "defgh";
  const remoting::ByteRange ranges[] = {
      {reinterpret_cast<const std::uint8_t*>(a.data()), reinterpret_cast<const std::uint8_t*>(a.data()) + a.size()},
      {nullptr, nullptr},
      {reinterpret_cast<const std::uint8_t*>(b.data()), reinterpret_cast<const std::uint8_t*>(b.data()) + b.size()}};
  ASSERT_EQ(server->Send(remoting::BufferList(std::begin(ranges), std::end(ranges))), sOk);
  ASSERT_TRUE(PumpUntil(provider.get(), [&] { return atClient.Data() == "abcdefgh"; }));
  const remoting::ByteRange reversed(ranges[0].last, ranges[0].first);
  EXPECT_EQ(server->Send(remoting::BufferList(&reversed, &reversed + 1)), eInvalidArgument);
}

TEST_F(TransportPipeTest, ListenerAcceptorAndPath) {
  Endpoints e(Family::kUnix, folder);
  auto provider = MakeBlocking(&locator);
  objptr_t<IListener> listener;
  ASSERT_EQ(provider->CreateListener(e.listen, 5, listener.receive_typed()), sOk);
  EXPECT_TRUE(Exists(e.text));
  // A second listener on the same path fails and leaves the file.
  objptr_t<IListener> second;
  EXPECT_LT(provider->CreateListener(e.listen, 5, second.receive_typed()), 0);
  EXPECT_FALSE(second);
  EXPECT_TRUE(Exists(e.text));

  // Without an acceptor a pending connection waits; an acceptor that does not take it is
  // asked again in every cycle; one that takes it gets a pipe.
  objptr_t<ITransportOutPipe> client;
  ASSERT_EQ(provider->CreateConnection(e.connect, 0, client.receive_typed()), sOk);
  ASSERT_TRUE(Settle(provider.get()));
  TakingAcceptor acceptor;
  acceptor.take = false;
  ASSERT_EQ(listener->SetAcceptor(&acceptor), sOk);
  ASSERT_TRUE(PumpUntil(provider.get(), [&] { return acceptor.calls >= 3; }));
  acceptor.take = true;
  ASSERT_TRUE(PumpUntil(provider.get(), [&] { return acceptor.Count() == 1; }));
  ASSERT_EQ(listener->SetAcceptor(nullptr), sOk);
  EXPECT_EQ(acceptor.refs.load(), 0);  // the listener let go of it
  acceptor.Clear();
  client = nullptr;

  // A failed event unregisters the listener for good; the file stays until it goes.
  ASSERT_EQ(Query<IShutdown>(provider.get())->Shutdown(), sOk);
  EXPECT_EQ(listener->SetAcceptor(&acceptor), eInvalidState);
  EXPECT_TRUE(Exists(e.text));
  listener = nullptr;
  EXPECT_FALSE(Exists(e.text));
}

TEST_F(TransportPipeTest, ProviderRefusals) {
  auto provider = MakeBlocking(&locator);
  objptr_t<ITransportOutPipe> pipe;
  objptr_t<IListener> listener;
  AcceptToken token;
  const std::string path = folder.File("none.sock");
  const UnixPathEndpoint missing{path.data(), path.data() + path.size()};
  const std::string badHost = "example.org";
  TcpEndpoint byName;
  byName.hostBegin = badHost.data();
  byName.hostEnd = badHost.data() + badHost.size();
  byName.port = 80;
  TcpEndpoint hugePort;
  const std::string loopback = "127.0.0.1";
  hugePort.hostBegin = loopback.data();
  hugePort.hostEnd = loopback.data() + loopback.size();
  hugePort.port = 0x10050;
  const int record = 0;

  struct Case {
    const char* what;
    DescribedRef endpoint;
    result_t connection;
    result_t listening;
  };
  const Case cases[] = {
      {"accept token without socket", MakeEndpointRef(token), eInvalidState, eInvalidArgument},
      {"unknown type id", DescribedRef{&record, 0x12345678u, nullptr}, eInvalidArgument, eInvalidArgument},
      {"no record", DescribedRef{nullptr, UnixPathEndpoint::kTypeId, nullptr}, eInvalidArgument, eInvalidArgument},
      {"host name", MakeEndpointRef(byName), eInvalidArgument, eInvalidArgument},
      {"port beyond 16 bits", MakeEndpointRef(hugePort), eInvalidArgument, eInvalidArgument},
      {"missing path", MakeEndpointRef(missing), eFileNotFound, sOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(provider->CreateConnection(c.endpoint, 100, pipe.receive_typed()), c.connection);
    EXPECT_FALSE(pipe);
    EXPECT_EQ(provider->CreateListener(c.endpoint, 1, listener.receive_typed()), c.listening);
    listener = nullptr;
  }
  const UnixPathEndpoint anywhere{path.data(), path.data() + path.size()};
  EXPECT_EQ(provider->CreateConnection(MakeEndpointRef(anywhere), 0, nullptr), eInvalidArgument);
  EXPECT_EQ(provider->CreateListener(MakeEndpointRef(anywhere), 1, nullptr), eInvalidArgument);

  // A secure endpoint without a secure transport in the locator: the locator's answer.
  TcpEndpoint secure = hugePort;
  secure.port = 443;
  secure.secureSettings = DescribedRef{&record, 0x7820a5b0u, nullptr};
  EXPECT_EQ(provider->CreateConnection(MakeEndpointRef(secure), 100, pipe.receive_typed()), eNoInterface);
  EXPECT_EQ(provider->CreateListener(MakeEndpointRef(secure), 1, listener.receive_typed()), eNoInterface);

  // Nothing opens after the shutdown.
  ASSERT_EQ(Query<IShutdown>(provider.get())->Shutdown(), sOk);
  EXPECT_EQ(provider->CreateConnection(MakeEndpointRef(anywhere), 0, pipe.receive_typed()), eInvalidState);
  EXPECT_EQ(provider->CreateListener(MakeEndpointRef(anywhere), 1, listener.receive_typed()), eInvalidState);
  EXPECT_EQ(provider->Run(nullptr, 0), eInvalidState);
}

TEST_F(TransportPipeTest, ConnectFailures) {
  auto provider = MakeBlocking(&locator);
  objptr_t<ITransportOutPipe> pipe;
  // Nobody listens on the port any more: refused.
  Endpoints closedPort(Family::kIpv4, folder);
  EXPECT_EQ(provider->CreateConnection(closedPort.connect, 2000, pipe.receive_typed()), eConnectionClosing);

  // A listener whose queue is full and that nobody serves: the connect runs out of time.
  Endpoints full(Family::kIpv4, folder);
  objptr_t<IListener> listener;
  ASSERT_EQ(provider->CreateListener(full.listen, 0, listener.receive_typed()), sOk);
  std::vector<objptr_t<ITransportOutPipe>> queued;
  result_t r = sOk;
  for (int i = 0; i < 16 && r == sOk; ++i) {
    objptr_t<ITransportOutPipe> p;
    r = provider->CreateConnection(full.connect, 200, p.receive_typed());
    if (r == sOk) queued.push_back(p);
  }
  EXPECT_EQ(r, eTimeout);
  EXPECT_FALSE(queued.empty());
}

TEST_F(TransportPipeTest, ShutdownClosesEveryPipeOnce) {
  Endpoints e(Family::kUnix, folder);
  RecordingEndpoint atClient, atServer, atLate;
  Connection connection;
  ASSERT_NO_FATAL_FAILURE(Open(e, &connection));
  auto& [provider, acceptor, listener, client, server] = connection;
  // A pipe registered after the last cycle is reached as well.
  objptr_t<ITransportOutPipe> late;
  ASSERT_EQ(provider->CreateConnection(e.connect, 0, late.receive_typed()), sOk);
  ASSERT_EQ(client->SetEndpoint(&atClient), sOk);
  ASSERT_EQ(server->SetEndpoint(&atServer), sOk);
  ASSERT_EQ(late->SetEndpoint(&atLate), sOk);

  ASSERT_EQ(Query<IShutdown>(provider.get())->Shutdown(), sOk);
  for (RecordingEndpoint* endpoint : {&atClient, &atServer, &atLate})
    EXPECT_EQ(endpoint->Closes(), std::vector<std::uint32_t>{remoting::kCloseSocketFailed});
  // A second shutdown finds nothing to close.
  ASSERT_EQ(Query<IShutdown>(provider.get())->Shutdown(), sOk);
  EXPECT_EQ(atClient.Closes().size(), 1u);
  // Sending still reaches the peer's socket until the pipes go; nobody reads it.
  EXPECT_EQ(SendText(client.get(), "unread"), sOk);
  acceptor.Clear();
}

// An idle task that stops the loop on its third call and checks that a second loop is
// refused meanwhile.
class StoppingIdleTask : public test::Counted<IIdleTask> {
 public:
  result_t OnIdle(IBlockingTransport* transport) override {
    ++calls;
    if (calls == 1) secondRun = transport->Run(nullptr, 0);
    if (calls == 3) stopped = transport->Stop();
    return sOk;
  }
  int calls = 0;
  result_t secondRun = sOk;
  result_t stopped = eFail;
};

TEST_F(TransportPipeTest, RunCallsTheIdleTaskAroundEveryCycle) {
  auto provider = MakeBlocking(&locator);
  EXPECT_EQ(provider->Stop(), eInvalidState);
  StoppingIdleTask idle;
  // Every cycle times out: once before the first cycle, once after each of two cycles.
  ASSERT_EQ(provider->Run(&idle, 10), sOk);
  EXPECT_EQ(idle.calls, 3);
  EXPECT_EQ(idle.secondRun, eInvalidState);
  EXPECT_EQ(idle.stopped, sOk);
  EXPECT_EQ(idle.refs.load(), 0);
  EXPECT_EQ(provider->Stop(), eInvalidState);
  // The provider is idle again and runs a second loop.
  StoppingIdleTask again;
  ASSERT_EQ(provider->Run(&again, 0), sOk);
  EXPECT_EQ(again.calls, 3);
}

// The staging of Send and a secure session's part, with a session that adds no
// cryptography.
class PassThroughFactory : public test::Counted<ISecureLogicFactory>, public test::Counted<ISecureServerEnvironment> {
 public:
  using test::Counted<ISecureLogicFactory>::refs;
  std::uint32_t AddRef() override { return test::Counted<ISecureLogicFactory>::AddRef(); }
  std::uint32_t Release() override { return test::Counted<ISecureLogicFactory>::Release(); }
  result_t QueryInterface(iid_t iid, void** out) override {
    return test::Counted<ISecureLogicFactory>::QueryInterface(iid, out);
  }
  result_t CreateSecureServerEnvironment(const SecureSettingsRef& settings, ISecureServerEnvironment** out) override {
    serverSettings = settings.typeId;
    *out = this;
    AddRef();
    return sOk;
  }
  result_t CreateSecureSession(const SecureSettingsRef& settings, ISecureSession** out) override {
    clientSettings = settings.typeId;
    *out = &client;
    client.AddRef();
    return sOk;
  }
  result_t CreateSession(ISecureSession** out) override {
    *out = &server;
    server.AddRef();
    return sOk;
  }

  std::uint32_t serverSettings = 0;
  std::uint32_t clientSettings = 0;
  PassThroughSession client;
  PassThroughSession server;
};

TEST_F(TransportPipeTest, SendStagesBytesInBuffersOf8192) {
  PassThroughFactory secure;
  locator.services.push_back({iid_of<ISecureLogicFactory>, static_cast<ISecureLogicFactory*>(&secure)});
  Endpoints e(Family::kIpv4, folder);
  RecordingEndpoint atServer;
  const int settings = 0;
  e.tcp.secureSettings = DescribedRef{&settings, 0x5863fa71u, nullptr};
  Connection connection;
  ASSERT_NO_FATAL_FAILURE(Open(e, &connection));
  auto& [provider, acceptor, listener, client, server] = connection;
  EXPECT_EQ(secure.serverSettings, 0x5863fa71u);
  EXPECT_EQ(secure.clientSettings, 0x5863fa71u);
  EXPECT_EQ(secure.client.handshakes, 1);
  EXPECT_EQ(secure.server.handshakes, 1);

  ASSERT_EQ(server->SetEndpoint(&atServer), sOk);
  std::string first(5000, 'a');
  std::string second(5000, 'b');
  const remoting::ByteRange ranges[] = {
      {reinterpret_cast<const std::uint8_t*>(first.data()),
       reinterpret_cast<const std::uint8_t*>(first.data()) + first.size()},
      {reinterpret_cast<const std::uint8_t*>(second.data()),
       reinterpret_cast<const std::uint8_t*>(second.data()) + second.size()}};
  ASSERT_EQ(client->Send(remoting::BufferList(std::begin(ranges), std::end(ranges))), sOk);
  EXPECT_EQ(secure.client.writes, (std::vector<std::size_t>{8192, 1808}));
  ASSERT_TRUE(PumpUntil(provider.get(), [&] { return atServer.Data().size() == 10000; }));
  EXPECT_EQ(atServer.Data(), first + second);

  // Each pipe runs its session's closing exchange when it goes.
  client = nullptr;
  EXPECT_EQ(secure.client.shutdowns, 1);
  acceptor.Clear();
  server = nullptr;
  EXPECT_EQ(secure.server.shutdowns, 1);
  listener = nullptr;
  provider = nullptr;
  EXPECT_EQ(secure.refs.load(), 0);
  EXPECT_EQ(secure.client.refs.load(), 0);
  EXPECT_EQ(secure.server.refs.load(), 0);
}

TEST_F(TransportPipeTest, ConnectionInfoWithoutMemoryIsTracedAndRefused) {
  Endpoints e(Family::kUnix, folder);
  Connection connection;
  ASSERT_NO_FATAL_FAILURE(Open(e, &connection));
  auto& [provider, acceptor, listener, client, server] = connection;
  anydescrptr_holder_t info;
  locator.allocator.failAllocate = true;
  EXPECT_EQ(Query<remoting::IConnectionInfoProvider>(client.get())->GetConnectionInfo(&info), eOutOfMemory);
  locator.allocator.failAllocate = false;
  EXPECT_TRUE(info.empty());
  EXPECT_EQ(locator.tracer.Count("GetConnectionInfo"), 1);
  EXPECT_EQ(locator.tracer.levels.back(), ITracer::kError);
  EXPECT_EQ(Query<remoting::IConnectionInfoProvider>(client.get())->GetConnectionInfo(nullptr), eInvalidArgument);
  acceptor.Clear();
}

}  // namespace
}  // namespace oxa::transport::testing
