#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "oxa/remoting/async_result.h"
#include "oxa/rtl/object.h"

namespace {

using namespace oxa;
using namespace oxa::remoting;
using ResultObject = Object<AsyncResult, SimpleObjectFactory>;

// A report that the handler received.
struct Report {
  std::uint32_t handleLow, handleHigh;
  std::uint16_t methodId;
  result_t code;
  std::string reply;
  const AsyncCallRecord* record;
  std::uint64_t callNumber;
};

class RecordingHandler : public IAsyncResultHandler {
 public:
  std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++refs); }
  std::uint32_t Release() override { return static_cast<std::uint32_t>(--refs); }
  result_t QueryInterface(iid_t, void** out) override {
    *out = nullptr;
    return eNoInterface;
  }
  result_t OnSending(std::uint32_t, std::uint32_t, std::uint16_t, const std::uint8_t*, const std::uint8_t*,
                     IAsyncRemoteResult*) override {
    return sOk;
  }
  result_t OnCompleted(std::uint32_t handleLow, std::uint32_t handleHigh, std::uint16_t methodId, result_t code,
                       const std::uint8_t* begin, const std::uint8_t* end, const AsyncCallRecord* record) override {
    std::lock_guard<std::mutex> guard(mutex);
    reports.push_back({handleLow, handleHigh, methodId, code,
                       begin ? std::string(reinterpret_cast<const char*>(begin), reinterpret_cast<const char*>(end))
                             : std::string(),
                       record, record->callNumber});
    return sOk;
  }
  std::vector<Report> Reports() {
    std::lock_guard<std::mutex> guard(mutex);
    return reports;
  }

  std::atomic<int> refs{0};
  std::mutex mutex;
  std::vector<Report> reports;
};

// A transport that records cancellations; with completeOnCancel it completes the call at
// once on the cancelling thread, as a direct incoming queue does.
class FakeTransport : public IAsyncConnection {
 public:
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  result_t QueryInterface(iid_t, void** out) override {
    *out = nullptr;
    return eNoInterface;
  }
  result_t SendAsync(std::uint64_t, const std::uint8_t*, const std::uint8_t*, AsyncCallEntryList*,
                     IAsyncConnectionCallback*) override {
    return sOk;
  }
  result_t CancelAsync(std::uint64_t callNumber) override {
    ++cancels;
    lastCancelled = callNumber;
    if (completeOnCancel && callback) {
      IAsyncConnectionCallback* c = callback;
      callback = nullptr;
      c->OnReply(callNumber, eCancelled, nullptr, nullptr);
      return sOk;
    }
    return MakeResult(0x80020224u);
  }

  std::atomic<int> cancels{0};
  std::atomic<std::uint64_t> lastCancelled{0};
  bool completeOnCancel = false;
  IAsyncConnectionCallback* callback = nullptr;
};

class AsyncResultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ResultObject::Create(nullptr, &result), sOk);
    ASSERT_EQ(result->Init(0x11, 0x22, 0xaabbccdd, 0x01020304, 7, 42, &handler, &transport), sOk);
    EXPECT_EQ(handler.refs.load(), 1);
  }
  void TearDown() override {
    if (result) result->Release();
    EXPECT_EQ(handler.refs.load(), 0);
  }
  void Destroy() {
    result->Release();
    result = nullptr;
  }

  RecordingHandler handler;
  FakeTransport transport;
  ResultObject* result = nullptr;
};

TEST_F(AsyncResultTest, AReplyReachesTheHandlerOnceWithTheCallsIdentity) {
  const std::uint8_t reply[] = {'o', 'k'};
  EXPECT_EQ(result->OnReply(999, sOk, reply, reply + 2), sOk);
  auto reports = handler.Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].handleLow, 0xaabbccddu);
  EXPECT_EQ(reports[0].handleHigh, 0x01020304u);
  EXPECT_EQ(reports[0].methodId, 7u);
  EXPECT_EQ(reports[0].code, sOk);
  EXPECT_EQ(reports[0].reply, "ok");
  EXPECT_EQ(reports[0].callNumber, 42u);
  const AsyncCallRecord* record = nullptr;
  ASSERT_EQ(result->GetCallRecord(&record), sOk);
  EXPECT_EQ(reports[0].record, record);
  EXPECT_EQ(record->contextWord1, 0x11u);
  EXPECT_EQ(record->contextWord2, 0x22u);
  EXPECT_EQ(record->transport, &transport);
  EXPECT_TRUE(record->entries.empty());

  // Later completions and a cancel find the call completed.
  EXPECT_EQ(result->Complete(42, eFail, nullptr, nullptr), eInvalidState);
  EXPECT_EQ(result->Cancel(), eInvalidState);
  EXPECT_EQ(transport.cancels.load(), 1);

  // Destroying it asks the transport once more and tells the handler nothing new.
  Destroy();
  EXPECT_EQ(transport.cancels.load(), 2);
  EXPECT_EQ(transport.lastCancelled.load(), 42u);
  EXPECT_EQ(handler.Reports().size(), 1u);
}

TEST_F(AsyncResultTest, AResultThatNeverCompletedReportsCancellationWhenItGoes) {
  Destroy();
  const auto reports = handler.Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].code, eCancelled);
  EXPECT_EQ(reports[0].reply, "");
  EXPECT_EQ(reports[0].callNumber, 42u);
  EXPECT_EQ(transport.cancels.load(), 1);
}

TEST_F(AsyncResultTest, ACompletionAfterACancelIsRefused) {
  EXPECT_EQ(result->Cancel(), sOk);
  EXPECT_EQ(result->OnReply(42, sOk, nullptr, nullptr), eInvalidState);
  EXPECT_EQ(result->Cancel(), eInvalidState);
  const auto reports = handler.Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].code, eCancelled);
}

// With a direct incoming queue the transport's cancel completes the call at once on the
// cancelling thread: the handler still hears of it once.
TEST_F(AsyncResultTest, ACancelCompletedByTheTransportAtOnceReportsOnce) {
  transport.completeOnCancel = true;
  transport.callback = result;
  EXPECT_EQ(result->Cancel(), eInvalidState);
  const auto reports = handler.Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].code, eCancelled);
}

TEST_F(AsyncResultTest, InitCountsItsHandlerAndNeedsATransport) {
  // The same handler again: its count does not change.
  ASSERT_EQ(result->Init(1, 2, 3, 4, 5, 6, &handler, &transport), sOk);
  EXPECT_EQ(handler.refs.load(), 1);

  // Another handler replaces it.
  RecordingHandler other;
  ASSERT_EQ(result->Init(1, 2, 3, 4, 5, 6, &other, &transport), sOk);
  EXPECT_EQ(handler.refs.load(), 0);
  EXPECT_EQ(other.refs.load(), 1);

  // No handler: the one held is released and nobody is told.
  ASSERT_EQ(result->Init(1, 2, 3, 4, 5, 6, nullptr, &transport), sOk);
  EXPECT_EQ(other.refs.load(), 0);
  EXPECT_EQ(result->Cancel(), sOk);
  EXPECT_TRUE(other.Reports().empty());

  // Without a transport every field is stored and the answer is 0x80000046; Init clears
  // the completed flag.
  EXPECT_EQ(result->Init(0x5, 0x6, 0x7, 0x8, 9, 77, &handler, nullptr), eInvalidArgument);
  const AsyncCallRecord* record = nullptr;
  ASSERT_EQ(result->GetCallRecord(&record), sOk);
  EXPECT_EQ(record->callNumber, 77u);
  EXPECT_EQ(record->contextWord1, 0x5u);
  EXPECT_EQ(record->contextWord2, 0x6u);
  EXPECT_EQ(record->transport, nullptr);
  EXPECT_EQ(result->OnReply(77, sOk, nullptr, nullptr), sOk);
  const auto reports = handler.Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].handleLow, 0x7u);
  EXPECT_EQ(reports[0].methodId, 9u);
  EXPECT_EQ(result->GetCallRecord(nullptr), eInvalidArgument);
}

TEST_F(AsyncResultTest, BothFacesShareOneCount) {
  void* out = nullptr;
  ASSERT_EQ(result->QueryInterface(0, &out), sOk);
  EXPECT_EQ(out, static_cast<void*>(static_cast<IAsyncRemoteResult*>(result)));
  ASSERT_EQ(result->QueryInterface(0xbbb58941u, &out), sOk);
  EXPECT_EQ(out, static_cast<void*>(static_cast<IAsyncRemoteResult*>(result)));
  ASSERT_EQ(result->QueryInterface(0x86fe846du, &out), sOk);
  auto* callback = static_cast<IAsyncConnectionCallback*>(out);
  EXPECT_EQ(callback, static_cast<IAsyncConnectionCallback*>(result));
  out = &out;
  EXPECT_EQ(result->QueryInterface(0x729066c7u, &out), eNoInterface);
  EXPECT_EQ(out, nullptr);
  // Four references now: the creation's and three queries'. Dropping them through
  // either face destroys the result once, on the last one.
  EXPECT_EQ(callback->Release(), 3u);
  EXPECT_EQ(callback->Release(), 2u);
  EXPECT_EQ(static_cast<IAsyncRemoteResult*>(result)->Release(), 1u);
  EXPECT_TRUE(handler.Reports().empty());
  EXPECT_EQ(callback->Release(), 0u);
  result = nullptr;
  EXPECT_EQ(handler.Reports().size(), 1u);
}

// A reply from a queue thread races with the issuer's cancel: exactly one of them reaches
// the handler.
TEST(AsyncResultRace, CompletionAndCancelReportExactlyOnce) {
  FakeTransport transport;
  for (int round = 0; round < 200; ++round) {
    RecordingHandler handler;
    ResultObject* result = nullptr;
    ASSERT_EQ(ResultObject::Create(nullptr, &result), sOk);
    ASSERT_EQ(result->Init(0, 0, 1, 0, 1, static_cast<std::uint64_t>(round), &handler, &transport), sOk);
    result->AddRef();  // the transport's reference while the call is pending
    std::atomic<int> firsts{0};
    std::thread completer([&] {
      const std::uint8_t reply[] = {1};
      if (result->OnReply(static_cast<std::uint64_t>(round), sOk, reply, reply + 1) == sOk) ++firsts;
      result->Release();
    });
    if (result->Cancel() == sOk) ++firsts;
    completer.join();
    EXPECT_EQ(firsts.load(), 1);
    result->Release();
    EXPECT_EQ(handler.Reports().size(), 1u);
    EXPECT_EQ(handler.refs.load(), 0);
  }
}

}  // namespace
