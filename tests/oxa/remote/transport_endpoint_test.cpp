// The transport connection and its endpoint on one thread: frames fed to the endpoint as
// the pipe would feed them, answers read from a pipe that records what is sent, a direct
// incoming queue.
#include "transport_endpoint.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "incoming_request.h"
#include "oxa/remoting/sequence_generator.h"
#include "oxa/rtl/module_counter.h"
#include "support/service_locator.h"
#include "transport_connection.h"
#include "transport_doubles.h"

namespace oxa::remoting {
namespace {

using testing::Bytes;
using testing::Frame;
using testing::Le32;
using testing::Le64;
using testing::RecordingCallback;
using testing::ToBytes;

using GeneratorObject = Object<SequenceGenerator, SimpleObjectFactory>;

class TransportEndpointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    baseline = detail::ModuleObjectCount();
    ASSERT_EQ(CreateTransportConnection(&locator, &connection), sOk);
    GeneratorObject* generator = nullptr;
    ASSERT_EQ(GeneratorObject::Create(nullptr, &generator), sOk);
    generator->SetCounter(2, 0);
    connection->SetSequenceGenerator(generator);
    generator->Release();
  }
  void TearDown() override {
    if (connection) connection->Release();
    EXPECT_EQ(detail::ModuleObjectCount(), baseline);
    EXPECT_EQ(pipe.refs.load(), 0);
    EXPECT_EQ(receiver.refs.load(), 0);
    EXPECT_EQ(callback.refs.load(), 0);
    EXPECT_EQ(locator.allocator.live.load(), 0);
  }

  // Init over the recording pipe with a direct queue, then Start.
  void Start(bool callFlow = false) {
    ASSERT_EQ(connection->Init(&pipe, nullptr, 1, 10000, 0, callFlow), sOk);
    ASSERT_EQ(connection->Start(&receiver), sOk);
    ASSERT_FALSE(pipe.endpoints.empty());
    endpoint = pipe.endpoints.back();
    ASSERT_NE(endpoint, nullptr);
  }

  result_t Feed(const Bytes& bytes) { return endpoint->OnData(bytes.data(), bytes.data() + bytes.size()); }

  std::int32_t baseline = 0;
  test::ServiceLocator locator;
  testing::RecordingPipe pipe;
  testing::FakeReceiver receiver;
  RecordingCallback callback;
  TransportConnectionObject* connection = nullptr;
  IConnectionEndpoint* endpoint = nullptr;
};

TEST_F(TransportEndpointTest, ARequestIsServedAndAnsweredUnderItsCallNumber) {
  Start();
  ASSERT_EQ(Feed(Frame(kFrameRequest, 7, ToBytes("ping"))), sOk);
  EXPECT_EQ(receiver.served.load(), 1);
  EXPECT_EQ(receiver.lastContext, nullptr);
  auto frames = pipe.Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].header, (FrameHeader{kFrameReply, 7, 4}));
  EXPECT_EQ(frames[0].payload, ToBytes("ping"));

  // A request of length 0 reaches the receiver as a null pointer and 0 bytes; so does its
  // empty reply reach the peer.
  pipe.Clear();
  ASSERT_EQ(Feed(Frame(kFrameRequest, 8, {})), sOk);
  EXPECT_EQ(receiver.lastData, nullptr);
  EXPECT_EQ(receiver.lastLength, 0u);
  frames = pipe.Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].header, (FrameHeader{kFrameReply, 8, 0}));

  // A failing request is answered with an error reply carrying its code.
  pipe.Clear();
  receiver.serve = [](const std::uint8_t*, std::uint32_t, types::byte_vector_t&) { return eAccessDenied; };
  ASSERT_EQ(Feed(Frame(kFrameRequest, 9, {1})), sOk);
  frames = pipe.Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].header, (FrameHeader{kFrameErrorReply, 9, 4}));
  EXPECT_EQ(frames[0].payload, Le32(static_cast<std::uint32_t>(eAccessDenied)));

  // Each request was counted as queued and as taken from the queue.
  RemotingStatistic s;
  ASSERT_EQ(connection->GetStatistic(&s), sOk);
  EXPECT_EQ(s.requestsQueued, 3u);
  EXPECT_EQ(s.requestsDequeued, 3u);
  EXPECT_EQ(s.incomingCallsStarted, 0u);
  EXPECT_EQ(s.outgoingCallsStarted, 0u);
  EXPECT_EQ(locator.tracer.Count(": about to start remote call #9"), 1);
  EXPECT_EQ(locator.tracer.Count(": finished remote call #9"), 1);
}

TEST_F(TransportEndpointTest, MalformedFramesCloseAndHarmlessOnesAreDropped) {
  Start();
  struct Case {
    std::string name;
    Bytes bytes;
    result_t expected;
  };
  const Case cases[] = {
      {"kind 7", Frame(7, 1, {}), eFail},
      {"kind 0", Frame(0, 1, {1, 2}), eFail},
      {"protocol level of 2 bytes", Frame(kFrameProtocolLevel, 0, {2, 0}), eFail},
      {"error reply of 3 bytes", Frame(kFrameErrorReply, 5, {1, 2, 3}), eFail},
      {"flow request of 7 bytes", Frame(kFrameFlowRequest, 5, {1, 2, 3, 4, 5, 6, 7}), eFail},
      {"reply nobody waits for", Frame(kFrameReply, 99, {1}), sOk},
      {"error reply nobody waits for", Frame(kFrameErrorReply, 99, Le32(0x80020223u)), sOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case on a fresh stream state: the reader is reset as the pipe's close would.
    EXPECT_EQ(Feed(c.bytes), c.expected);
    static_cast<TransportEndpoint*>(endpoint)->OnClose(0);
  }
  EXPECT_TRUE(pipe.Frames().empty());
}

// A close drops what was received of a frame: bytes that arrive later start a new frame.
TEST_F(TransportEndpointTest, AfterACloseTheNextBytesStartAFreshFrame) {
  Start();
  const Bytes half = Frame(kFrameRequest, 5, ToBytes("lost"));
  ASSERT_EQ(Feed(Bytes(half.begin(), half.begin() + 10)), sOk);
  static_cast<TransportEndpoint*>(endpoint)->OnClose(1);
  // The pending list is closed, but frames are still parsed from a fresh start.
  ASSERT_EQ(Feed(Frame(kFrameReply, 77, ToBytes("late"))), sOk);
  EXPECT_EQ(Feed(Frame(7, 0, {})), eFail);
}

TEST_F(TransportEndpointTest, TheProtocolLevelFrameSetsThePeersLevel) {
  Start();
  EXPECT_EQ(connection->PeerProtocolLevel(), 1u);
  ASSERT_EQ(Feed(Frame(kFrameProtocolLevel, 0, Le32(2))), sOk);
  EXPECT_EQ(connection->PeerProtocolLevel(), 2u);
}

TEST_F(TransportEndpointTest, ANestedRequestForNoWaitingRequestIsAnsweredWithInvalidState) {
  Start();
  Bytes payload = Le64(12345);
  const Bytes request = ToBytes("x");
  payload.insert(payload.end(), request.begin(), request.end());
  ASSERT_EQ(Feed(Frame(kFrameFlowRequest, 31, payload)), sOk);
  EXPECT_EQ(receiver.served.load(), 0);
  const auto frames = pipe.Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].header, (FrameHeader{kFrameErrorReply, 31, 4}));
  EXPECT_EQ(frames[0].payload, Le32(static_cast<std::uint32_t>(eInvalidState)));
}

TEST_F(TransportEndpointTest, ARequestTheQueueRefusesIsAnsweredWithTheQueuesCode) {
  Start();
  connection->Queue()->Close();
  ASSERT_EQ(Feed(Frame(kFrameRequest, 4, {1})), sOk);
  EXPECT_EQ(receiver.served.load(), 0);
  const auto frames = pipe.Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].payload, Le32(static_cast<std::uint32_t>(eInvalidState)));
  // The refused request was dropped unrun and still counted as taken from the queue.
  RemotingStatistic s;
  ASSERT_EQ(connection->GetStatistic(&s), sOk);
  EXPECT_EQ(s.requestsQueued, 1u);
  EXPECT_EQ(s.requestsDequeued, 1u);
}

TEST_F(TransportEndpointTest, AnAnswerThatCannotBeSentTellsTheReceiver) {
  Start();
  pipe.failSends = true;
  ASSERT_EQ(Feed(Frame(kFrameRequest, 4, {1})), sOk);
  EXPECT_EQ(receiver.Closes(), std::vector<result_t>{eFail});
}

// Asynchronous requests: answers go to the callback through the (direct) queue; error
// replies pass only remoting codes of the peer.
TEST_F(TransportEndpointTest, AsynchronousAnswersReachTheCallbackWithTheirCodes) {
  Start();
  const Bytes request = ToBytes("req");
  ASSERT_EQ(connection->SendAsync(20, request.data(), request.data() + request.size(), nullptr, &callback), sOk);
  auto frames = pipe.Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].header, (FrameHeader{kFrameRequest, 20, 3}));
  EXPECT_EQ(callback.refs.load(), 1);  // held while pending
  ASSERT_EQ(Feed(Frame(kFrameReply, 20, ToBytes("answer"))), sOk);
  auto replies = callback.Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].callNumber, 20u);
  EXPECT_EQ(replies[0].code, sOk);
  EXPECT_EQ(replies[0].bytes, ToBytes("answer"));
  EXPECT_EQ(callback.refs.load(), 0);
  // A second reply for the same number finds nobody.
  ASSERT_EQ(Feed(Frame(kFrameReply, 20, ToBytes("again"))), sOk);
  EXPECT_EQ(callback.Replies().size(), 1u);

  struct Case {
    std::uint32_t sent;
    result_t received;
  };
  const Case cases[] = {{0x80020223u, eConnectionClosing},
                        {0x80020221u, eRemoteTimeout},
                        {0x80000046u, eRemoteCallFailed},
                        {0x00020001u, eRemoteCallFailed},
                        {0x80010102u, eRemoteCallFailed}};
  std::uint64_t number = 21;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    ASSERT_EQ(connection->SendAsync(number, request.data(), request.data() + 1, nullptr, &callback), sOk);
    ASSERT_EQ(Feed(Frame(kFrameErrorReply, number, Le32(c.sent))), sOk);
    replies = callback.Replies();
    EXPECT_EQ(replies.back().callNumber, number);
    EXPECT_EQ(replies.back().code, c.received);
    EXPECT_EQ(replies.back().bytes, Le32(c.sent));
    ++number;
  }
}

TEST_F(TransportEndpointTest, CancellingAnAsynchronousRequestTellsItsCallbackOnce) {
  Start();
  EXPECT_EQ(connection->CancelAsync(77), eRemoteCallFailed);
  const std::uint8_t byte = 1;
  ASSERT_EQ(connection->SendAsync(40, &byte, &byte + 1, nullptr, &callback), sOk);
  EXPECT_EQ(connection->CancelAsync(40), sOk);
  auto replies = callback.Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].code, eCancelled);
  EXPECT_TRUE(replies[0].bytes.empty());
  // It is gone: a late reply and a second cancel find nothing.
  ASSERT_EQ(Feed(Frame(kFrameReply, 40, {1})), sOk);
  EXPECT_EQ(connection->CancelAsync(40), eRemoteCallFailed);
  EXPECT_EQ(callback.Replies().size(), 1u);
}

TEST_F(TransportEndpointTest, AFailedSendRegistersNothing) {
  Start();
  pipe.failSends = true;
  pipe.sendFailure = eMediaError;
  const std::uint8_t byte = 1;
  EXPECT_EQ(connection->SendAsync(50, &byte, &byte + 1, nullptr, &callback), eMediaError);
  EXPECT_EQ(callback.refs.load(), 0);
  types::byte_vector_t reply;
  EXPECT_EQ(connection->SendSync(&byte, 1, reply), eMediaError);
  EXPECT_EQ(connection->CancelAsync(50), eRemoteCallFailed);
  EXPECT_EQ(connection->CancelAsync(3), eRemoteCallFailed);
}

TEST_F(TransportEndpointTest, ClosingFailsPendingRequestsAndRefusesNewOnes) {
  Start();
  const std::uint8_t byte = 1;
  ASSERT_EQ(connection->SendAsync(60, &byte, &byte + 1, nullptr, &callback), sOk);
  ASSERT_EQ(connection->SendAsync(61, &byte, &byte + 1, nullptr, &callback), sOk);
  EXPECT_EQ(connection->Close(), sOk);
  auto replies = callback.Replies();
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].callNumber, 60u);
  EXPECT_EQ(replies[0].code, eConnectionClosing);
  EXPECT_EQ(replies[1].callNumber, 61u);
  // The receiver heard of the close; the pipe no longer delivers to the endpoint.
  EXPECT_EQ(receiver.Closes(), std::vector<result_t>{1});
  EXPECT_EQ(pipe.endpoints.back(), nullptr);
  EXPECT_TRUE(locator.tracer.Count(" closed (local)") == 1);

  types::byte_vector_t reply;
  EXPECT_EQ(connection->SendSync(&byte, 1, reply), eConnectionClosing);
  EXPECT_EQ(connection->SendAsync(62, &byte, &byte + 1, nullptr, &callback), eConnectionClosing);
  EXPECT_EQ(callback.refs.load(), 0);
  EXPECT_EQ(connection->Close(), eConnectionClosing);
  anydescrptr_holder_t info;
  EXPECT_EQ(connection->GetConnectionInfo(&info), eConnectionClosing);
  // Statistics keep working.
  RemotingStatistic s;
  EXPECT_EQ(connection->GetStatistic(&s), sOk);
}

// A connection released without Close ends its pending requests on the way out: their
// callbacks hear of the close once and are let go, and the pipe stops delivering.
TEST_F(TransportEndpointTest, AConnectionReleasedWithoutCloseEndsItsPendingRequests) {
  Start();
  const std::uint8_t byte = 1;
  ASSERT_EQ(connection->SendAsync(80, &byte, &byte + 1, nullptr, &callback), sOk);
  std::exchange(connection, nullptr)->Release();
  const auto replies = callback.Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].code, eConnectionClosing);
  EXPECT_EQ(callback.refs.load(), 0);
  EXPECT_EQ(pipe.endpoints.back(), nullptr);
}

TEST_F(TransportEndpointTest, ThePeersCloseLetsTheConnectionDropItsPipe) {
  Start();
  const std::uint8_t byte = 1;
  ASSERT_EQ(connection->SendAsync(70, &byte, &byte + 1, nullptr, &callback), sOk);
  ASSERT_EQ(Feed(Frame(kFrameClosing, 0, {9, 9})), sOk);
  ASSERT_EQ(callback.Replies().size(), 1u);
  EXPECT_EQ(callback.Replies()[0].code, eConnectionClosing);
  EXPECT_EQ(locator.tracer.Count(" closed (remote)"), 1);
  EXPECT_EQ(receiver.Closes(), std::vector<result_t>{1});
  types::byte_vector_t reply;
  EXPECT_EQ(connection->SendSync(&byte, 1, reply), eConnectionClosing);
  // The incoming queue stays open until the local Close, which then finds no pipe.
  EXPECT_EQ(connection->Close(), eConnectionClosing);
}

TEST_F(TransportEndpointTest, InitAndStartCheckTheirState) {
  EXPECT_EQ(connection->Start(&receiver), eNotInitialized);
  EXPECT_EQ(connection->Init(nullptr, nullptr, 1, 1, 0, false), eInvalidArgument);
  ASSERT_EQ(connection->Init(&pipe, nullptr, 1, 1, 0, true), sOk);
  EXPECT_EQ(connection->Init(&pipe, nullptr, 1, 1, 0, true), eInvalidState);
  // With call flow the level is announced at the start.
  ASSERT_EQ(connection->Start(&receiver), sOk);
  const auto frames = pipe.Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].header, (FrameHeader{kFrameProtocolLevel, 0, 4}));
  EXPECT_EQ(frames[0].payload, Le32(2));
  connection->Close();

  // A pipe that refuses the endpoint fails the start with its code.
  TransportConnectionObject* other = nullptr;
  ASSERT_EQ(CreateTransportConnection(&locator, &other), sOk);
  testing::RecordingPipe refusing;
  refusing.setEndpointResult = eInvalidState;
  ASSERT_EQ(other->Init(&refusing, nullptr, 1, 1, 0, false), sOk);
  EXPECT_EQ(other->Start(&receiver), eInvalidState);
  other->Release();
  EXPECT_EQ(refusing.refs.load(), 0);
}

TEST_F(TransportEndpointTest, AConnectionWithoutEndpointCannotStart) {
  TransportEndpointObject* endpointObject = nullptr;
  ASSERT_EQ(CreateObject(&locator, &endpointObject), sOk);
  TransportConnectionObject* bare = nullptr;
  ASSERT_EQ(TransportConnectionObject::Create(&locator, endpointObject, &bare), sOk);
  EXPECT_EQ(bare->Init(&pipe, nullptr, 1, 1, 0, false), eNotInitialized);
  EXPECT_EQ(bare->AttachEndpoint(nullptr), eInvalidArgument);
  bare->Release();
  endpointObject->Release();
}

TEST_F(TransportEndpointTest, QueueLimitsAreAnsweredOnlyForAQueueWithLimits) {
  Start();
  void* out = &pipe;
  EXPECT_EQ(connection->QueryInterface(iid_of<IQueueLimits>, &out), eNoInterface);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(connection->GetQueueLimits(nullptr), eInvalidArgument);
  QueueLimits limits;
  EXPECT_EQ(connection->GetQueueLimits(&limits), eNotSupported);
  // The other facets are there.
  for (iid_t iid : {iid_of<ISyncConnection>, iid_of<IAsyncConnection>, iid_of<IConnectionInfoProvider>,
                    iid_of<IRemotingStatisticProvider>, iid_t{0}}) {
    objptr_t<IObject> facet;
    EXPECT_EQ(connection->QueryInterface(iid, facet.receive()), sOk) << iid;
  }
}

TEST_F(TransportEndpointTest, TheEstablishingTraceNamesThePeerWhenThePipeTellsIt) {
  ASSERT_EQ(connection->Init(&pipe, nullptr, 1, 1, 0, false), sOk);
  // The recording pipe answers no connection information.
  EXPECT_EQ(locator.tracer.Count(" established with addr not avialable"), 1);
  EXPECT_EQ(locator.tracer.Count("New transport connection 0x"), 1);
}

// A request that is dropped without running is still counted as taken from the queue.
TEST_F(TransportEndpointTest, ARequestDroppedUnrunCountsAsDequeued) {
  TransportEndpointObject* lone = nullptr;
  ASSERT_EQ(CreateObject(&locator, &lone), sOk);
  IncomingRequestObject* request = nullptr;
  ASSERT_EQ(CreateObject(&locator, &request), sOk);
  request->Fill(lone);
  EXPECT_EQ(lone->Statistics().ReadTicks().requestsQueued, 1u);
  EXPECT_EQ(lone->Statistics().ReadTicks().requestsDequeued, 0u);
  request->Release();
  EXPECT_EQ(lone->Statistics().ReadTicks().requestsDequeued, 1u);

  // Without its connection an endpoint drops requests and protocol levels as protocol
  // errors, and replies quietly.
  const Bytes frame = Frame(kFrameRequest, 3, {1});
  EXPECT_EQ(lone->OnData(frame.data(), frame.data() + frame.size()), eFail);
  const Bytes reply = Frame(kFrameReply, 3, {1});
  EXPECT_EQ(lone->OnData(reply.data(), reply.data() + reply.size()), sOk);
  lone->Release();
}

}  // namespace
}  // namespace oxa::remoting
