// Remoting connections and their send-receive stubs on one thread: two
// connections joined by transports that hand each request straight to the
// peer's send-receive stub. Calls to the peer's objects, references given back,
// the peer's service locator, closing once, statistics and queue limits from
// the transport, asynchronous requests, and the checks of the serving side.
#include "connection.h"

#include <gtest/gtest.h>

#include <vector>

#include "connection_test_support.h"
#include "oxa/remoting/iasync_connection_callback.h"
#include "oxa/rtl/module_counter.h"

namespace oxa::remote_test {
namespace {

using remoting::QueueLimits;
using remoting::RemotingStatistic;
using shapes::IShapes;

Bytes ToBytes(const types::byte_vector_t& v) { return Bytes(v.begin(), v.end()); }

// A transport under a connection. Without a peer it answers every exchange with
// answer and failure; with a peer it hands the request to the receiver that the
// peer's connection started it with, and turns a serving failure into what an
// error reply carries (remoting codes unchanged, others 0x80020224). It holds
// its receiver from Start to Close, as the transport connection does.
class FakeTransport : public ISyncConnection,
                      public remoting::IAsyncConnection,
                      public remoting::IQueueLimits,
                      public remoting::IRemotingStatisticProvider,
                      public remoting::IConnectionInfoProvider {
 public:
  ~FakeTransport() {
    if (receiver) receiver->Release();
  }
  std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++refs); }
  std::uint32_t Release() override { return static_cast<std::uint32_t>(--refs); }
  result_t QueryInterface(iid_t iid, void** out) override {
    *out = nullptr;
    if (iid == 0 || iid == iid_of<ISyncConnection>) *out = static_cast<ISyncConnection*>(this);
    if (iid == iid_of<remoting::IAsyncConnection> && offerAsync) *out = static_cast<remoting::IAsyncConnection*>(this);
    if (iid == iid_of<remoting::IQueueLimits> && offerLimits) *out = static_cast<remoting::IQueueLimits*>(this);
    if (iid == iid_of<remoting::IRemotingStatisticProvider> && offerStatistic)
      *out = static_cast<remoting::IRemotingStatisticProvider*>(this);
    if (iid == iid_of<remoting::IConnectionInfoProvider> && offerInfo)
      *out = static_cast<remoting::IConnectionInfoProvider*>(this);
    if (!*out) return eNoInterface;
    AddRef();
    return sOk;
  }

  result_t Start(ISendReceiveStub2* stub) override {
    ++starts;
    if (startFailure < 0) return startFailure;
    stub->AddRef();
    receiver = stub;
    return sOk;
  }
  result_t SendSync(const std::uint8_t* bytes, std::uint32_t count, types::byte_vector_t& reply) override {
    requests.emplace_back(bytes, bytes + count);
    if (failure < 0) return failure;
    if (!peer) {
      reply.assign(answer.begin(), answer.end());
      return sOk;
    }
    if (!peer->receiver) return eConnectionClosing;
    reply.clear();
    const result_t r = peer->receiver->ProcessRequest(nullptr, bytes, count, reply);
    if (r >= 0) return sOk;
    reply.clear();
    return FacilityOf(r) == 2 ? r : eRemoteCallFailed;
  }
  result_t Close() override {
    ++closes;
    if (ISendReceiveStub2* stub = std::exchange(receiver, nullptr)) stub->Release();
    return closeResult;
  }

  result_t SendAsync(std::uint64_t callNumber, const std::uint8_t* begin, const std::uint8_t* end,
                     remoting::AsyncCallEntryList*, remoting::IAsyncConnectionCallback* callback) override {
    callback->AddRef();
    pending.push_back({callNumber, Bytes(begin, end), callback});
    return sOk;
  }
  result_t CancelAsync(std::uint64_t) override { return eRemoteCallFailed; }
  // Completes the oldest pending asynchronous request.
  void Complete(result_t code, const Bytes& bytes) {
    Pending call = pending.front();
    pending.erase(pending.begin());
    call.callback->OnReply(call.callNumber, code, bytes.data(), bytes.data() + bytes.size());
    call.callback->Release();
  }

  result_t SetQueueLimits(const QueueLimits* value) override {
    limits = *value;
    return sOk;
  }
  result_t GetQueueLimits(QueueLimits* value) override {
    *value = limits;
    return sOk;
  }
  result_t GetStatistic(RemotingStatistic* value) override {
    *value = statistic;
    return statisticResult;
  }
  result_t GetConnectionInfo(anydescrptr_holder_t*) override { return infoResult; }

  struct Pending {
    std::uint64_t callNumber;
    Bytes request;
    remoting::IAsyncConnectionCallback* callback;
  };

  std::atomic<int> refs{0};
  FakeTransport* peer = nullptr;
  ISendReceiveStub2* receiver = nullptr;  // one reference from Start to Close
  bool offerAsync = true;
  bool offerLimits = true;
  bool offerStatistic = true;
  bool offerInfo = true;
  result_t startFailure = sOk;
  result_t failure = sOk;
  result_t closeResult = sOk;
  result_t statisticResult = sOk;
  result_t infoResult = sFalse;
  Bytes answer;
  std::vector<Bytes> requests;
  std::vector<Pending> pending;
  int starts = 0;
  int closes = 0;
  QueueLimits limits{3, 30};
  RemotingStatistic statistic;
};

// Records the two notices of one asynchronous call.
class RecordingHandler : public oxa::test::Counted<remoting::IAsyncResultHandler> {
 public:
  result_t OnSending(std::uint32_t handleLow, std::uint32_t handleHigh, std::uint16_t methodId,
                     const std::uint8_t* begin, const std::uint8_t* end,
                     remoting::IAsyncRemoteResult* result) override {
    sendingHandle = (std::uint64_t{handleHigh} << 32) | handleLow;
    sendingMethod = methodId;
    sendingBytes.assign(begin, end);
    sendingResult = result;
    return sOk;
  }
  result_t OnCompleted(std::uint32_t, std::uint32_t, std::uint16_t, result_t code, const std::uint8_t* begin,
                       const std::uint8_t* end, const remoting::AsyncCallRecord* record) override {
    ++completions;
    completedCode = code;
    completedBytes.assign(begin, end);
    cookie = (std::uint64_t{record->contextWord2} << 32) | record->contextWord1;
    return sOk;
  }
  std::uint64_t sendingHandle = 0;
  std::uint16_t sendingMethod = 0;
  Bytes sendingBytes;
  remoting::IAsyncRemoteResult* sendingResult = nullptr;
  int completions = 0;
  result_t completedCode = sOk;
  Bytes completedBytes;
  std::uint64_t cookie = 0;
};

// One side: its process, its transport and a connection attached to that
// transport with a recording lifetime handler, and started.
struct Side {
  Side() { EXPECT_EQ(CreateConnectionPair(services.Locator(), &connection), sOk); }
  ~Side() {
    if (connection) connection->Release();
  }
  void Open() {
    ASSERT_EQ(connection->Attach(&transport, &lifetime), sOk);
    ASSERT_EQ(connection->Start(), sOk);
  }
  IORPCConnection* Rpc() { return static_cast<IORPCConnection*>(connection); }
  RemotingStatistic Statistic() {
    RemotingStatistic statistic;
    EXPECT_EQ(connection->GetStatistic(&statistic), sOk);
    return statistic;
  }

  ConnectionProcess services;
  FakeTransport transport;
  RecordingLifetime lifetime;
  HeapConnectionObject* connection = nullptr;
};

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    baseline = oxa::detail::ModuleObjectCount();
    client = new Side;
    server = new Side;
    client->transport.peer = &server->transport;
    server->transport.peer = &client->transport;
    client->Open();
    server->Open();
  }
  void TearDown() override {
    client->connection->Close();
    server->connection->Close();
    for (Side* side : {client, server}) {
      side->connection->Release();
      side->connection = nullptr;
      EXPECT_EQ(side->transport.refs.load(), 0);
      EXPECT_EQ(side->lifetime.refs.load(), 0);
    }
    delete client;
    delete server;
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), baseline);
  }

  std::int32_t baseline = 0;
  Side* client = nullptr;
  Side* server = nullptr;
};

TEST_F(ConnectionTest, CallsReachThePeersObjectsAndTheFinalReleaseGivesTheReferencesBack) {
  shapes::Shapes served;
  served.pingReceived = true;
  const std::uint64_t handle = ExportOn<IShapes>(server->connection, &served);
  IShapes* proxy = ImportOn<IShapes>(client->Rpc(), handle);
  ASSERT_NE(proxy, nullptr);

  shapes::Point point{3, 4, shapes::Wide("p")};
  EXPECT_EQ(proxy->Scale(2, point), sOk);
  EXPECT_EQ(point.x, 6);
  EXPECT_EQ(point.y, 8);
  // An object of the client handed over and called back by the server during
  // the call.
  shapes::Shapes mine;
  IShapes* out = nullptr;
  ASSERT_EQ(proxy->Pair(&mine, &out), sOk);
  EXPECT_EQ(mine.pings, 1);
  served.received->Release();
  served.received = nullptr;
  EXPECT_EQ(mine.refs, 0);

  // Scale and Pair from the client; the Ping back from the server; the two
  // release requests are not counted.
  EXPECT_EQ(client->Statistic().outgoingCallsStarted, 2u);
  EXPECT_EQ(client->Statistic().outgoingCallsFinished, 2u);
  EXPECT_EQ(server->Statistic().incomingCallsStarted, 2u);
  EXPECT_EQ(server->Statistic().incomingCallsFinished, 2u);
  EXPECT_EQ(server->Statistic().outgoingCallsStarted, 1u);
  EXPECT_EQ(client->Statistic().incomingCallsFinished, 1u);

  proxy->Release();
  EXPECT_EQ(served.refs, 0);
  const Bytes& last = client->transport.requests.back();
  ASSERT_EQ(last.size(), remoting::kReleaseRequestSize);
  EXPECT_EQ(last[0], remoting::kReleaseRequestKind);
}

TEST_F(ConnectionTest, TheIdZeroAnswersTheStubRegistryAndTheQueueLimitsFacetFollowsTheTransport) {
  objptr_t<remoting::IStubRegistry2> registry;
  ASSERT_EQ(client->connection->QueryInterface(0, registry.receive()), sOk);
  void* main = nullptr;
  ASSERT_EQ(client->connection->QueryInterface(iid_of<IORPCConnection>, &main), sOk);
  EXPECT_NE(static_cast<void*>(registry.get()), main);
  client->Rpc()->Release();
  for (iid_t iid : {iid_of<IORPCConnection>, iid_of<remoting::IAsyncORPCConnection>}) {
    void* facet = nullptr;
    ASSERT_EQ(client->connection->QueryInterface(iid, &facet), sOk) << iid;
    EXPECT_EQ(facet, main);
    client->Rpc()->Release();
  }

  // A connection over a transport without queue limits or statistics.
  Side plain;
  plain.transport.offerLimits = false;
  plain.transport.offerStatistic = false;
  plain.Open();
  void* limits = &plain;
  EXPECT_EQ(plain.connection->QueryInterface(iid_of<remoting::IQueueLimits>, &limits), eNoInterface);
  EXPECT_EQ(limits, nullptr);
  EXPECT_EQ(plain.connection->QueryInterface(iid_of<remoting::IQueueLimits>, nullptr), eInvalidArgument);
  QueueLimits value;
  EXPECT_EQ(plain.connection->GetQueueLimits(&value), eNotSupported);
  EXPECT_EQ(plain.connection->SetQueueLimits(&value), eNotSupported);
  plain.connection->Close();

  // With them: the facet is there and the calls reach the transport.
  objptr_t<remoting::IQueueLimits> facet;
  ASSERT_EQ(client->connection->QueryInterface(iid_of<remoting::IQueueLimits>, facet.receive()), sOk);
  const QueueLimits wanted{5, 50};
  EXPECT_EQ(facet->SetQueueLimits(&wanted), sOk);
  EXPECT_EQ(client->transport.limits, wanted);
  EXPECT_EQ(facet->GetQueueLimits(&value), sOk);
  EXPECT_EQ(value, wanted);
}

TEST_F(ConnectionTest, StatisticsTakeTheQueueFieldsFromTheTransportWhileItIsThere) {
  client->transport.statistic.requestsQueued = 7;
  client->transport.statistic.requestsDequeued = 6;
  client->transport.statistic.queueWaitTime = 5;
  client->transport.statistic.incomingCallsStarted = 99;  // not taken
  shapes::Shapes served;
  IShapes* proxy = ImportOn<IShapes>(client->Rpc(), ExportOn<IShapes>(server->connection, &served));
  EXPECT_EQ(proxy->Ping(), sOk);

  RemotingStatistic statistic = client->Statistic();
  EXPECT_EQ(statistic.requestsQueued, 7u);
  EXPECT_EQ(statistic.requestsDequeued, 6u);
  EXPECT_EQ(statistic.queueWaitTime, 5u);
  EXPECT_EQ(statistic.incomingCallsStarted, 0u);
  EXPECT_EQ(statistic.outgoingCallsFinished, 1u);

  // A refusal of the transport is returned and the record stays untouched.
  client->transport.statisticResult = eNotFound;
  RemotingStatistic untouched;
  untouched.reserved = 17;
  EXPECT_EQ(client->connection->GetStatistic(&untouched), eNotFound);
  EXPECT_EQ(untouched.reserved, 17u);
  EXPECT_EQ(untouched.outgoingCallsFinished, 0u);

  // A failed exchange is counted as started and finished.
  client->transport.failure = eRemoteTimeout;
  EXPECT_EQ(proxy->Ping(), eRemoteTimeout);
  client->transport.failure = sOk;
  client->transport.statisticResult = sOk;
  EXPECT_EQ(client->Statistic().outgoingCallsStarted, 2u);
  EXPECT_EQ(client->Statistic().outgoingCallsFinished, 2u);
  proxy->Release();

  // After the close the queue fields are the stub's own (0).
  ASSERT_EQ(client->connection->Close(), sOk);
  statistic = client->Statistic();
  EXPECT_EQ(statistic.requestsQueued, 0u);
  EXPECT_EQ(statistic.outgoingCallsStarted, 2u);
}

TEST_F(ConnectionTest, CloseDisconnectsOnceAndEveryLaterCallFailsWithoutCounting) {
  shapes::Shapes exported;
  ExportOn<IShapes>(client->connection, &exported);
  EXPECT_EQ(exported.refs, 1);

  client->transport.closeResult = sFalse;
  EXPECT_EQ(client->connection->Close(), sFalse);  // the transport's answer
  EXPECT_EQ(client->connection->Close(), eConnectionClosing);
  EXPECT_EQ(client->transport.closes, 1);
  ASSERT_EQ(client->lifetime.Closed().size(), 1u);
  EXPECT_EQ(client->lifetime.Closed()[0], client->Rpc());
  EXPECT_EQ(client->lifetime.refs, 1);  // kept until the connection goes
  // The registry dropped its stubs and refuses from now on.
  EXPECT_EQ(exported.refs, 0);
  std::uint64_t handle = 0;
  EXPECT_EQ(RegistryOf(client->connection)->RegisterStub(iid_of<IShapes>, static_cast<IShapes*>(&exported), &handle),
            eConnectionClosing);

  const RemotingStatistic before = client->Statistic();
  const std::size_t requests = client->transport.requests.size();
  types::byte_vector_t reply;
  RecordingHandler handler;
  anydescrptr_holder_t info;
  IServiceLocator* locator = nullptr;
  EXPECT_EQ(client->Rpc()->SendReceive(5, 0, 0, nullptr, reply), eConnectionClosing);
  EXPECT_EQ(client->Rpc()->ReleaseRemoteObject(5, 1), eConnectionClosing);
  EXPECT_EQ(client->connection->AsyncSendReceive(1, 5, 0, {}, &handler, nullptr), eConnectionClosing);
  EXPECT_EQ(client->connection->GetConnectionInfo(&info), eConnectionClosing);
  EXPECT_EQ(client->Rpc()->GetRemoteServiceLocator(&locator), eRemoteCallFailed);
  EXPECT_EQ(locator, nullptr);
  EXPECT_EQ(client->transport.requests.size(), requests);
  EXPECT_EQ(client->Statistic(), before);
  EXPECT_EQ(handler.refs, 0);
}

TEST_F(ConnectionTest, ThePeerGoneReportedByTheTransportDisconnectsWithoutClosingTheTransport) {
  ASSERT_NE(client->transport.receiver, nullptr);
  EXPECT_EQ(client->transport.receiver->ConnectionClosed(1), sOk);
  EXPECT_EQ(client->lifetime.Closed().size(), 1u);
  EXPECT_EQ(client->transport.closes, 0);
  types::byte_vector_t reply;
  EXPECT_EQ(client->Rpc()->SendReceive(5, 0, 0, nullptr, reply), eConnectionClosing);
  // A second report finds nothing left to do; the close still closes the
  // transport once.
  EXPECT_EQ(client->transport.receiver->ConnectionClosed(1), sOk);
  EXPECT_EQ(client->connection->Close(), sOk);
  EXPECT_EQ(client->transport.closes, 1);
  EXPECT_EQ(client->lifetime.Closed().size(), 1u);
}

TEST_F(ConnectionTest, AttachAndStartRefuseWhatTheyCannotUse) {
  EXPECT_EQ(client->Rpc()->Initialize(&client->transport), eInvalidState);
  EXPECT_EQ(client->connection->Attach(&client->transport, nullptr), eInvalidState);

  Side fresh;
  EXPECT_EQ(fresh.connection->Start(), eInvalidState);
  EXPECT_EQ(fresh.connection->Attach(nullptr, nullptr), eInvalidArgument);
  fresh.transport.startFailure = eNotInitialized;
  EXPECT_EQ(fresh.Rpc()->Initialize(&fresh.transport), eNotInitialized);
  EXPECT_EQ(fresh.transport.starts, 1);
  EXPECT_EQ(fresh.connection->Close(), sOk);  // left to its creator to close
  EXPECT_EQ(fresh.transport.closes, 1);
}

// The peer's service locator through the connection: the serving side exports
// its own locator, or the one set as accessible; null restores its own.
TEST_F(ConnectionTest, ThePeersServiceLocatorIsTheOneItMadeAccessible) {
  ShapesLocator accessible;
  struct Case {
    const char* name;
    IServiceLocator* set;  // made accessible before the lookup; the server's own when null
    bool reachesShapes;
  };
  const Case cases[] = {{"own", nullptr, false}, {"accessible", &accessible, true}, {"restored", nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(server->connection->SetAccessibleServiceLocator(c.set), sOk);
    IServiceLocator* remote = nullptr;
    ASSERT_EQ(client->Rpc()->GetRemoteServiceLocator(&remote), sOk);
    ASSERT_NE(remote, nullptr);
    void* found = nullptr;
    const result_t r = remote->GetInterface(iid_of<IShapes>, 0, &found);
    EXPECT_EQ(r >= 0, c.reachesShapes) << std::hex << r;
    if (found) {
      EXPECT_EQ(static_cast<IShapes*>(found)->Ping(), sOk);
      static_cast<IShapes*>(found)->Release();
    }
    remote->Release();
  }
  EXPECT_EQ(accessible.shapes.pings, 1);
  EXPECT_EQ(accessible.refs, 0);  // restored: the server dropped it
  EXPECT_EQ(accessible.shapes.refs, 0);
}

// What the client makes of unusable service-locator replies.
TEST_F(ConnectionTest, AnUnusableServiceLocatorReplyFails) {
  struct Case {
    const char* name;
    result_t failure;
    Bytes answer;
    result_t expected;
  };
  const Case cases[] = {
      {"exchange failed", eRemoteTimeout, {}, eRemoteCallFailed},
      {"short reply", sOk, Bytes(11, 0), eRemoteCallFailed},
      {"negative status", sOk, Join({Le32(0x8000004cu), Bytes(8, 0)}), eNotFound},
      {"zero handle", sOk, Bytes(12, 0), eRemoteCallFailed},
  };
  client->transport.peer = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    client->transport.failure = c.failure;
    client->transport.answer = c.answer;
    IServiceLocator* remote = nullptr;
    EXPECT_EQ(client->Rpc()->GetRemoteServiceLocator(&remote), c.expected);
    EXPECT_EQ(remote, nullptr);
  }
  client->transport.failure = sOk;
}

TEST_F(ConnectionTest, AnAsynchronousRequestLeavesThroughTheAsyncTransportAndCompletesOnce) {
  RecordingHandler handler;
  const types::byte_vector_t arguments{9, 8, 7};
  objptr_t<remoting::IAsyncRemoteResult> result;
  const std::uint64_t cookie = 0x1122334455667788ull;
  ASSERT_EQ(
      client->connection->AsyncSendReceive(cookie, 0x500000006ull, 4, arguments, &handler, result.receive_typed()),
      sOk);
  ASSERT_TRUE(result);
  ASSERT_EQ(client->transport.pending.size(), 1u);
  const FakeTransport::Pending& sent = client->transport.pending[0];
  types::byte_vector_t expected;
  ASSERT_EQ(remoting::BuildCallRequest(0x500000006ull, 4, arguments.data(), arguments.size(), expected), sOk);
  EXPECT_EQ(sent.request, ToBytes(expected));
  EXPECT_EQ(handler.sendingBytes, sent.request);
  EXPECT_EQ(handler.sendingHandle, 0x500000006ull);
  EXPECT_EQ(handler.sendingMethod, 4);
  EXPECT_EQ(handler.sendingResult, result.get());
  EXPECT_GE(sent.callNumber, 3u);  // the generator starts at 2
  // Asynchronous requests are not counted.
  EXPECT_EQ(client->Statistic().outgoingCallsStarted, 0u);

  client->transport.Complete(sOk, Bytes{1, 2});
  EXPECT_EQ(handler.completions, 1);
  EXPECT_EQ(handler.completedCode, sOk);
  EXPECT_EQ(handler.completedBytes, (Bytes{1, 2}));
  EXPECT_EQ(handler.cookie, cookie);
  result = nullptr;
  EXPECT_EQ(handler.refs, 0);

  EXPECT_EQ(client->connection->AsyncSendReceive(cookie, 6, 4, arguments, nullptr, nullptr), eInvalidArgument);

  // Without out the transport's reference keeps the result until its reply.
  ASSERT_EQ(client->connection->AsyncSendReceive(cookie, 6, 4, arguments, &handler, nullptr), sOk);
  client->transport.Complete(eRemoteTimeout, {});
  EXPECT_EQ(handler.completions, 2);
  EXPECT_EQ(handler.completedCode, eRemoteTimeout);
  EXPECT_EQ(handler.refs, 0);
}

TEST_F(ConnectionTest, AConnectionWithoutAnAsyncTransportRefusesAsynchronousRequests) {
  Side plain;
  plain.transport.offerAsync = false;
  plain.Open();
  RecordingHandler handler;
  EXPECT_EQ(plain.connection->AsyncSendReceive(0, 6, 0, {}, &handler, nullptr), eConnectionClosing);
  EXPECT_EQ(handler.refs, 0);
  plain.connection->Close();
}

// The checks of the serving side, fed directly into the server's send-receive
// stub.
TEST_F(ConnectionTest, TheSendReceiveStubChecksRequestsAndCountsEveryCallRequest) {
  ISendReceiveStub2* stub = server->transport.receiver;
  ASSERT_NE(stub, nullptr);
  shapes::Shapes served;
  const std::uint64_t handle = ExportOn<IShapes>(server->connection, &served);

  auto call = [](std::uint64_t target, std::uint16_t method, const Bytes& arguments) {
    types::byte_vector_t request;
    EXPECT_EQ(remoting::BuildCallRequest(target, method, arguments.data(), arguments.size(), request), sOk);
    return ToBytes(request);
  };
  auto release = [](std::uint64_t target, std::uint32_t count) {
    Bytes request(remoting::kReleaseRequestSize);
    remoting::WriteReleaseRequest(request.data(), target, count);
    return request;
  };
  Bytes shortCall = call(handle, 0, {});
  shortCall.pop_back();  // 17 bytes
  Bytes shortRelease = release(handle, 1);
  shortRelease.pop_back();  // 15 bytes

  struct Case {
    const char* name;
    Bytes request;
    result_t expected;
    std::uint64_t counted;  // incoming calls counted
    std::size_t replySize;
  };
  const Case cases[] = {
      {"under 4 bytes", Bytes{1, 0, 0}, eRemoteBadRequest, 0, 0},
      {"unknown kind", Join({Le32(3), Bytes(14, 0)}), eRemoteCallFailed, 0, 0},
      {"call of 17 bytes", shortCall, eRemoteBadRequest, 1, 0},
      {"call with a longer length", Join({call(handle, 0, {}), Bytes{0}}), eRemoteBadRequest, 1, 0},
      {"release of 15 bytes", shortRelease, eRemoteBadRequest, 0, 0},
      {"unknown handle", call(99, 4, {}), eNotFound, 1, 0},
      {"release of an unknown handle", release(99, 1), sOk, 0, 0},
      {"service call of another method", call(remoting::kServiceHandle, 1, {}), eMethodNotFound, 1, 0},
      {"service call", call(remoting::kServiceHandle, 0, {}), sOk, 1, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t before = server->Statistic().incomingCallsStarted;
    types::byte_vector_t reply;
    EXPECT_EQ(stub->ProcessRequest(nullptr, c.request.data(), c.request.size(), reply), c.expected);
    EXPECT_EQ(reply.size(), c.replySize);
    EXPECT_EQ(server->Statistic().incomingCallsStarted - before, c.counted);
    EXPECT_EQ(server->Statistic().incomingCallsFinished, server->Statistic().incomingCallsStarted);
  }
  oxa::test::RecordingTracer& tracer = server->services.process.locator.tracer;
  EXPECT_TRUE(tracer.Has(ITracer::kDebug, "No stub was found for the given handle: 99, methodID: 4"));
  EXPECT_TRUE(tracer.Has(ITracer::kDebug, "Failed to release a stub for the given handle: 99"));
  EXPECT_TRUE(tracer.Has(ITracer::kDebug, "Unknown service call id = 1"));

  // A release request takes the peer's references away.
  EXPECT_EQ(served.refs, 1);
  const Bytes give = release(handle, 1);
  types::byte_vector_t reply;
  EXPECT_EQ(stub->ProcessRequest(nullptr, give.data(), give.size(), reply), sOk);
  EXPECT_EQ(served.refs, 0);
}

// The served object reaches the serving connection and the caller's context
// through the call's chain.
TEST_F(ConnectionTest, TheServedCallReachesTheConnectionAndTheContext) {
  // The chain is checked through a stub of our own registered for IShapes.
  class ChainStub : public oxa::test::Counted<IObjectStub2> {
   public:
    result_t Invoke(std::uint32_t, const void*, std::uint32_t, types::byte_vector_t&, IObject* chain) override {
      void* out = nullptr;
      connectionAnswer = chain->QueryInterface(iid_of<IORPCConnection>, &out);
      if (out) static_cast<IObject*>(out)->Release();
      out = nullptr;
      registryAnswer = chain->QueryInterface(iid_of<remoting::IStubRegistry2>, &out);
      if (out) static_cast<IObject*>(out)->Release();
      out = nullptr;
      contextAnswer = chain->QueryInterface(iid_of<IShapes>, &out);
      if (out) static_cast<IObject*>(out)->Release();
      return sOk;
    }
    result_t OnShutdown() override { return sOk; }
    result_t connectionAnswer = eUnexpected;
    result_t registryAnswer = eUnexpected;
    result_t contextAnswer = eUnexpected;
  };
  ChainStub chainStub;
  class OneStubFactory : public oxa::test::Counted<IPSFactory> {
   public:
    explicit OneStubFactory(IObjectStub2* stub) : m_stub(stub) {}
    result_t CreateProxyObject(iid_t, IORPCConnection*, std::uint32_t, std::uint32_t, void**) override {
      return eNotImplemented;
    }
    result_t CreateStubObject(iid_t, IObject*, IObjectStub2** out) override {
      m_stub->AddRef();
      *out = m_stub;
      return sOk;
    }

   private:
    IObjectStub2* m_stub;
  };
  OneStubFactory factory(&chainStub);
  objptr_t<IPSFactoryRegistry> factories;
  ASSERT_EQ(server->services.Locator()->GetInterface(iid_of<IPSFactoryRegistry>, 0, factories.receive()), sOk);
  constexpr iid_t kProbeIid = 0x0e57a0ffu;
  factories->RegisterFactory(kProbeIid, &factory);
  shapes::Shapes served;
  std::uint64_t handle = 0;
  ASSERT_EQ(RegistryOf(server->connection)->RegisterStub(kProbeIid, static_cast<IShapes*>(&served), &handle), sOk);

  types::byte_vector_t request;
  ASSERT_EQ(remoting::BuildCallRequest(handle, 0, nullptr, 0, request), sOk);
  shapes::Shapes context;  // answers IShapes
  types::byte_vector_t reply;
  EXPECT_EQ(server->transport.receiver->ProcessRequest(static_cast<IShapes*>(&context), request.data(), request.size(),
                                                       reply),
            sOk);
  EXPECT_EQ(chainStub.connectionAnswer, sOk);
  EXPECT_EQ(chainStub.registryAnswer, sOk);
  EXPECT_EQ(chainStub.contextAnswer, sOk);
  EXPECT_EQ(context.refs, 0);

  ASSERT_EQ(server->connection->Close(), sOk);
  EXPECT_EQ(chainStub.refs, 0);
  EXPECT_EQ(served.refs, 0);
  EXPECT_EQ(factories->UnregisterFactory(kProbeIid), sOk);
  EXPECT_EQ(factory.refs, 0);
}

// The stub outlives a connection that went: it no longer reaches it.
TEST(SendReceiveStubTest, AStubWhoseConnectionWentRefusesToDisconnectIt) {
  const std::int32_t baseline = oxa::detail::ModuleObjectCount();
  {
    ConnectionProcess services;
    FakeTransport transport;
    HeapConnectionObject* connection = nullptr;
    ASSERT_EQ(CreateConnectionPair(services.Locator(), &connection), sOk);
    ASSERT_EQ(connection->Attach(&transport, nullptr), sOk);
    ASSERT_EQ(connection->Start(), sOk);
    ISendReceiveStub2* stub = transport.receiver;
    stub->AddRef();
    EXPECT_EQ(connection->Close(), sOk);
    connection->Release();
    EXPECT_EQ(transport.refs, 0);

    EXPECT_EQ(stub->ConnectionClosed(1), eInvalidState);
    const Bytes ping = Join({Le32(1), Bytes(8, 0), Bytes{5, 0, 0, 0, 0, 0, 0, 0}});
    types::byte_vector_t reply;
    EXPECT_LT(stub->ProcessRequest(nullptr, ping.data(), ping.size(), reply), 0);
    EXPECT_EQ(stub->Release(), 0u);
  }
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), baseline);
}

TEST(SendReceiveStubTest, TheClassFactoryMakesAnUnattachedConnection) {
  const std::int32_t baseline = oxa::detail::ModuleObjectCount();
  {
    ConnectionProcess services;
    objptr_t<IObjectFactory> factory;
    ASSERT_EQ(CreateConnectionClassFactory(services.Locator(), iid_of<IObjectFactory>, factory.receive()), sOk);
    EXPECT_EQ(factory->CreateInstance(services.Locator(), iid_of<IORPCConnection>, nullptr), eInvalidArgument);
    objptr_t<IORPCConnection> connection;
    ASSERT_EQ(factory->CreateInstance(services.Locator(), iid_of<IORPCConnection>, connection.receive()), sOk);
    types::byte_vector_t reply;
    EXPECT_EQ(connection->SendReceive(5, 0, 0, nullptr, reply), eConnectionClosing);
    EXPECT_EQ(connection->Close(), eConnectionClosing);
    void* registry = &reply;
    EXPECT_EQ(connection->QueryInterface(0, &registry),
              eNoInterface);  // no registry before Attach
    EXPECT_EQ(registry, nullptr);
    objptr_t<IRemoteAccessControl> access;
    ASSERT_EQ(connection->QueryInterface(iid_of<IRemoteAccessControl>, access.receive()), sOk);
    EXPECT_EQ(access->SetAccessibleServiceLocator(nullptr), sOk);
  }
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), baseline);
}

}  // namespace
}  // namespace oxa::remote_test
