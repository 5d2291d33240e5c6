// Two transport connections over a real Unix-domain connection of the multi-threaded
// transport provider (its reactor thread delivers the bytes of both ends): requests with
// nested calls both ways, a call time-out, and the peer's socket going away.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "oxa/rtl/module_counter.h"
#include "remote_thread_fixture.h"
#include "support/temp_folder.h"
#include "transport_connection.h"
#include "transport_doubles.h"
#include "transport_test_support.h"

namespace oxa::remoting {
namespace {

using transport::MakeEndpointRef;
using transport::UnixPathEndpoint;

std::string Text(const types::byte_vector_t& v) { return std::string(v.begin(), v.end()); }

class TransportOverSocketsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    baseline = detail::ModuleObjectCount();
    path = folder.File("agent.sock");
    endpoint = UnixPathEndpoint{path.data(), path.data() + path.size()};
    provider = transport::testing::MakeMultiThreaded(&services.locator);
    ASSERT_TRUE(provider);
    ASSERT_EQ(provider->CreateListener(MakeEndpointRef(endpoint), 5, listener.receive_typed()), sOk);
    ASSERT_EQ(listener->SetAcceptor(&acceptor), sOk);
    ASSERT_EQ(provider->CreateConnection(MakeEndpointRef(endpoint), 1000, clientPipe.receive_typed()), sOk);
    serverPipe = acceptor.WaitForPipe();
    ASSERT_TRUE(serverPipe);
  }
  void TearDown() override {
    Shut(client);
    Shut(server);
    listener->SetAcceptor(nullptr);
    listener = nullptr;
    clientPipe = nullptr;
    serverPipe = nullptr;
    acceptor.Clear();
    objptr_t<IShutdown> shutdown;
    ASSERT_EQ(provider->QueryInterface(iid_of<IShutdown>, shutdown.receive()), sOk);
    shutdown->Shutdown();
    shutdown = nullptr;
    provider = nullptr;
    EXPECT_TRUE(testing::WaitUntil([&] { return detail::ModuleObjectCount() == baseline; }));
    EXPECT_EQ(clientReceiver.refs.load(), 0);
    EXPECT_EQ(serverReceiver.refs.load(), 0);
  }

  TransportConnectionObject* Open(ITransportOutPipe* pipe, testing::FakeReceiver& receiver, std::uint32_t threads,
                                  std::uint32_t timeoutMs) {
    TransportConnectionObject* connection = nullptr;
    EXPECT_EQ(testing::OpenTransportConnection(&services.locator, pipe, &receiver, threads, timeoutMs, true, &connection),
              sOk);
    return connection;
  }
  static void Shut(TransportConnectionObject*& connection) {
    if (!connection) return;
    connection->Close();
    connection->Release();
    connection = nullptr;
  }
  static result_t Send(TransportConnectionObject* connection, const std::string& text, types::byte_vector_t& reply) {
    return connection->SendSync(reinterpret_cast<const std::uint8_t*>(text.data()),
                                static_cast<std::uint32_t>(text.size()), reply);
  }

  std::int32_t baseline = 0;
  testing::ThreadServices services;
  test::TempFolder folder;
  std::string path;
  UnixPathEndpoint endpoint;
  objptr_t<transport::INonblockingTransport> provider;
  transport::testing::TakingAcceptor acceptor;
  objptr_t<transport::IListener> listener;
  objptr_t<ITransportOutPipe> clientPipe;
  objptr_t<ITransportOutPipe> serverPipe;
  testing::FakeReceiver clientReceiver;
  testing::FakeReceiver serverReceiver;
  TransportConnectionObject* client = nullptr;
  TransportConnectionObject* server = nullptr;
};

TEST_F(TransportOverSocketsTest, NestedCallsGoBackAndForthOnTheWaitingThreads) {
  client = Open(clientPipe.get(), clientReceiver, 0, 0);
  server = Open(serverPipe.get(), serverReceiver, 4, 0);
  EXPECT_GE(services.locator.tracer.Count(" established with '" + path + "'"), 1);

  std::vector<std::thread::id> clientThreads;
  std::mutex mutex;
  // A request is a depth digit; the answer is the side's letter, followed, above depth 0, by
  // the answer of the other side to a request one level less deep.
  const auto answer = [](const char* letter, TransportConnectionObject* self, const std::uint8_t* data,
                         types::byte_vector_t& reply) -> result_t {
    const int depth = data[0] - '0';
    std::string out = letter;
    if (depth > 0) {
      types::byte_vector_t inner;
      if (const result_t r = Send(self, std::string(1, static_cast<char>('0' + depth - 1)), inner); r < 0) return r;
      out += Text(inner);
    }
    reply.assign(out.begin(), out.end());
    return sOk;
  };
  clientReceiver.serve = [&](const std::uint8_t* data, std::uint32_t, types::byte_vector_t& reply) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      clientThreads.push_back(std::this_thread::get_id());
    }
    return answer("c", client, data, reply);
  };
  serverReceiver.serve = [&](const std::uint8_t* data, std::uint32_t, types::byte_vector_t& reply) {
    return answer("s", server, data, reply);
  };
  for (int round = 0; round < 3; ++round) {
    types::byte_vector_t reply;
    ASSERT_EQ(Send(client, "4", reply), sOk);
    EXPECT_EQ(Text(reply), "scscs");
  }
  // Every call the server made back ran on the client's waiting thread.
  ASSERT_EQ(clientThreads.size(), 6u);
  for (auto id : clientThreads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(TransportOverSocketsTest, ACallTimesOutAndThePeerGoingAwayFailsTheNextOne) {
  client = Open(clientPipe.get(), clientReceiver, 0, 150);
  server = Open(serverPipe.get(), serverReceiver, 4, 0);
  testing::Gate gate;
  serverReceiver.serve = [&](const std::uint8_t*, std::uint32_t, types::byte_vector_t&) {
    gate.Pass();
    return sOk;
  };
  types::byte_vector_t reply;
  EXPECT_EQ(Send(client, "slow", reply), eRemoteTimeout);

  // The sockets fail while the client waits for a second call: the call fails at once
  // with the close instead of waiting for its answer, and the receiver hears of it.
  Shut(client);
  client = Open(clientPipe.get(), clientReceiver, 0, 0);
  ASSERT_NE(client, nullptr);
  std::atomic<result_t> second{sFalse};
  std::thread caller([&] {
    types::byte_vector_t r;
    second = Send(client, "wait", r);
  });
  ASSERT_TRUE(testing::WaitUntil([&] { return serverReceiver.served.load() == 2; }));
  objptr_t<IShutdown> shutdown;
  ASSERT_EQ(provider->QueryInterface(iid_of<IShutdown>, shutdown.receive()), sOk);
  ASSERT_EQ(shutdown->Shutdown(), sOk);
  caller.join();
  EXPECT_EQ(second.load(), eConnectionClosing);
  ASSERT_TRUE(testing::WaitUntil([&] { return !clientReceiver.Closes().empty(); }));
  EXPECT_EQ(clientReceiver.Closes()[0], 1);
  EXPECT_GE(services.locator.tracer.Count(" closed (remote)"), 1);
  gate.Open();
  Shut(server);  // waits for the request that used the gate
}

}  // namespace
}  // namespace oxa::remoting
