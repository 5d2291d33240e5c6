// Two transport connections talking over a Unix-domain socket pair, each side with its own
// reading thread: synchronous requests and replies, nested calls that run on the waiting
// thread, call time-outs, concurrent senders, closing, and asynchronous results.
#include "transport_connection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "oxa/remoting/async_result.h"
#include "oxa/rtl/module_counter.h"
#include "remote_thread_fixture.h"
#include "socket_pipe.h"
#include "transport_doubles.h"

namespace oxa::remoting {
namespace {

using testing::Bytes;
using testing::Gate;
using testing::ToBytes;
using testing::WaitUntil;
using Clock = std::chrono::steady_clock;

std::string Text(const types::byte_vector_t& v) { return std::string(v.begin(), v.end()); }
void SetText(types::byte_vector_t& v, const std::string& text) { v.assign(text.begin(), text.end()); }

// One side: its transport connection over its pipe, and the receiver that serves the
// other side's requests.
struct Peer {
  void Open(IServiceLocator* locator, testing::SocketPipe* pipe, std::uint32_t threads, std::uint32_t timeoutMs,
            bool callFlow) {
    ASSERT_EQ(testing::OpenTransportConnection(locator, pipe, &receiver, threads, timeoutMs, callFlow, &connection), sOk);
  }
  void Shut() {
    if (!connection) return;
    connection->Close();
    connection->Release();
    connection = nullptr;
  }
  result_t Send(const std::string& text, types::byte_vector_t& reply) {
    return connection->SendSync(reinterpret_cast<const std::uint8_t*>(text.data()),
                                static_cast<std::uint32_t>(text.size()), reply);
  }

  TransportConnectionObject* connection = nullptr;
  testing::FakeReceiver receiver;
};

class TransportConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override { baseline = detail::ModuleObjectCount(); }
  void TearDown() override {
    a.Shut();
    b.Shut();
    delete std::exchange(pipes, nullptr);
    EXPECT_EQ(a.receiver.refs.load(), 0);
    EXPECT_EQ(b.receiver.refs.load(), 0);
    // Every object is gone, a pool given up off its own thread included, before the
    // services go.
    EXPECT_TRUE(WaitUntil([&] { return detail::ModuleObjectCount() == baseline; }));
  }

  void Open(std::uint32_t threadsA, std::uint32_t timeoutA, bool flowA, std::uint32_t threadsB, std::uint32_t timeoutB,
            bool flowB) {
    a.Open(&services.locator, pipes->a, threadsA, timeoutA, flowA);
    b.Open(&services.locator, pipes->b, threadsB, timeoutB, flowB);
  }

  // A call of A on another thread that B's receiver holds at gate; returns once B serves
  // it. The call's result lands in *result.
  std::thread HoldCall(Gate& gate, result_t* result) {
    b.receiver.serve = [&gate](const std::uint8_t*, std::uint32_t, types::byte_vector_t&) {
      gate.Pass();
      return sOk;
    };
    std::thread caller([this, result] {
      types::byte_vector_t reply;
      *result = a.Send("wait", reply);
    });
    EXPECT_TRUE(WaitUntil([&] { return b.receiver.served.load() == 1; }));
    return caller;
  }

  std::int32_t baseline = 0;
  testing::ThreadServices services;
  testing::SocketPipePair* pipes = new testing::SocketPipePair;
  Peer a;
  Peer b;
};

TEST_F(TransportConnectionTest, ARequestGetsItsReplyAndTheFirstCallNumberIs3) {
  Open(0, 0, false, 4, 0, false);
  b.receiver.serve = [](const std::uint8_t* data, std::uint32_t n, types::byte_vector_t& reply) {
    const std::string in(reinterpret_cast<const char*>(data), n);
    const std::string out = "pong:" + in;
    reply.assign(out.begin(), out.end());
    return sOk;
  };
  types::byte_vector_t reply;
  ASSERT_EQ(a.Send("ping", reply), sOk);
  EXPECT_EQ(Text(reply), "pong:ping");
  EXPECT_EQ(services.locator.tracer.Count(": about to send remote call #3"), 1);
  EXPECT_EQ(services.locator.tracer.Count(": about to start remote call #3"), 1);
  ASSERT_EQ(a.Send("again", reply), sOk);
  EXPECT_EQ(Text(reply), "pong:again");
  EXPECT_EQ(services.locator.tracer.Count(": finished remote call #4"), 2);  // sender and server

  RemotingStatistic s;
  ASSERT_EQ(b.connection->GetStatistic(&s), sOk);
  EXPECT_EQ(s.requestsQueued, 2u);
  EXPECT_EQ(s.requestsDequeued, 2u);
}

TEST_F(TransportConnectionTest, AnErrorReplyEndsTheCallWithTheRemotingCodeAndItsFourBytes) {
  Open(0, 0, false, 0, 0, false);
  struct Case {
    result_t served;
    result_t received;
  };
  const Case cases[] = {{eConnectionClosing, eConnectionClosing},
                        {eRemoteTimeout, eRemoteTimeout},
                        {eInvalidArgument, eRemoteCallFailed}};
  for (const Case& c : cases) {
    b.receiver.serve = [&](const std::uint8_t*, std::uint32_t, types::byte_vector_t&) { return c.served; };
    types::byte_vector_t reply;
    EXPECT_EQ(a.Send("x", reply), c.received);
    EXPECT_EQ(testing::ToBytes(reply), testing::Le32(static_cast<std::uint32_t>(c.served)));
  }
}

// Calls that go back and forth: each side serves the other's nested request on the thread
// that waits for its own call, so no extra thread is needed and nothing deadlocks, even
// with a direct queue on A.
TEST_F(TransportConnectionTest, NestedCallsRunOnTheWaitingThreads) {
  Open(0, 0, true, 4, 0, true);
  std::vector<std::thread::id> servedOnA;
  std::vector<std::thread::id> servedOnB;
  std::mutex mutex;
  auto handler = [&](Peer& self, std::vector<std::thread::id>& record, char tag) {
    return [&, tag](const std::uint8_t* data, std::uint32_t n, types::byte_vector_t& reply) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        record.push_back(std::this_thread::get_id());
      }
      std::string out(1, tag);
      const int depth = n ? data[0] - '0' : 0;
      if (depth > 0) {
        types::byte_vector_t inner;
        const result_t r = self.Send(std::string(1, static_cast<char>('0' + depth - 1)), inner);
        if (r < 0) return r;
        out += Text(inner);
      }
      reply.assign(out.begin(), out.end());
      return sOk;
    };
  };
  a.receiver.serve = handler(a, servedOnA, 'a');
  b.receiver.serve = handler(b, servedOnB, 'b');

  types::byte_vector_t reply;
  ASSERT_EQ(a.Send("5", reply), sOk);
  EXPECT_EQ(Text(reply), "bababa");
  ASSERT_EQ(servedOnA.size(), 3u);
  ASSERT_EQ(servedOnB.size(), 3u);
  for (auto id : servedOnA) EXPECT_EQ(id, std::this_thread::get_id());
  for (auto id : servedOnB) EXPECT_EQ(id, servedOnB[0]);
  EXPECT_NE(servedOnB[0], std::this_thread::get_id());
  // The nested requests ran on the waiting thread, but every request was counted.
  RemotingStatistic s;
  ASSERT_EQ(b.connection->GetStatistic(&s), sOk);
  EXPECT_EQ(s.requestsQueued, 3u);  // the outer request and two nested ones, all counted
}

// Towards a peer that announced no call flow the call back goes as an ordinary request,
// which the peer runs on its queue, not on its waiting thread.
TEST_F(TransportConnectionTest, WithoutThePeersCallFlowACallBackIsAnOrdinaryRequest) {
  Open(4, 0, false, 4, 0, true);
  std::atomic<bool> onWaitingThread{true};
  const auto main = std::this_thread::get_id();
  a.receiver.serve = [&](const std::uint8_t*, std::uint32_t, types::byte_vector_t& reply) {
    onWaitingThread = std::this_thread::get_id() == main;
    SetText(reply, "a");
    return sOk;
  };
  b.receiver.serve = [&](const std::uint8_t*, std::uint32_t, types::byte_vector_t& reply) {
    types::byte_vector_t inner;
    const result_t r = b.Send("back", inner);
    reply = inner;
    return r;
  };
  EXPECT_EQ(b.connection->PeerProtocolLevel(), 1u);
  types::byte_vector_t reply;
  ASSERT_EQ(a.Send("go", reply), sOk);
  EXPECT_EQ(Text(reply), "a");
  EXPECT_FALSE(onWaitingThread.load());
}

TEST_F(TransportConnectionTest, ACallTimesOutALateReplyIsDroppedAndTheConnectionStaysUsable) {
  Open(0, 100, false, 4, 0, false);
  Gate gate;
  std::atomic<bool> hold{true};
  b.receiver.serve = [&](const std::uint8_t* data, std::uint32_t n, types::byte_vector_t& reply) {
    if (hold.exchange(false)) gate.Pass();
    reply.assign(data, data + n);
    return sOk;
  };
  types::byte_vector_t reply;
  const auto start = Clock::now();
  EXPECT_EQ(a.Send("slow", reply), eRemoteTimeout);
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_GE(waited, 95);
  EXPECT_LT(waited, 5000);
  EXPECT_TRUE(reply.empty());
  gate.Open();
  // The late reply comes and finds nobody; the next call gets its own reply.
  ASSERT_TRUE(WaitUntil([&] { return services.locator.tracer.Count(": finished remote call #3") == 2; }));
  ASSERT_EQ(a.Send("fast", reply), sOk);
  EXPECT_EQ(Text(reply), "fast");
}

TEST_F(TransportConnectionTest, ANestedRequestRestartsTheFullTimeOut) {
  Open(0, 300, true, 4, 0, true);
  a.receiver.serve = [](const std::uint8_t*, std::uint32_t, types::byte_vector_t& reply) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    SetText(reply, "a");
    return sOk;
  };
  b.receiver.serve = [&](const std::uint8_t*, std::uint32_t, types::byte_vector_t& reply) {
    // Three calls back of 150 ms each: 450 ms in all, each within A's 300 ms.
    for (int i = 0; i < 3; ++i) {
      types::byte_vector_t inner;
      if (const result_t r = b.Send("back", inner); r < 0) return r;
    }
    SetText(reply, "b");
    return sOk;
  };
  types::byte_vector_t reply;
  EXPECT_EQ(a.Send("go", reply), sOk);
  EXPECT_EQ(Text(reply), "b");
}

TEST_F(TransportConnectionTest, ConcurrentCallersGetTheirOwnRepliesInReverseOrder) {
  Open(0, 0, false, 4, 0, false);
  Gate secondAnswered;
  b.receiver.serve = [&](const std::uint8_t* data, std::uint32_t n, types::byte_vector_t& reply) {
    const std::string in(reinterpret_cast<const char*>(data), n);
    if (in == "first") secondAnswered.Pass();
    reply.assign(data, data + n);
    return sOk;
  };
  std::string firstReply;
  std::thread first([&] {
    types::byte_vector_t reply;
    EXPECT_EQ(a.Send("first", reply), sOk);
    firstReply = Text(reply);
  });
  ASSERT_TRUE(WaitUntil([&] { return b.receiver.served.load() == 1; }));
  types::byte_vector_t reply;
  ASSERT_EQ(a.Send("second", reply), sOk);
  EXPECT_EQ(Text(reply), "second");
  secondAnswered.Open();
  first.join();
  EXPECT_EQ(firstReply, "first");
}

TEST_F(TransportConnectionTest, ClosingFailsACallBlockedOnAnotherThread) {
  Open(0, 0, false, 4, 0, false);
  Gate gate;
  result_t blocked = sOk;
  std::thread caller = HoldCall(gate, &blocked);
  EXPECT_EQ(a.connection->Close(), sOk);
  caller.join();
  EXPECT_EQ(blocked, eConnectionClosing);
  EXPECT_EQ(a.connection->Close(), eConnectionClosing);
  EXPECT_EQ(a.receiver.Closes(), std::vector<result_t>{1});
  gate.Open();
  b.Shut();  // waits for the request that used the gate
}

// The peer's socket goes away: the waiting caller fails with 0x80020223 and the receiver
// hears of it; the connection reports the remote close.
TEST_F(TransportConnectionTest, ThePeerGoingAwayFailsPendingCalls) {
  Open(0, 0, false, 4, 0, false);
  Gate gate;
  result_t blocked = sOk;
  std::thread caller = HoldCall(gate, &blocked);
  pipes->a->HangUp();
  caller.join();
  EXPECT_EQ(blocked, eConnectionClosing);
  ASSERT_TRUE(WaitUntil([&] { return !a.receiver.Closes().empty(); }));
  EXPECT_EQ(a.receiver.Closes()[0], 1);
  EXPECT_GE(services.locator.tracer.Count(" closed (remote)"), 1);
  types::byte_vector_t reply;
  EXPECT_EQ(a.Send("after", reply), eConnectionClosing);
  gate.Open();
  b.Shut();  // waits for the request that used the gate
}

TEST_F(TransportConnectionTest, AGarbledStreamClosesTheReceivingSide) {
  Open(0, 0, false, 0, 0, false);
  const Bytes garbage = testing::Frame(9, 1, {1, 2, 3});
  const ByteRange range(garbage.data(), garbage.data() + garbage.size());
  ASSERT_EQ(pipes->a->Send(BufferList(&range, &range + 1)), sOk);
  ASSERT_TRUE(WaitUntil([&] { return pipes->b->refused.load(); }));
  ASSERT_TRUE(WaitUntil([&] { return !b.receiver.Closes().empty(); }));
  types::byte_vector_t reply;
  EXPECT_EQ(b.Send("x", reply), eConnectionClosing);
}

TEST_F(TransportConnectionTest, AQueueWithAPoolOfItsOwnAnswersItsLimits) {
  Open(0, 0, false, 3, 0, false);
  objptr_t<IQueueLimits> limits;
  ASSERT_EQ(b.connection->QueryInterface(iid_of<IQueueLimits>, limits.receive()), sOk);
  QueueLimits l;
  ASSERT_EQ(limits->GetQueueLimits(&l), sOk);
  EXPECT_EQ(l, (QueueLimits{3, 10000}));
  ASSERT_EQ(limits->SetQueueLimits(&l), sOk);
  EXPECT_EQ(limits->SetQueueLimits(nullptr), eInvalidArgument);
  EXPECT_EQ(b.connection->QueryInterface(iid_of<IQueueLimits>, nullptr), eInvalidArgument);
}

TEST_F(TransportConnectionTest, TheEstablishingTraceNamesTheUnixPath) {
  pipes->a->infoAllocator = &services.locator.allocator;
  Open(0, 0, false, 0, 0, false);
  EXPECT_EQ(services.locator.tracer.Count(" established with '/run/test/a.sock'"), 1);
  EXPECT_EQ(services.locator.tracer.Count(" established with addr not avialable"), 1);
  anydescrptr_holder_t info;
  ASSERT_EQ(a.connection->GetConnectionInfo(&info), sOk);
  ASSERT_NE(info.descriptor(), nullptr);
  EXPECT_EQ(info.descriptor()->serId, UdsTransportConnectionInfo::kSerId);
  EXPECT_EQ(b.connection->GetConnectionInfo(&info), eNotSupported);
}

// ---- Asynchronous results -------------------------------------------------------------

class CountingHandler : public test::Counted<IAsyncResultHandler> {
 public:
  result_t OnSending(std::uint32_t, std::uint32_t, std::uint16_t, const std::uint8_t*, const std::uint8_t*,
                     IAsyncRemoteResult*) override {
    return sOk;
  }
  result_t OnCompleted(std::uint32_t, std::uint32_t, std::uint16_t, result_t code, const std::uint8_t* begin,
                       const std::uint8_t* end, const AsyncCallRecord*) override {
    ++completions;
    if (code == sOk) {
      ++answered;
      if (std::string(begin, end) != "done") ++wrong;
    } else if (code == eCancelled) {
      ++cancelled;
    } else {
      ++wrong;
    }
    return sOk;
  }
  std::atomic<int> completions{0};
  std::atomic<int> answered{0};
  std::atomic<int> cancelled{0};
  std::atomic<int> wrong{0};
};

// The reply of an asynchronous call, run by A's queue, races with the caller's cancel:
// the handler hears of every call exactly once.
TEST_F(TransportConnectionTest, AnAsynchronousResultCompletesExactlyOnceWhenReplyAndCancelRace) {
  Open(4, 0, false, 4, 0, false);
  b.receiver.serve = [](const std::uint8_t*, std::uint32_t, types::byte_vector_t& reply) {
    SetText(reply, "done");
    return sOk;
  };
  using ResultObject = Object<AsyncResult, SimpleObjectFactory>;
  CountingHandler handler;
  constexpr int kCalls = 200;
  for (int i = 0; i < kCalls; ++i) {
    ResultObject* result = nullptr;
    ASSERT_EQ(ResultObject::Create(nullptr, &result), sOk);
    const std::uint64_t number = 1000 + i;
    ASSERT_EQ(result->Init(0, 0, 9, 0, 1, number, &handler, a.connection), sOk);
    const std::uint8_t byte = 1;
    ASSERT_EQ(a.connection->SendAsync(number, &byte, &byte + 1, nullptr, result), sOk);
    if (i % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(100 * (i % 7)));
    if (i % 2 == 0) result->Cancel();
    result->Release();
  }
  ASSERT_TRUE(WaitUntil([&] { return handler.completions.load() == kCalls; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(handler.completions.load(), kCalls);
  EXPECT_EQ(handler.answered.load() + handler.cancelled.load(), kCalls);
  EXPECT_EQ(handler.wrong.load(), 0);
  EXPECT_GT(handler.answered.load(), 0);
  a.Shut();
  EXPECT_EQ(handler.refs.load(), 0);
}

// The last reference of a connection that goes while one of its requests runs on its own
// pool: the connection is destroyed on that pool's thread when the request ends, without
// waiting for itself.
TEST_F(TransportConnectionTest, AConnectionReleasedDuringItsOwnRequestGoesWhenTheRequestEnds) {
  Open(0, 0, false, 2, 0, false);
  std::atomic<bool> released{false};
  b.receiver.serve = [&](const std::uint8_t* data, std::uint32_t n, types::byte_vector_t& reply) {
    reply.assign(data, data + n);
    if (!released.exchange(true)) {
      b.connection->Release();
      b.connection = nullptr;
    }
    return sOk;
  };
  types::byte_vector_t reply;
  // The request still answers; its connection goes after that.
  EXPECT_EQ(a.Send("last", reply), sOk);
  EXPECT_EQ(Text(reply), "last");
  pipes->b->SetEndpoint(nullptr);
  ASSERT_TRUE(WaitUntil([&] { return b.receiver.refs.load() == 0; }));
}

// A request that closes its own connection: Close cannot wait for the request that calls
// it, so it returns at once; the request's answer finds no pipe.
TEST_F(TransportConnectionTest, ARequestMayCloseAndReleaseItsOwnConnection) {
  Open(0, 300, false, 2, 0, false);
  std::atomic<result_t> closed{sFalse};
  b.receiver.serve = [&](const std::uint8_t* data, std::uint32_t n, types::byte_vector_t& reply) {
    reply.assign(data, data + n);
    closed = b.connection->Close();
    b.connection->Release();
    b.connection = nullptr;
    return sOk;
  };
  types::byte_vector_t reply;
  EXPECT_EQ(a.Send("close", reply), eRemoteTimeout);
  EXPECT_EQ(closed.load(), sOk);
  ASSERT_TRUE(WaitUntil([&] { return b.receiver.refs.load() == 0; }));
  // The answer could not be sent, and the close was heard of, too.
  EXPECT_EQ(b.receiver.Closes().size(), 2u);
}

}  // namespace
}  // namespace oxa::remoting
