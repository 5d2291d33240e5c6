// Proxies and stubs over real transport connections joined by a Unix-domain socket pair:
// the call and release requests travel as frames, the serving side's transport runs
// them on its queue threads, and an object handed to the server is called back during
// the call on the client's waiting thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "../loopback_link.h"
#include "../shapes_interface.h"
#include "oxa/rtl/module_counter.h"
#include "remote_thread_fixture.h"
#include "socket_pipe.h"
#include "transport_doubles.h"

namespace oxa::remote_test {
namespace {

using remoting::TransportConnectionObject;
using shapes::IShapes;

// A link end whose requests go through a transport connection, and whose transport hands
// the peer's requests to it the way the send-receive stub takes them.
class TransportEnd : public LinkEnd {
 public:
  TransportEnd() : LinkEnd({&shapes::ps::kShapesTable, &shapes::ps::kAreaTable}), receiver(this) {
    process.Describe(GetSerDescriptor<shapes::Point>());
  }

  void Open(IServiceLocator* services, remoting::ITransportOutPipe* pipe, std::uint32_t threads) {
    ASSERT_EQ(remoting::testing::OpenTransportConnection(services, pipe, &receiver, threads, 0, true, &transport), sOk);
  }
  void Shut() {
    if (!transport) return;
    transport->Close();
    transport->Release();
    transport = nullptr;
  }

  result_t Deliver(const std::uint8_t* request, std::uint32_t size, types::byte_vector_t& reply) override {
    return transport ? transport->SendSync(request, size, reply) : eConnectionClosing;
  }

  class Receiver : public oxa::test::Counted<ISendReceiveStub2> {
   public:
    explicit Receiver(TransportEnd* end) : m_end(end) {}
    result_t ProcessRequest(IObject*, const std::uint8_t* data, std::uint32_t length,
                            types::byte_vector_t& reply) override {
      return m_end->Serve(data, length, reply);
    }
    result_t ConnectionClosed(result_t) override { return sOk; }

   private:
    TransportEnd* m_end;
  };

  Receiver receiver;
  TransportConnectionObject* transport = nullptr;
};

// Counts the threads it was pinged on.
class PingRecorder : public shapes::Shapes {
 public:
  result_t Ping() override {
    std::lock_guard<std::mutex> lock(mutex);
    threads.push_back(std::this_thread::get_id());
    return sOk;
  }
  std::mutex mutex;
  std::vector<std::thread::id> threads;
};

class RemoteCallsOverTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    baseline = oxa::detail::ModuleObjectCount();
    client.Open(&services.locator, pipes->a, 0);
    server.Open(&services.locator, pipes->b, 4);
  }
  void TearDown() override {
    client.Shut();
    server.Shut();
    delete std::exchange(pipes, nullptr);
    EXPECT_EQ(client.receiver.refs.load(), 0);
    EXPECT_EQ(server.receiver.refs.load(), 0);
  }

  std::int32_t baseline = 0;
  remoting::testing::ThreadServices services;
  remoting::testing::SocketPipePair* pipes = new remoting::testing::SocketPipePair;
  TransportEnd client;
  TransportEnd server;
};

TEST_F(RemoteCallsOverTransportTest, CallsAndTheFinalReleaseTravelAsFrames) {
  PingRecorder served;
  const std::uint64_t handle = server.Export<IShapes>(&served);
  IShapes* proxy = client.Import<IShapes>(handle);
  ASSERT_NE(proxy, nullptr);

  shapes::Point point{3, 4, shapes::Wide("t")};
  EXPECT_EQ(proxy->Scale(5, point), sOk);
  EXPECT_EQ(point.x, 15);
  EXPECT_EQ(point.y, 20);
  EXPECT_EQ(shapes::Narrow(point.label), "t!");
  EXPECT_EQ(proxy->Ping(), sOk);
  // A method number no method has: the stub's refusal comes back as the transport's error
  // reply, which only carries remoting codes.
  types::byte_vector_t reply;
  const std::uint8_t none[] = {1, 0, 0, 0, 0};
  EXPECT_EQ(client.SendReceive(handle, 77, sizeof none, none, reply), eRemoteCallFailed);

  // The served object's second interface, through the remote QueryInterface.
  void* area = nullptr;
  ASSERT_EQ(proxy->QueryInterface(iid_of<shapes::IArea>, &area), sOk);
  std::int32_t value = 0;
  EXPECT_EQ(static_cast<shapes::IArea*>(area)->Area(&value), sOk);
  EXPECT_EQ(value, 42);
  static_cast<shapes::IArea*>(area)->Release();

  proxy->Release();
  const ReleaseList releases = client.Releases();
  ASSERT_EQ(releases.size(), 2u);
  EXPECT_EQ(releases[1], (std::pair<std::uint64_t, std::uint32_t>{handle, 1}));
  EXPECT_EQ(served.refs, 0);  // the release request was served before SendSync returned
}

TEST_F(RemoteCallsOverTransportTest, AnObjectOfTheClientIsCalledBackOnTheWaitingThread) {
  shapes::Shapes served;
  served.pingReceived = true;
  IShapes* proxy = client.Import<IShapes>(server.Export<IShapes>(&served));
  PingRecorder mine;
  for (int round = 0; round < 3; ++round) {
    IShapes* out = nullptr;
    ASSERT_EQ(proxy->Pair(&mine, &out), sOk);
    EXPECT_EQ(out, nullptr);
    // The server's proxy of the client's object goes: its release request reaches the
    // client's registry, which drops its stub.
    served.received->Release();
    served.received = nullptr;
  }
  ASSERT_EQ(mine.threads.size(), 3u);
  for (std::thread::id id : mine.threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(mine.refs, 0);
  proxy->Release();
  EXPECT_EQ(served.refs, 0);
}

TEST_F(RemoteCallsOverTransportTest, ManyThreadsCallThroughOneProxy) {
  PingRecorder served;
  IShapes* proxy = client.Import<IShapes>(server.Export<IShapes>(&served));
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        shapes::Point point{t, i, shapes::Wide("")};
        if (proxy->Scale(3, point) != sOk || point.x != 3 * t || point.y != 3 * i) ++wrong;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  proxy->Release();
  EXPECT_EQ(served.refs, 0);
}

}  // namespace
}  // namespace oxa::remote_test
