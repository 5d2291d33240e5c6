#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "oxa/rtl/object.h"
#include "oxa/tracer/idemultiplexor_channel_configurator.h"
#include "oxa/tracer/imemory_channel_configurator.h"
#include "tracer/console_channel.h"
#include "tracer/demultiplexor_channel.h"
#include "tracer/memory_channel.h"
#include "tracer_fakes.h"

namespace {

using namespace oxa;
using oxa::test::FakeLocator;
using oxa::test::RecordingChannel;
using tracer::TraceRecord;

TraceRecord Record(const std::string& prefix, const std::string& text) {
  TraceRecord r;
  r.prefix = {prefix.data(), prefix.data() + prefix.size()};
  r.text = {text.data(), text.data() + text.size()};
  r.message = r.text;
  r.level = 700;
  return r;
}

// --- demultiplexor --------------------------------------------------------------------

using DemuxObject = Object<tracer::DemultiplexorChannel, LocatorObjectFactory>;

class DemultiplexorTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CreateObject(&locator, &demux), sOk); }
  void TearDown() override {
    if (demux) demux->Release();
    EXPECT_EQ(locator.allocator.live.load(), 0);
    for (auto* c : {&a, &b, &c}) EXPECT_EQ(c->refs.load(), 0);
  }

  FakeLocator locator;
  RecordingChannel a, b, c;
  DemuxObject* demux = nullptr;
};

TEST_F(DemultiplexorTest, EveryChannelGetsEveryLineInTheOrderOfAddition) {
  const std::string prefix = "p ", text = "fan-out";
  const TraceRecord record = Record(prefix, text);
  EXPECT_EQ(demux->Write(&record), sOk);  // no channels: nothing written, still 0

  // A recording sequence shared by the three shows the order of the calls.
  std::vector<int> order;
  struct Ordered : RecordingChannel {
    std::vector<int>* order;
    int id;
    result_t Write(const TraceRecord* r) override {
      order->push_back(id);
      return RecordingChannel::Write(r);
    }
  } first, second, third;
  first.order = second.order = third.order = &order;
  first.id = 1, second.id = 2, third.id = 3;
  ASSERT_EQ(demux->AddChannel(&second), sOk);
  ASSERT_EQ(demux->AddChannel(&first), sOk);
  ASSERT_EQ(demux->AddChannel(&third), sOk);
  EXPECT_EQ(demux->Write(&record), sOk);
  EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
  for (auto* ch : {&first, &second, &third}) {
    ASSERT_EQ(ch->Lines().size(), 1u);
    EXPECT_EQ(ch->Lines()[0].prefix, "p ");
    EXPECT_EQ(ch->Lines()[0].text, "fan-out");
    EXPECT_EQ(ch->refs.load(), 1);
  }
  demux->Release();
  demux = nullptr;
  for (auto* ch : {&first, &second, &third}) EXPECT_EQ(ch->refs.load(), 0);
}

TEST_F(DemultiplexorTest, AChannelAddedTwiceIsRemovedOneEntryAtATime) {
  const std::string prefix, text = "twice";
  const TraceRecord record = Record(prefix, text);
  ASSERT_EQ(demux->AddChannel(&a), sOk);
  ASSERT_EQ(demux->AddChannel(&a), sOk);
  EXPECT_EQ(a.refs.load(), 2);
  EXPECT_EQ(demux->Write(&record), sOk);
  EXPECT_EQ(a.Lines().size(), 2u);

  ASSERT_EQ(demux->RemoveChannel(&a), sOk);
  EXPECT_EQ(a.refs.load(), 1);
  EXPECT_EQ(demux->Write(&record), sOk);
  EXPECT_EQ(a.Lines().size(), 3u);
  ASSERT_EQ(demux->RemoveChannel(&a), sOk);
  EXPECT_EQ(a.refs.load(), 0);
  EXPECT_EQ(demux->RemoveChannel(&a), eNotFound);
}

TEST_F(DemultiplexorTest, RefusesNullAndUnknownChannels) {
  EXPECT_EQ(demux->AddChannel(nullptr), eInvalidArgument);
  EXPECT_EQ(demux->RemoveChannel(nullptr), eInvalidArgument);
  EXPECT_EQ(demux->RemoveChannel(&a), eNotFound);
  ASSERT_EQ(demux->AddChannel(&a), sOk);
  EXPECT_EQ(demux->RemoveChannel(&b), eNotFound);
  // Removing keeps the order of the others.
  ASSERT_EQ(demux->AddChannel(&b), sOk);
  ASSERT_EQ(demux->AddChannel(&c), sOk);
  ASSERT_EQ(demux->RemoveChannel(&b), sOk);
  EXPECT_EQ(b.refs.load(), 0);
  ASSERT_EQ(demux->RemoveChannel(&a), sOk);
  ASSERT_EQ(demux->RemoveChannel(&c), sOk);

  void* out = nullptr;
  ASSERT_EQ(demux->QueryInterface(0x70c7905au, &out), sOk);
  EXPECT_EQ(out, static_cast<void*>(static_cast<tracer::IDemultiplexorChannelConfigurator*>(demux)));
  demux->Release();
  EXPECT_EQ(demux->QueryInterface(0xc0d69049u, &out), eNoInterface);
}

TEST_F(DemultiplexorTest, AFailingOrThrowingChannelDoesNotKeepTheLineFromTheOthers) {
  const std::string prefix, text = "survives";
  const TraceRecord record = Record(prefix, text);
  a.result = eOutOfSpace;
  b.throws = true;
  ASSERT_EQ(demux->AddChannel(&a), sOk);
  ASSERT_EQ(demux->AddChannel(&b), sOk);
  ASSERT_EQ(demux->AddChannel(&c), sOk);
  EXPECT_EQ(demux->Write(&record), sOk);
  EXPECT_EQ(a.writes.load(), 1);
  EXPECT_EQ(b.writes.load(), 1);
  ASSERT_EQ(c.Lines().size(), 1u);
  EXPECT_EQ(c.Lines()[0].text, "survives");
}

TEST_F(DemultiplexorTest, ChannelsComeAndGoUnderConcurrentWriters) {
  ASSERT_EQ(demux->AddChannel(&a), sOk);
  std::atomic<bool> writing{true};
  std::thread changer([&] {
    while (writing.load()) {
      demux->AddChannel(&b);
      demux->RemoveChannel(&b);
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([&] {
      const std::string prefix = "w ", text = "line";
      const TraceRecord record = Record(prefix, text);
      for (int i = 0; i < 1000; ++i) EXPECT_EQ(demux->Write(&record), sOk);
    });
  }
  for (auto& t : writers) t.join();
  writing = false;
  changer.join();
  EXPECT_EQ(a.Lines().size(), 4000u);
  EXPECT_EQ(b.refs.load(), 0);
  ASSERT_EQ(demux->RemoveChannel(&a), sOk);
}

// --- console --------------------------------------------------------------------------

using ConsoleObject = Object<tracer::ConsoleChannel, LocatorObjectFactory>;

// Points standard output at another descriptor for a scope.
class RedirectedStdout {
 public:
  explicit RedirectedStdout(int fd) {
    std::fflush(stdout);
    m_saved = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
  }
  ~RedirectedStdout() {
    std::fflush(stdout);
    std::clearerr(stdout);
    dup2(m_saved, STDOUT_FILENO);
    close(m_saved);
  }

 private:
  int m_saved = -1;
};

TEST(ConsoleChannelTest, WritesPrefixTextAndANewlineToStandardOutput) {
  FakeLocator locator;
  ConsoleObject* console = nullptr;
  ASSERT_EQ(CreateObject(&locator, &console), sOk);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    RedirectedStdout redirect(fds[1]);
    const std::string prefix = "12:00:00.000\t", text = "to the console";
    const TraceRecord record = Record(prefix, text);
    EXPECT_EQ(console->Write(&record), sOk);
    const std::string empty;
    const TraceRecord bare = Record(empty, empty);
    EXPECT_EQ(console->Write(&bare), sOk);
  }
  close(fds[1]);
  std::string out;
  char chunk[256];
  for (ssize_t n; (n = read(fds[0], chunk, sizeof(chunk))) > 0;) out.append(chunk, static_cast<std::size_t>(n));
  close(fds[0]);
  EXPECT_EQ(out, "12:00:00.000\tto the console\n\n");
  console->Release();
  EXPECT_EQ(locator.allocator.live.load(), 0);
}

TEST(ConsoleChannelTest, AFailedStandardOutputIsReportedForEachLineAndThenReset) {
  FakeLocator locator;
  ConsoleObject* console = nullptr;
  ASSERT_EQ(CreateObject(&locator, &console), sOk);
  const std::string prefix, text = "lost";
  const TraceRecord record = Record(prefix, text);
  const int closed = open("/dev/null", O_RDONLY);  // writes to it fail
  ASSERT_GE(closed, 0);
  {
    RedirectedStdout redirect(closed);
    EXPECT_EQ(console->Write(&record), eFail);
    EXPECT_EQ(console->Write(&record), eFail);
  }
  close(closed);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    RedirectedStdout redirect(fds[1]);
    EXPECT_EQ(console->Write(&record), sOk);
  }
  close(fds[1]);
  close(fds[0]);
  console->Release();
}

// --- memory ---------------------------------------------------------------------------

using MemoryObject = Object<tracer::MemoryChannel, LocatorObjectFactory>;

class MemoryChannelTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CreateObject(&locator, &memory), sOk); }
  void TearDown() override {
    if (memory) memory->Release();
    EXPECT_EQ(locator.allocator.live.load(), 0);
  }

  char* Data() {
    char* data = nullptr;
    EXPECT_EQ(memory->GetBuffer(&data), sOk);
    return data;
  }
  std::uint32_t Size() {
    std::uint32_t size = 0;
    EXPECT_EQ(memory->GetBufferSize(&size), sOk);
    return size;
  }
  result_t Write(const std::string& prefix, const std::string& text) {
    const TraceRecord record = Record(prefix, text);
    return memory->Write(&record);
  }
  void ExpectHeader() {
    const auto* header = reinterpret_cast<const unsigned char*>(Data()) - 64;
    const std::uint64_t address = reinterpret_cast<std::uintptr_t>(static_cast<tracer::MemoryChannel*>(memory));
    static const char kMarker[] = "This is memory trace (oxa::trace::MemoryChannel)";
    struct {
      int offset;
      unsigned char value;
    } bytes[64];
    for (int i = 0; i < 8; ++i) bytes[i] = {i, static_cast<unsigned char>(address >> (8 * i))};
    for (int i = 0; i < 48; ++i) bytes[8 + i] = {8 + i, static_cast<unsigned char>(kMarker[i])};
    for (int i = 56; i < 60; ++i) bytes[i] = {i, 0};
    bytes[60] = {60, 0xD3};
    bytes[61] = {61, 0xE2};
    bytes[62] = {62, 0x97};
    bytes[63] = {63, 0xFC};
    for (const auto& b : bytes) EXPECT_EQ(header[b.offset], b.value) << "header byte " << b.offset;
  }

  FakeLocator locator;
  MemoryObject* memory = nullptr;
};

TEST_F(MemoryChannelTest, ANewChannelHasItsHeaderAndTheEndMarker) {
  EXPECT_EQ(Size(), 0x20000u);
  ExpectHeader();
  EXPECT_EQ(std::memcmp(Data(), "End of trace", 13), 0);
  // The data area is zero beyond the marker.
  for (std::uint32_t i = 13; i < 0x20000u; i += 4099) EXPECT_EQ(Data()[i], 0) << i;
  EXPECT_EQ(memory->GetBuffer(nullptr), eInvalidArgument);
  EXPECT_EQ(memory->GetBufferSize(nullptr), eInvalidArgument);
}

TEST_F(MemoryChannelTest, LinesFollowEachOtherWithTheEndMarkerBehind) {
  ASSERT_EQ(Write("INF\t", "first"), sOk);
  ASSERT_EQ(Write("", "second"), sOk);
  const char expected[] = "INF\tfirst\nsecond\nEnd of trace";
  EXPECT_EQ(std::memcmp(Data(), expected, sizeof(expected)), 0);
}

TEST_F(MemoryChannelTest, ALineMayTakeHalfTheDataAreaAndNoMore) {
  EXPECT_EQ(Write(std::string(35535, 'p'), std::string(30001, 't')), eBufferTooSmall);
  EXPECT_EQ(std::memcmp(Data(), "End of trace", 13), 0);  // unchanged
  ASSERT_EQ(Write(std::string(35535, 'p'), std::string(30000, 't')), sOk);
  EXPECT_EQ(Data()[65535], '\n');
  EXPECT_EQ(std::memcmp(Data() + 65536, "End of trace", 13), 0);
}

// Once the data area is full it begins with the half that stood just before the
// position, followed by the new line and the end marker.
TEST_F(MemoryChannelTest, AFullDataAreaKeepsItsNewestHalf) {
  std::string expectedKept;
  std::string all;
  for (int i = 0; all.size() + 1000 <= 0x20000u; ++i) {
    std::string text(999, static_cast<char>('a' + i % 26));
    ASSERT_EQ(Write("", text), sOk);
    all += text + "\n";
  }
  ASSERT_EQ(std::memcmp(Data(), all.data(), all.size()), 0);
  const std::string newest = std::string(999, '#');
  ASSERT_EQ(Write("", newest), sOk);
  const std::string kept = all.substr(all.size() - 65536);
  EXPECT_EQ(std::memcmp(Data(), kept.data(), kept.size()), 0);
  EXPECT_EQ(std::memcmp(Data() + 65536, (newest + "\n").data(), 1000), 0);
  EXPECT_EQ(std::memcmp(Data() + 66536, "End of trace", 13), 0);
  for (std::uint32_t i = 66536 + 13; i < 0x20000u; i += 1021) EXPECT_EQ(Data()[i], 0) << i;
}

TEST_F(MemoryChannelTest, ResizingKeepsTheNewestLinesAndTheHeader) {
  const struct {
    std::uint32_t size;
    std::string expectedStart;
  } cases[] = {
      // Growing keeps everything.
      {0x40000u, "0123456789\nabcdefghij\nEnd of trace"},
      // Shrinking below the position keeps the newest half of the new size.
      {16, "defghij\nEnd of t"},
      // Not below the position: the lines stay, the marker has no room left.
      {8, "defghij\n"},
  };
  ASSERT_EQ(Write("", "0123456789"), sOk);
  ASSERT_EQ(Write("", "abcdefghij"), sOk);
  for (const auto& c : cases) {
    ASSERT_EQ(memory->SetBufferSize(c.size), sOk) << c.size;
    EXPECT_EQ(Size(), c.size);
    ExpectHeader();
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(c.expectedStart.size(), c.size));
    EXPECT_EQ(std::string(Data(), n), c.expectedStart.substr(0, n)) << c.size;
  }
}

TEST_F(MemoryChannelTest, ASizeOfZeroLeavesOnlyTheHeaderAndRefusesEveryLine) {
  ASSERT_EQ(Write("", "gone"), sOk);
  ASSERT_EQ(memory->SetBufferSize(0), sOk);
  EXPECT_EQ(Size(), 0u);
  ExpectHeader();
  EXPECT_EQ(Write("", ""), eBufferTooSmall);
  EXPECT_EQ(Write("", "x"), eBufferTooSmall);
  ASSERT_EQ(memory->SetBufferSize(64), sOk);
  ASSERT_EQ(Write("", "back"), sOk);
  EXPECT_EQ(std::memcmp(Data(), "back\nEnd of trace", 18), 0);
}

TEST_F(MemoryChannelTest, ASizeThatCannotBeAllocatedChangesNothing) {
  ASSERT_EQ(Write("", "kept"), sOk);
  EXPECT_EQ(memory->SetBufferSize(0xffffffffu), eOutOfMemory);
  EXPECT_EQ(Size(), 0x20000u);
  ExpectHeader();
  EXPECT_EQ(std::memcmp(Data(), "kept\nEnd of trace", 18), 0);
}

TEST_F(MemoryChannelTest, TheEndMarkerIsCutToTheRoomLeft) {
  ASSERT_EQ(memory->SetBufferSize(20), sOk);
  ASSERT_EQ(Write("", "123456789"), sOk);  // 10 bytes used, 10 left
  EXPECT_EQ(std::string(Data(), 20), std::string("123456789\nEnd of tra"));
}

TEST_F(MemoryChannelTest, ConcurrentWritersKeepTheirLinesWhole) {
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([&, w] {
      const std::string text(50, static_cast<char>('A' + w));
      for (int i = 0; i < 2000; ++i) EXPECT_EQ(Write("", text), sOk);
    });
  }
  for (auto& t : writers) t.join();
  // Every complete line in the area is one writer's 50 letters.
  const std::string area(Data(), Size());
  std::size_t start = area.find('\n') + 1;  // the first line may be cut by a wrap
  const std::size_t end = area.find("End of trace");
  ASSERT_NE(end, std::string::npos);
  int lines = 0;
  while (start < end) {
    const std::size_t nl = area.find('\n', start);
    ASSERT_NE(nl, std::string::npos);
    const std::string line = area.substr(start, nl - start);
    ASSERT_EQ(line.size(), 50u);
    EXPECT_EQ(line, std::string(50, line[0]));
    start = nl + 1;
    ++lines;
  }
  EXPECT_GT(lines, 1000);
}

}  // namespace
