#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "class_id_tables.h"
#include "oxa/iobject_factory.h"
#include "oxa/iservice_locator.h"
#include "oxa/rtl/datetime.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/trace_stream.h"
#include "oxa/tracer/itracer_configurator.h"
#include "oxa/tracer/trace_level.h"
#include "tracer/tracer_impl.h"
#include "tracer_fakes.h"

namespace {

using namespace oxa;
using oxa::test::FakeLocator;
using oxa::test::RecordingChannel;
using tracer::ITracerConfigurator;
using tracer::TracerImpl;
using TracerObject = Object<TracerImpl, LocatorObjectFactory>;

class TracerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CreateObject(&locator, &object), sOk); }
  void TearDown() override {
    if (object) object->Release();
    // Every message buffer and the tracer itself went back to the allocator, and every
    // reference to the channel was returned.
    EXPECT_EQ(locator.allocator.live.load(), 0);
    EXPECT_EQ(channel.refs.load(), 0);
  }

  ITracer* tracer() { return object; }
  ITracerConfigurator* configurator() { return object; }

  // One whole line at level, as components write them.
  result_t Trace(ITracer::TraceLevel level, const char* text) {
    char* buffer = nullptr;
    const result_t r = tracer()->CreateMessage(level, &buffer, 512);
    if (r != sOk) return r;
    std::strcpy(buffer, text);
    return tracer()->WriteMessage(buffer, -1);
  }

  FakeLocator locator;
  RecordingChannel channel;
  TracerObject* object = nullptr;
};

TEST(TraceLevelNames, LevelsAreNamedAfterTheirHundred) {
  const struct {
    std::uint32_t level;
    const char* name;
  } cases[] = {{0, "NON"},    {99, "NON"},   {100, "ALW"},  {199, "ALW"},  {200, "CRT"},   {250, "CRT"},
               {300, "ERR"},  {400, "DNG"},  {500, "WRN"},  {600, "IMP"},  {700, "INF"},   {800, "DBG"},
               {900, "PRN"},  {950, "PRN"},  {1000, "ANY"}, {1050, "ANY"}, {1099, "ANY"},  {1100, "UNK"},
               {5000, "UNK"}, {0xffffffffu, "UNK"}};
  for (const auto& c : cases) EXPECT_STREQ(tracer::LevelName(c.level), c.name) << c.level;
}

TEST_F(TracerTest, ANewTracerRefusesEveryMessageUntilItHasARootChannel) {
  for (ITracer::TraceLevel level : {0u, 100u, 1000u}) {
    char* buffer = nullptr;
    EXPECT_EQ(tracer()->CreateMessage(level, &buffer, 512), eNotMatched);
    EXPECT_EQ(buffer, nullptr);
  }
  // Only the tracer itself lives in the allocator: a refused line allocates nothing.
  EXPECT_EQ(locator.allocator.live.load(), 1);

  ASSERT_EQ(configurator()->SetRootChannel(&channel), sOk);
  EXPECT_EQ(Trace(700, "hello"), sOk);
  ASSERT_EQ(channel.Lines().size(), 1u);
  EXPECT_EQ(channel.Lines()[0].text, "hello");
  ASSERT_EQ(configurator()->SetRootChannel(nullptr), sOk);
}

TEST_F(TracerTest, LinesPassWhenTheirLevelIsAtMostTheMaximum) {
  ASSERT_EQ(configurator()->SetRootChannel(&channel), sOk);
  ITracer::TraceLevel initial = 0;
  ASSERT_EQ(configurator()->GetMaxLevel(&initial), sOk);
  EXPECT_EQ(initial, 1000u);

  const struct {
    ITracer::TraceLevel maximum;
    ITracer::TraceLevel level;
    bool accepted;
  } cases[] = {{1000, 1000, true},  {1000, 1001, false}, {700, 700, true},         {700, 701, false},
               {700, 0, true},      {0, 0, true},        {0, 1, false},            {300, 299, true},
               {300, 0xffffffffu, false}, {0xffffffffu, 0xffffffffu, true}};
  for (const auto& c : cases) {
    ASSERT_EQ(configurator()->SetMaxLevel(c.maximum), sOk);
    ITracer::TraceLevel maximum = 0;
    ASSERT_EQ(configurator()->GetMaxLevel(&maximum), sOk);
    EXPECT_EQ(maximum, c.maximum);
    const int before = channel.writes.load();
    EXPECT_EQ(Trace(c.level, "x"), c.accepted ? sOk : eNotMatched) << c.maximum << " " << c.level;
    EXPECT_EQ(channel.writes.load() - before, c.accepted ? 1 : 0);
  }
  ASSERT_EQ(configurator()->SetRootChannel(nullptr), sOk);
}

TEST_F(TracerTest, CreateMessageWithoutABufferPointerIsAnInvalidArgument) {
  ASSERT_EQ(configurator()->SetRootChannel(&channel), sOk);
  EXPECT_EQ(tracer()->CreateMessage(700, nullptr, 16), eInvalidArgument);
  EXPECT_EQ(tracer()->WriteMessage(nullptr, 0), eInvalidArgument);
  ASSERT_EQ(configurator()->SetRootChannel(nullptr), sOk);
}

TEST_F(TracerTest, AResizedBufferKeepsItsContentsAndItsLevel) {
  ASSERT_EQ(configurator()->SetRootChannel(&channel), sOk);
  char* buffer = nullptr;
  ASSERT_EQ(tracer()->CreateMessage(700, &buffer, 8), sOk);
  std::memcpy(buffer, "abcdefg", 8);
  // Lowering the maximum below the message's level does not touch a message in flight,
  // and the level given with a resize is ignored.
  ASSERT_EQ(configurator()->SetMaxLevel(100), sOk);
  for (std::uint32_t size : {4096u, 100000u, 9u}) {
    ASSERT_EQ(tracer()->CreateMessage(999, &buffer, size), sOk) << size;
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(buffer, "abcdefg");
  }
  EXPECT_EQ(tracer()->WriteMessage(buffer, -1), sOk);
  const auto lines = channel.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, 700u);
  EXPECT_EQ(lines[0].text, "abcdefg");
  ASSERT_EQ(configurator()->SetRootChannel(nullptr), sOk);
}

TEST_F(TracerTest, AFailedResizeFreesTheBufferAndClearsThePointer) {
  ASSERT_EQ(configurator()->SetRootChannel(&channel), sOk);
  char* buffer = nullptr;
  ASSERT_EQ(tracer()->CreateMessage(700, &buffer, 8), sOk);
  locator.allocator.failReallocate = true;
  EXPECT_EQ(tracer()->CreateMessage(700, &buffer, 4096), eOutOfMemory);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(locator.allocator.live.load(), 1);  // the tracer only

  // A size whose block would not fit 32 bits fails the same way.
  locator.allocator.failReallocate = false;
  ASSERT_EQ(tracer()->CreateMessage(700, &buffer, 8), sOk);
  EXPECT_EQ(tracer()->CreateMessage(700, &buffer, 0xfffffffeu), eOutOfMemory);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(tracer()->CreateMessage(700, &buffer, 0xfffffffeu), eOutOfMemory);
  EXPECT_EQ(buffer, nullptr);

  locator.allocator.failAllocate = true;
  EXPECT_EQ(tracer()->CreateMessage(700, &buffer, 8), eOutOfMemory);
  EXPECT_EQ(buffer, nullptr);
  locator.allocator.failAllocate = false;
  EXPECT_EQ(channel.writes.load(), 0);
  ASSERT_EQ(configurator()->SetRootChannel(nullptr), sOk);
}

TEST_F(TracerTest, WriteMessageTakesTheGivenLengthOrUpToTheZero) {
  ASSERT_EQ(configurator()->SetRootChannel(&channel), sOk);
  const struct {
    std::int32_t length;
    const char* expected;
  } cases[] = {{-1, "line text"}, {0, ""}, {4, "line"}, {9, "line text"}};
  for (const auto& c : cases) {
    char* buffer = nullptr;
    ASSERT_EQ(tracer()->CreateMessage(700, &buffer, 32), sOk);
    std::strcpy(buffer, "line text");
    EXPECT_EQ(tracer()->WriteMessage(buffer, c.length), sOk);
    EXPECT_EQ(channel.Lines().back().text, c.expected) << c.length;
    EXPECT_EQ(channel.Lines().back().message, c.expected) << c.length;
  }
  // A length below -1 is refused, and the buffer is taken over all the same.
  char* buffer = nullptr;
  ASSERT_EQ(tracer()->CreateMessage(700, &buffer, 32), sOk);
  EXPECT_EQ(tracer()->WriteMessage(buffer, -2), eInvalidArgument);
  ASSERT_EQ(configurator()->SetRootChannel(nullptr), sOk);
}

TEST_F(TracerTest, RemovingTheRootChannelBeforeTheWriteDropsTheLine) {
  ASSERT_EQ(configurator()->SetRootChannel(&channel), sOk);
  char* buffer = nullptr;
  ASSERT_EQ(tracer()->CreateMessage(700, &buffer, 32), sOk);
  std::strcpy(buffer, "late");
  ASSERT_EQ(configurator()->SetRootChannel(nullptr), sOk);
  EXPECT_EQ(tracer()->WriteMessage(buffer, -1), sFalse);
  EXPECT_EQ(channel.writes.load(), 0);
}

TEST_F(TracerTest, TheRecordCarriesTimeProcessAndThread) {
  // 2000-01-01 00:00:00.1234567 UTC.
  test::ManualClock clock(std::timespec{946684800, 123456789});
  datetime::ScopedClockProvider useClock(clock);
  ASSERT_EQ(configurator()->SetRootChannel(&channel), sOk);
  ASSERT_EQ(Trace(300, "stamped"), sOk);
  const auto lines = channel.Lines();
  ASSERT_EQ(lines.size(), 1u);
  const test::Line& line = lines[0];
  EXPECT_EQ(line.timestamp, 125911584000000000ull + 1234560ull);  // microsecond resolution
  EXPECT_EQ(line.level, 300u);
  EXPECT_EQ(line.processId, static_cast<std::int32_t>(getpid()));
  EXPECT_EQ(line.threadId, static_cast<std::uint64_t>(pthread_self()));
  EXPECT_EQ(line.auxiliaryValue, 0u);
  EXPECT_TRUE(line.prefixNull);
  EXPECT_TRUE(line.categoryNull);
  EXPECT_EQ(line.message, "stamped");

  // Another thread is told apart.
  std::uint64_t otherThread = 0;
  std::thread([&] {
    ASSERT_EQ(Trace(300, "other"), sOk);
    otherThread = static_cast<std::uint64_t>(pthread_self());
  }).join();
  EXPECT_EQ(channel.Lines().back().threadId, otherThread);
  EXPECT_NE(otherThread, line.threadId);
  ASSERT_EQ(configurator()->SetRootChannel(nullptr), sOk);
}

TEST_F(TracerTest, AFailingChannelNeverBreaksTheWriter) {
  ASSERT_EQ(configurator()->SetRootChannel(&channel), sOk);
  channel.result = eOutOfSpace;
  EXPECT_EQ(Trace(700, "refused"), eOutOfSpace);
  channel.result = sOk;

  // A channel that throws: the writer gets a result code, the buffer goes back, and the
  // trace stream (which cannot throw) goes on to the next line.
  channel.throws = true;
  EXPECT_EQ(Trace(700, "thrown"), eUnknownException);
  char* buffer = nullptr;
  ASSERT_EQ(tracer()->CreateMessage(700, &buffer, 512), sOk);
  detail::TraceStream s(tracer(), buffer, 512);
  s << "stream " << 42;
  s.Commit();
  channel.throws = false;
  EXPECT_EQ(Trace(700, "after"), sOk);
  EXPECT_EQ(channel.Lines().back().text, "after");
  EXPECT_EQ(channel.writes.load(), 4);
  ASSERT_EQ(configurator()->SetRootChannel(nullptr), sOk);
}

TEST_F(TracerTest, TheConfiguratorCountsItsChannelReferences) {
  RecordingChannel other;
  ASSERT_EQ(configurator()->SetRootChannel(&channel), sOk);
  EXPECT_EQ(channel.refs.load(), 1);
  // Setting the same channel again keeps it (the new reference comes first).
  ASSERT_EQ(configurator()->SetRootChannel(&channel), sOk);
  EXPECT_EQ(channel.refs.load(), 1);

  tracer::IChannel* got = nullptr;
  ASSERT_EQ(configurator()->GetRootChannel(&got), sOk);
  EXPECT_EQ(got, &channel);
  EXPECT_EQ(channel.refs.load(), 2);
  got->Release();

  ASSERT_EQ(configurator()->SetRootChannel(&other), sOk);
  EXPECT_EQ(channel.refs.load(), 0);
  EXPECT_EQ(other.refs.load(), 1);
  ASSERT_EQ(configurator()->SetRootChannel(nullptr), sOk);
  EXPECT_EQ(other.refs.load(), 0);
  ASSERT_EQ(configurator()->GetRootChannel(&got), sOk);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(configurator()->GetRootChannel(nullptr), eInvalidArgument);
  EXPECT_EQ(configurator()->GetMaxLevel(nullptr), eInvalidArgument);
}

TEST_F(TracerTest, AnswersTheTracerAndTheConfiguratorOnly) {
  void* out = nullptr;
  ASSERT_EQ(object->QueryInterface(0, &out), sOk);
  EXPECT_EQ(out, static_cast<void*>(static_cast<ITracer*>(object)));
  object->Release();
  ASSERT_EQ(object->QueryInterface(iid_of<ITracer>, &out), sOk);
  EXPECT_EQ(out, static_cast<void*>(static_cast<ITracer*>(object)));
  object->Release();
  ASSERT_EQ(object->QueryInterface(0xfa0ce748u, &out), sOk);
  EXPECT_EQ(out, static_cast<void*>(static_cast<ITracerConfigurator*>(object)));
  object->Release();
  out = &out;
  EXPECT_EQ(object->QueryInterface(tracer::IChannel::kIid, &out), eNoInterface);
  EXPECT_EQ(out, nullptr);
}

// Writers trace while another thread keeps swapping the root channel between two channels
// and none: every line reaches exactly one channel whole, or is refused or dropped, and
// no reference or buffer is lost.
TEST_F(TracerTest, TheRootChannelCanBeSwappedUnderConcurrentWriters) {
  RecordingChannel other;
  constexpr int kWriters = 4;
  constexpr int kLines = 2000;
  std::atomic<bool> writing{true};
  std::atomic<int> delivered{0}, notMatched{0}, dropped{0}, swaps{0};

  std::thread swapper([&] {
    tracer::IChannel* channels[] = {&channel, &other, nullptr};
    for (int i = 0; writing.load(); ++i) {
      configurator()->SetRootChannel(channels[i % 3]);
      configurator()->SetMaxLevel(i % 5 == 0 ? 100 : 1000);
      ++swaps;
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      while (swaps.load() == 0) std::this_thread::yield();
      for (int i = 0; i < kLines; ++i) {
        const std::string text = "writer " + std::to_string(w) + " line " + std::to_string(i);
        const result_t r = Trace(700, text.c_str());
        if (r == sOk) ++delivered;
        else if (r == eNotMatched) ++notMatched;
        else if (r == sFalse) ++dropped;
        else ADD_FAILURE() << std::hex << r;
      }
    });
  }
  for (auto& t : writers) t.join();
  writing = false;
  swapper.join();
  ASSERT_EQ(configurator()->SetRootChannel(nullptr), sOk);

  EXPECT_EQ(delivered + notMatched + dropped, kWriters * kLines);
  auto lines = channel.Lines();
  const auto more = other.Lines();
  lines.insert(lines.end(), more.begin(), more.end());
  EXPECT_EQ(static_cast<int>(lines.size()), delivered.load());
  for (const auto& line : lines) {
    EXPECT_EQ(line.text.rfind("writer ", 0), 0u) << line.text;
    EXPECT_EQ(line.level, 700u);
  }
  EXPECT_EQ(other.refs.load(), 0);
}

TEST(TracerCreation, TheClassIdGivesATracerInTheLocatorsMemory) {
  FakeLocator locator;
  {
    objptr_t<IObjectFactory> factory;
    ASSERT_EQ(services::GetModuleObjectFactory(&locator, tracer::kClsidTracer, factory.receive_typed()), sOk);
    objptr_t<ITracerConfigurator> configurator;
    ASSERT_EQ(factory->CreateInstance(&locator, iid_of<ITracerConfigurator>, configurator.receive()), sOk);
    EXPECT_EQ(locator.allocator.live.load(), 1);
    ITracer::TraceLevel level = 0;
    EXPECT_EQ(configurator->GetMaxLevel(&level), sOk);
    EXPECT_EQ(level, 1000u);
  }
  EXPECT_EQ(locator.allocator.live.load(), 0);
  EXPECT_EQ(locator.allocator.refs.load(), 0);
}

TEST(TracerCreation, ALocatorWithoutAnAllocatorFailsTheCreation) {
  FakeLocator locator;
  locator.serveAllocator = false;
  Object<TracerImpl, SimpleObjectFactory>* simple = nullptr;
  EXPECT_EQ(CreateObject(&locator, &simple), eNoInterface);
  EXPECT_EQ(simple, nullptr);
  TracerObject* located = nullptr;
  EXPECT_EQ(CreateObject(&locator, &located), eNoInterface);
  EXPECT_EQ(located, nullptr);
}

// The root service locator of a process without a parent makes this tracer: it refuses
// lines until the host gives it a channel through its configurator.
TEST(TracerCreation, TheRootLocatorsTracerTakesAChannelFromTheHost) {
  objptr_t<IObjectFactory> factory;
  ASSERT_EQ(services::GetModuleObjectFactory(nullptr, kClsidRootServiceLocator, factory.receive_typed()), sOk);
  objptr_t<IServiceLocator> root;
  ASSERT_EQ(factory->CreateInstance(nullptr, iid_of<IServiceLocator>, root.receive()), sOk);
  objptr_t<ITracer> tracer;
  ASSERT_EQ(root->GetInterface(iid_of<ITracer>, 0, tracer.receive()), sOk);

  char* buffer = nullptr;
  EXPECT_EQ(tracer->CreateMessage(300, &buffer, 512), eNotMatched);
  objptr_t<ITracerConfigurator> configurator;
  ASSERT_EQ(tracer->QueryInterface(iid_of<ITracerConfigurator>, configurator.receive()), sOk);
  RecordingChannel channel;
  ASSERT_EQ(configurator->SetRootChannel(&channel), sOk);
  ASSERT_EQ(tracer->CreateMessage(300, &buffer, 512), sOk);
  std::strcpy(buffer, "from the host");
  EXPECT_EQ(tracer->WriteMessage(buffer, -1), sOk);
  ASSERT_EQ(configurator->SetRootChannel(nullptr), sOk);
  bool found = false;
  for (const auto& line : channel.Lines()) found = found || line.text == "from the host";
  EXPECT_TRUE(found);
  EXPECT_EQ(channel.refs.load(), 0);
}

}  // namespace
