// Pipes with TLS sessions: the client's handshake runs on the connecting thread, the
// server's on the reactor thread of a multi-threaded provider while it accepts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../transport_test_support.h"
#include "oxa/rtl/module_counter.h"
#include "tls_test_transport.h"

namespace oxa::transport::testing {
namespace {

class TransportSecureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    baseline = detail::ModuleObjectCount();
    port = FreePort(host);
    server = MakeEndpoint(kServerSettingsTypeId);
    client = MakeEndpoint(kClientSettingsTypeId);
  }
  void TearDown() override { EXPECT_EQ(detail::ModuleObjectCount(), baseline); }

  TcpEndpoint MakeEndpoint(std::uint32_t settingsTypeId) {
    TcpEndpoint e;
    e.hostBegin = host.data();
    e.hostEnd = host.data() + host.size();
    e.port = port;
    e.secureSettings = DescribedRef{&settingsRecord, settingsTypeId, nullptr};
    return e;
  }

  std::int32_t baseline = 0;
  const std::string host = "127.0.0.1";
  std::uint16_t port = 0;
  const int settingsRecord = 0;
  TcpEndpoint server;
  TcpEndpoint client;
};

TEST_F(TransportSecureTest, HandshakeDataBothWaysAndClosingExchange) {
  TlsFactory tls;
  test::ServiceLocator locator;
  locator.services.push_back({iid_of<ISecureLogicFactory>, &tls});
  {
    RecordingEndpoint atServer;
    RecordingEndpoint atClient;
    auto serving = MakeMultiThreaded(&locator);
    TakingAcceptor acceptor;
    objptr_t<IListener> listener;
    ASSERT_EQ(serving->CreateListener(MakeEndpointRef(server), 5, listener.receive_typed()), sOk);
    ASSERT_EQ(listener->SetAcceptor(&acceptor), sOk);

    auto connecting = MakeBlocking(&locator);
    objptr_t<ITransportOutPipe> pipe;
    ASSERT_EQ(connecting->CreateConnection(MakeEndpointRef(client), 5000, pipe.receive_typed()), sOk);
    objptr_t<ITransportOutPipe> accepted = acceptor.WaitForPipe();
    ASSERT_TRUE(accepted);

    // When the client has gone, the server side goes too (its closing exchange answers the
    // client's).
    atServer.onClose = [&] { acceptor.Clear(); };
    ASSERT_EQ(accepted->SetEndpoint(&atServer), sOk);
    ASSERT_EQ(pipe->SetEndpoint(&atClient), sOk);
    accepted = nullptr;

    // More than one staging buffer, in several TLS records.
    std::string message;
    for (int i = 0; i < 100000; ++i) message.push_back(static_cast<char>('a' + i % 26));
    ASSERT_EQ(SendText(pipe.get(), message), sOk);
    ASSERT_TRUE(atServer.WaitUntil([&](RecordingEndpoint& e) { return e.data.size() >= message.size(); }));
    EXPECT_EQ(atServer.Data(), message);
    EXPECT_NE(atServer.dataThread, std::this_thread::get_id());

    objptr_t<ITransportOutPipe> reply = acceptor.WaitForPipe();
    ASSERT_EQ(SendText(reply.get(), "received"), sOk);
    reply = nullptr;
    ASSERT_TRUE(PumpUntil(connecting.get(), [&] { return atClient.Data() == "received"; }));

    // The client goes: its close notification makes the server side close (a session that
    // ends counts as refused data) and go.
    pipe = nullptr;
    ASSERT_TRUE(atServer.WaitUntil([](RecordingEndpoint& e) { return !e.closes.empty(); }));
    EXPECT_EQ(atServer.Closes(), std::vector<std::uint32_t>{remoting::kCloseDataRefused});
    EXPECT_EQ(acceptor.Count(), 0u);
    ASSERT_EQ(listener->SetAcceptor(nullptr), sOk);
  }
  EXPECT_EQ(tls.refs.load(), 0);
}

TEST_F(TransportSecureTest, FailedHandshakes) {
  // A client that trusts nothing refuses the server's certificate; the server's accept
  // fails with it.
  TlsFactory untrusting(false);
  test::ServiceLocator locator;
  locator.services.push_back({iid_of<ISecureLogicFactory>, &untrusting});
  {
    auto serving = MakeMultiThreaded(&locator);
    TakingAcceptor acceptor;
    objptr_t<IListener> listener;
    ASSERT_EQ(serving->CreateListener(MakeEndpointRef(server), 5, listener.receive_typed()), sOk);
    ASSERT_EQ(listener->SetAcceptor(&acceptor), sOk);
    auto connecting = MakeBlocking(&locator);
    objptr_t<ITransportOutPipe> pipe;
    EXPECT_EQ(connecting->CreateConnection(MakeEndpointRef(client), 5000, pipe.receive_typed()), eFail);
    EXPECT_FALSE(pipe);
    for (int i = 0; i < 500 && acceptor.calls == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(listener->SetAcceptor(nullptr), sOk);
    ASSERT_EQ(Query<IShutdown>(serving.get())->Shutdown(), sOk);
    EXPECT_GE(acceptor.calls, 1);
    EXPECT_LT(acceptor.lastResult, 0);
    EXPECT_EQ(acceptor.Count(), 0u);
  }

  // A peer that never answers the handshake: the connect's time runs out.
  test::ServiceLocator plain;
  TlsFactory tls;
  plain.services.push_back({iid_of<ISecureLogicFactory>, &tls});
  {
    auto provider = MakeBlocking(&plain);
    TcpEndpoint silent = client;
    silent.secureSettings = DescribedRef{};
    objptr_t<IListener> listener;
    ASSERT_EQ(provider->CreateListener(MakeEndpointRef(silent), 5, listener.receive_typed()), sOk);
    objptr_t<ITransportOutPipe> pipe;
    EXPECT_EQ(provider->CreateConnection(MakeEndpointRef(client), 200, pipe.receive_typed()), eTimeout);
    EXPECT_FALSE(pipe);
  }
}

}  // namespace
}  // namespace oxa::transport::testing
