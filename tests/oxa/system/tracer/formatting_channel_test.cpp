#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "oxa/rtl/datetime.h"
#include "oxa/rtl/object.h"
#include "oxa/tracer/iformatting_channel_configurator.h"
#include "tracer/formatting_channel.h"
#include "tracer_fakes.h"

namespace {

using namespace oxa;
using oxa::test::FakeLocator;
using oxa::test::RecordingChannel;
using tracer::FormattingChannel;
using tracer::IFormattingChannelConfigurator;
using tracer::TraceRecord;
using ChannelObject = Object<FormattingChannel, LocatorObjectFactory>;

// Sets the process's time zone for one test and restores the one before.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = getenv("TZ")) m_old = old, m_hadOld = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (m_hadOld)
      setenv("TZ", m_old.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::string m_old;
  bool m_hadOld = false;
};

// The timestamp (100-ns units since 1601) of a UTC time, with milliseconds.
std::uint64_t Timestamp(int year, int month, int day, int hour, int minute, int second, int ms) {
  const std::int64_t posix = datetime::TimeFromComponents(second, minute, hour, day, month - 1, year - 1900);
  return static_cast<std::uint64_t>(posix + datetime::kEpochDifference + std::int64_t{ms} * 10000);
}

// A record as the tracer makes it: 2026-03-04 09:05:07.042 UTC, thread 0x1a2b, level 700.
TraceRecord SampleRecord() {
  static const char kText[] = "the text";
  TraceRecord r;
  r.message = {kText, kText + 8};
  r.text = r.message;
  r.threadId = 0x1a2b;
  r.auxiliaryValue = 12345;
  r.timestamp = Timestamp(2026, 3, 4, 9, 5, 7, 42);
  r.level = 700;
  r.processId = 4242;
  return r;
}

std::string Prefix(const char* format, const TraceRecord& record) {
  char buffer[FormattingChannel::kPrefixBufferSize];
  const std::size_t n = tracer::BuildTracePrefix(format, std::strlen(format), record, buffer, sizeof(buffer));
  EXPECT_EQ(buffer[n], '\0');
  return std::string(buffer, n);
}

class FormattingChannelTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CreateObject(&locator, &object), sOk); }
  void TearDown() override {
    if (object) object->Release();
    EXPECT_EQ(locator.allocator.live.load(), 0);
    EXPECT_EQ(next.refs.load(), 0);
  }

  ScopedTimeZone utc{"UTC0"};
  FakeLocator locator;
  RecordingChannel next;
  ChannelObject* object = nullptr;
};

TEST_F(FormattingChannelTest, EveryPlaceholderAndEscapeWritesItsText) {
  static const char kCategory[] = "net\0ignored";
  TraceRecord record = SampleRecord();
  TraceRecord withCategory = record;
  withCategory.category = {kCategory, kCategory + sizeof(kCategory) - 1};

  const struct {
    const char* format;
    const TraceRecord& record;
    std::string expected;
  } cases[] = {
      {"%X\t%I\t%p\t", record, "09:05:07.042\t0x1a2b\tINF\t"},
      {"%%", record, "%"},
      {"%C", record, ""},
      {"%C", withCategory, "net"},
      {"%D", record, "12345"},
      {"%H", record, "09"},
      {"%I", record, "0x1a2b"},
      {"%M", record, "05"},
      {"%P", record, "4242"},
      {"%S", record, "07"},
      {"%X", record, "09:05:07.042"},
      {"%Y", record, "2026"},
      {"%d", record, "04"},
      {"%i", record, "042"},
      {"%m", record, "03"},
      {"%p", record, "INF"},
      {"%Y-%m-%d %H:%M:%S.%i", record, "2026-03-04 09:05:07.042"},
      {"%Q", record, "%Q"},
      {"%x", record, "%x"},
      {"ab%", record, "ab%"},
      {"a\\tb", record, "a\tb"},
      {"a\\qb", record, "a\\qb"},
      {"end\\", record, "end\\"},
      {"\\\"\\'\\?\\\\\\a\\b\\f\\n\\r\\t\\v", record, "\"'?\\\a\b\f\n\r\t\v"},
      {"plain text", record, "plain text"},
      {"", record, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Prefix(c.format, c.record), c.expected) << c.format;
}

TEST_F(FormattingChannelTest, NumbersGrowPastTheirWidthAndRecordValuesPrintWhole) {
  const struct {
    std::uint64_t timestamp;
    const char* format;
    const char* expected;
  } times[] = {
      {Timestamp(10000, 1, 2, 7, 0, 0, 5), "%Y %H %i", "10000 07 005"},
      {Timestamp(1970, 1, 1, 0, 0, 0, 0), "%Y-%m-%d %X", "1970-01-01 00:00:00.000"},
      {Timestamp(1999, 12, 31, 23, 59, 59, 999), "%X", "23:59:59.999"},
  };
  for (const auto& c : times) {
    TraceRecord record = SampleRecord();
    record.timestamp = c.timestamp;
    EXPECT_EQ(Prefix(c.format, record), c.expected) << c.format;
  }

  TraceRecord record = SampleRecord();
  record.threadId = 0xffffffffffffffffull;
  record.auxiliaryValue = 0;
  record.processId = -1;
  record.level = 1100;
  EXPECT_EQ(Prefix("%I %D %P %p", record), "0xffffffffffffffff 0 4294967295 UNK");
  record.threadId = 0;
  record.level = 50;
  EXPECT_EQ(Prefix("%I %p", record), "0x0 NON");
}

TEST_F(FormattingChannelTest, TheTimeIsLocal) {
  ScopedTimeZone plusThree{"XST-3"};
  EXPECT_EQ(Prefix("%d %X", SampleRecord()), "04 12:05:07.042");
}

TEST_F(FormattingChannelTest, TheHostNameIsReadForEachLine) {
  char host[257] = {};
  ASSERT_EQ(gethostname(host, sizeof(host) - 1), 0);
  EXPECT_EQ(Prefix("[%N]", SampleRecord()), "[" + std::string(host) + "]");
}

TEST_F(FormattingChannelTest, ATimestampThatIsNoTimeGivesAnEmptyPrefix) {
  TraceRecord record = SampleRecord();
  record.timestamp = 0x8000000000000000ull;
  EXPECT_EQ(Prefix("%X text", record), "");
}

// The prefix buffer holds 1024 bytes: characters are copied while 3 bytes remain, and a
// placeholder that does not fit with its terminator ends the prefix.
TEST_F(FormattingChannelTest, ALongFormatIsCutWhereTheBufferEnds) {
  const TraceRecord record = SampleRecord();
  const struct {
    std::string format;
    std::string expected;
  } cases[] = {
      {std::string(1100, 'a'), std::string(1022, 'a')},
      {std::string(1020, 'a') + "%p" + "bc", std::string(1020, 'a') + "INF"},
      {std::string(1021, 'a') + "%p" + "bc", std::string(1021, 'a')},
      {std::string(1021, 'a') + "\\t\\t", std::string(1021, 'a') + "\t"},
      {[] {
         std::string f;
         for (int i = 0; i < 300; ++i) f += "%Y";
         return f + "abc";
       }(),
       [] {
         std::string e;
         for (int i = 0; i < 255; ++i) e += "2026";
         return e;
       }()},
  };
  for (const auto& c : cases) {
    const std::string prefix = Prefix(c.format.c_str(), record);
    EXPECT_EQ(prefix.size(), c.expected.size());
    EXPECT_EQ(prefix, c.expected);
  }
}

TEST_F(FormattingChannelTest, WritePutsThePrefixInFrontAndHandsTheLineOn) {
  EXPECT_EQ(object->Write(&static_cast<const TraceRecord&>(SampleRecord())), sFalse);  // no next channel yet
  ASSERT_EQ(object->SetChannel(&next), sOk);

  TraceRecord record = SampleRecord();
  static const char kOldPrefix[] = "old prefix";
  record.prefix = {kOldPrefix, kOldPrefix + 10};
  ASSERT_EQ(object->Write(&record), sOk);
  auto lines = next.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].prefix, "09:05:07.042\t0x1a2b\tINF\t");
  EXPECT_EQ(lines[0].text, "the text");
  EXPECT_EQ(lines[0].message, "the text");
  EXPECT_EQ(lines[0].level, 700u);
  EXPECT_EQ(lines[0].processId, 4242);
  EXPECT_EQ(lines[0].auxiliaryValue, 12345u);

  // An empty format still hands the line on, with an empty prefix.
  ASSERT_EQ(object->SetFormat(""), sOk);
  ASSERT_EQ(object->Write(&record), sOk);
  EXPECT_EQ(next.Lines().back().prefix, "");

  next.result = eOutOfSpace;
  EXPECT_EQ(object->Write(&record), eOutOfSpace);
  next.result = sOk;
  ASSERT_EQ(object->SetChannel(nullptr), sOk);
}

TEST_F(FormattingChannelTest, TheSecondOfTwoChannelsReplacesThePrefix) {
  ChannelObject* second = nullptr;
  ASSERT_EQ(CreateObject(&locator, &second), sOk);
  ASSERT_EQ(object->SetFormat("first "), sOk);
  ASSERT_EQ(second->SetFormat("second "), sOk);
  ASSERT_EQ(object->SetChannel(second), sOk);
  ASSERT_EQ(second->SetChannel(&next), sOk);
  const TraceRecord record = SampleRecord();
  ASSERT_EQ(object->Write(&record), sOk);
  EXPECT_EQ(next.Lines().back().prefix, "second ");
  ASSERT_EQ(second->SetChannel(nullptr), sOk);
  ASSERT_EQ(object->SetChannel(nullptr), sOk);
  second->Release();
}

TEST_F(FormattingChannelTest, TheConfiguratorKeepsFormatAndChannel) {
  IFormattingChannelConfigurator* configurator = object;
  string8_t format;
  ASSERT_EQ(configurator->GetFormat(&format), sOk);
  EXPECT_EQ(std::string(format.c_str()), "%X\t%I\t%p\t");
  ASSERT_EQ(configurator->SetFormat("[%p] "), sOk);
  ASSERT_EQ(configurator->GetFormat(&format), sOk);
  EXPECT_EQ(std::string(format.c_str()), "[%p] ");
  EXPECT_EQ(configurator->SetFormat(nullptr), eInvalidArgument);
  EXPECT_EQ(configurator->GetFormat(nullptr), eInvalidArgument);

  tracer::IChannel* got = &next;
  ASSERT_EQ(configurator->GetChannel(&got), sOk);
  EXPECT_EQ(got, nullptr);
  ASSERT_EQ(configurator->SetChannel(&next), sOk);
  ASSERT_EQ(configurator->SetChannel(&next), sOk);
  EXPECT_EQ(next.refs.load(), 1);
  ASSERT_EQ(configurator->GetChannel(&got), sOk);
  EXPECT_EQ(got, &next);
  EXPECT_EQ(next.refs.load(), 2);
  got->Release();

  void* out = nullptr;
  ASSERT_EQ(object->QueryInterface(0x46295b21u, &out), sOk);
  EXPECT_EQ(out, static_cast<void*>(configurator));
  object->Release();
  ASSERT_EQ(object->QueryInterface(0x029286c5u, &out), sOk);
  EXPECT_EQ(out, static_cast<void*>(static_cast<tracer::IChannel*>(object)));
  object->Release();
  EXPECT_EQ(object->QueryInterface(0x6ef3329bu, &out), eNoInterface);
  ASSERT_EQ(configurator->SetChannel(nullptr), sOk);
}

// Lines keep flowing while the format and the next channel change.
TEST_F(FormattingChannelTest, FormatAndChannelChangeUnderConcurrentWriters) {
  RecordingChannel other;
  ASSERT_EQ(object->SetChannel(&next), sOk);
  std::atomic<bool> writing{true};
  std::thread changer([&] {
    const char* formats[] = {"%p ", "%X %p ", "[%I] %p "};
    for (int i = 0; writing.load(); ++i) {
      object->SetFormat(formats[i % 3]);
      object->SetChannel(i % 2 ? &other : &next);
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([&] {
      const TraceRecord record = SampleRecord();
      for (int i = 0; i < 1000; ++i) EXPECT_EQ(object->Write(&record), sOk);
    });
  }
  for (auto& t : writers) t.join();
  writing = false;
  changer.join();
  ASSERT_EQ(object->SetChannel(nullptr), sOk);
  EXPECT_EQ(next.Lines().size() + other.Lines().size(), 4000u);
  for (const auto& line : next.Lines()) {
    const std::string& p = line.prefix;
    EXPECT_TRUE(p == "09:05:07.042\t0x1a2b\tINF\t" || p == "INF " || p == "09:05:07.042 INF " ||
                p == "[0x1a2b] INF ")
        << p;
  }
  EXPECT_EQ(other.refs.load(), 0);
}

TEST(FormattingChannelCreation, ALocatorWithoutAnAllocatorFailsTheCreation) {
  FakeLocator locator;
  locator.serveAllocator = false;
  ChannelObject* object = nullptr;
  EXPECT_EQ(CreateObject(&locator, &object), eNoInterface);
}

}  // namespace
