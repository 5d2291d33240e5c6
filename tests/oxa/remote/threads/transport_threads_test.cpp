// The reactor and the providers across threads: wake-ups from other threads, the
// multi-threaded provider's own thread, a blocking loop stopped from outside, concurrent
// senders, and a provider whose last reference goes on its own reactor thread.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../transport_test_support.h"
#include "oxa/rtl/module_counter.h"
#include "oxa/rtl/weak_reference.h"
#include "posix_reactor.h"
#include "support/temp_folder.h"

namespace oxa::transport::testing {
namespace {

bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

class SignalledSocket : public ReactorSocket, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IReactorSocket>;
  SignalledSocket(PosixReactor* reactor, int fd) : m_reactor(reactor) { SetFd(fd); }
  ~SignalledSocket() { m_reactor->Remove(this); }
  void OnEvent(std::uint32_t flags) override {
    if (flags & kSocketReadable) ++readable;
  }
  std::atomic<int> readable{0};

 private:
  PosixReactor* m_reactor;
};

TEST(TransportThreads, RegistrationFromAnotherThreadWakesAWaitingCycle) {
  PosixReactor reactor;
  ASSERT_EQ(reactor.Init(4), sOk);
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends), 0);
  ASSERT_EQ(::write(ends[1], "x", 1), 1);
  using SocketObject = ObjectWithWeakReferences<SignalledSocket, SimpleObjectFactory>;
  SocketObject* socket = nullptr;
  ASSERT_EQ(SocketObject::Create(nullptr, &socket, &reactor, ends[0]), sOk);

  // Cycles wait without limit (any time-out below -1 means that too); only wake-ups end
  // them.
  std::atomic<bool> stop{false};
  std::atomic<int> cycles{0};
  std::thread loop([&] {
    while (!stop.load()) {
      reactor.RunOnce(-7);
      ++cycles;
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const int before = cycles.load();
  // Registered and asked to read from this thread: the waiting cycle wakes, and the next
  // one polls the new socket.
  ASSERT_EQ(reactor.Add(socket), sOk);
  ASSERT_EQ(reactor.SetReadInterest(socket, true), sOk);
  EXPECT_TRUE(WaitUntil([&] { return socket->readable.load() > 0; }));
  EXPECT_GT(cycles.load(), before);
  ASSERT_EQ(reactor.SetReadInterest(socket, false), sOk);
  stop = true;
  EXPECT_EQ(reactor.Wake(), sOk);
  loop.join();
  static_cast<IReactorSocket*>(socket)->Release();
  ::close(ends[0]);
  ::close(ends[1]);
}

class ProviderThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    baseline = detail::ModuleObjectCount();
    path = folder.File("agent.sock");
    endpoint = UnixPathEndpoint{path.data(), path.data() + path.size()};
  }
  void TearDown() override {
    // A provider destroyed by its own thread finishes there.
    EXPECT_TRUE(WaitUntil([&] { return detail::ModuleObjectCount() == baseline; }));
  }

  std::int32_t baseline = 0;
  test::ServiceLocator locator;
  test::TempFolder folder;
  std::string path;
  UnixPathEndpoint endpoint;
};

TEST_F(ProviderThreads, MultiThreadedProviderRunsItsOwnThread) {
  RecordingEndpoint atServer;
  RecordingEndpoint atClient;
  auto provider = MakeMultiThreaded(&locator);
  TakingAcceptor acceptor;
  objptr_t<IListener> listener;
  // The first opening starts the thread; a second start finds it running.
  ASSERT_EQ(provider->CreateListener(MakeEndpointRef(endpoint), 5, listener.receive_typed()), sOk);
  EXPECT_EQ(provider->Start(), eAlreadyDone);
  ASSERT_EQ(listener->SetAcceptor(&acceptor), sOk);
  objptr_t<ITransportOutPipe> client;
  ASSERT_EQ(provider->CreateConnection(MakeEndpointRef(endpoint), 1000, client.receive_typed()), sOk);
  objptr_t<ITransportOutPipe> server = acceptor.WaitForPipe();
  ASSERT_TRUE(server);
  ASSERT_EQ(server->SetEndpoint(&atServer), sOk);
  ASSERT_EQ(SendText(client.get(), "one"), sOk);
  ASSERT_TRUE(atServer.WaitUntil([](RecordingEndpoint& e) { return e.data == "one"; }));
  EXPECT_NE(atServer.dataThread, std::this_thread::get_id());

  // Stopped, nothing is delivered; started again, the waiting bytes arrive.
  ASSERT_EQ(provider->Stop(), sOk);
  EXPECT_EQ(provider->Stop(), eInvalidState);
  ASSERT_EQ(SendText(client.get(), " two"), sOk);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(atServer.Data(), "one");
  ASSERT_EQ(provider->Start(), sOk);
  ASSERT_TRUE(atServer.WaitUntil([](RecordingEndpoint& e) { return e.data == "one two"; }));

  // Shutdown stops the thread and fails every pipe once; nothing starts afterwards.
  ASSERT_EQ(client->SetEndpoint(&atClient), sOk);
  ASSERT_EQ(Query<IShutdown>(provider.get())->Shutdown(), sOk);
  EXPECT_EQ(atServer.Closes(), std::vector<std::uint32_t>{remoting::kCloseSocketFailed});
  EXPECT_EQ(atClient.Closes(), std::vector<std::uint32_t>{remoting::kCloseSocketFailed});
  EXPECT_EQ(provider->Start(), eInvalidState);
  objptr_t<ITransportOutPipe> late;
  EXPECT_EQ(provider->CreateConnection(MakeEndpointRef(endpoint), 0, late.receive_typed()), eInvalidState);
  acceptor.Clear();
}

TEST_F(ProviderThreads, BlockingRunEndsThroughStopFromAnotherThread) {
  auto provider = MakeBlocking(&locator);
  std::atomic<result_t> ran{eFail};
  // Without an idle task the time-out does not limit the wait.
  std::thread loop([&] { ran = provider->Run(nullptr, 5); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(ran.load(), eFail);
  // Stop succeeds once the loop runs.
  EXPECT_TRUE(WaitUntil([&] { return provider->Stop() == sOk; }));
  loop.join();
  EXPECT_EQ(ran.load(), sOk);
}

TEST_F(ProviderThreads, SendsFromSeveralThreadsNeverInterleave) {
  RecordingEndpoint atServer;
  auto provider = MakeMultiThreaded(&locator);
  TakingAcceptor acceptor;
  objptr_t<IListener> listener;
  ASSERT_EQ(provider->CreateListener(MakeEndpointRef(endpoint), 5, listener.receive_typed()), sOk);
  ASSERT_EQ(listener->SetAcceptor(&acceptor), sOk);
  objptr_t<ITransportOutPipe> client;
  ASSERT_EQ(provider->CreateConnection(MakeEndpointRef(endpoint), 1000, client.receive_typed()), sOk);
  objptr_t<ITransportOutPipe> server = acceptor.WaitForPipe();
  ASSERT_EQ(server->SetEndpoint(&atServer), sOk);

  // Each message is one list of three ranges filled with its sender's letter.
  constexpr int kSenders = 4;
  constexpr int kMessages = 40;
  constexpr std::size_t kPart = 7000;
  std::vector<std::thread> senders;
  std::atomic<int> failures{0};
  for (int t = 0; t < kSenders; ++t) {
    senders.emplace_back([&, t] {
      const std::string part(kPart, static_cast<char>('A' + t));
      const auto* p = reinterpret_cast<const std::uint8_t*>(part.data());
      const remoting::ByteRange ranges[] = {{p, p + kPart}, {p, p + kPart}, {p, p + kPart}};
      for (int m = 0; m < kMessages; ++m)
        if (client->Send(remoting::BufferList(std::begin(ranges), std::end(ranges))) != sOk) ++failures;
    });
  }
  for (auto& s : senders) s.join();
  EXPECT_EQ(failures.load(), 0);
  const std::size_t message = 3 * kPart;
  const std::size_t total = kSenders * kMessages * message;
  ASSERT_TRUE(atServer.WaitUntil([&](RecordingEndpoint& e) { return e.data.size() >= total; }));
  const std::string data = atServer.Data();
  ASSERT_EQ(data.size(), total);
  for (std::size_t at = 0; at < total; at += message)
    ASSERT_EQ(data.compare(at, message, std::string(message, data[at])), 0) << "message at " << at << " is mixed";
  acceptor.Clear();
}

TEST_F(ProviderThreads, LastReferenceGoingOnTheReactorThread) {
  RecordingEndpoint atClient;
  objptr_t<ITransportOutPipe> client;
  objptr_t<ITransportOutPipe> server;
  {
    auto provider = MakeMultiThreaded(&locator);
    TakingAcceptor acceptor;
    objptr_t<IListener> listener;
    ASSERT_EQ(provider->CreateListener(MakeEndpointRef(endpoint), 5, listener.receive_typed()), sOk);
    ASSERT_EQ(listener->SetAcceptor(&acceptor), sOk);
    ASSERT_EQ(provider->CreateConnection(MakeEndpointRef(endpoint), 1000, client.receive_typed()), sOk);
    server = acceptor.WaitForPipe();
    ASSERT_TRUE(server);
    ASSERT_EQ(listener->SetAcceptor(nullptr), sOk);
    ASSERT_EQ(client->SetEndpoint(&atClient), sOk);
    acceptor.Clear();
  }
  // Only the two pipes keep the provider now. The server side goes here; the client side
  // then closes on the reactor thread and lets go of the provider's last reference there.
  server = nullptr;
  ASSERT_TRUE(atClient.WaitUntil([](RecordingEndpoint& e) { return !e.closes.empty(); }));
  EXPECT_EQ(atClient.Closes(), std::vector<std::uint32_t>{remoting::kCloseSocketFailed});
  // The provider, its signal and its thread are gone; the pipe lives on, unregistered.
  EXPECT_TRUE(WaitUntil([&] { return detail::ModuleObjectCount() == baseline + 2; }));
  EXPECT_EQ(client->SetEndpoint(&atClient), eInvalidState);
  client = nullptr;
}

}  // namespace
}  // namespace oxa::transport::testing
