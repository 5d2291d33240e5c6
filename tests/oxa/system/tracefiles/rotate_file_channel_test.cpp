#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "class_id_tables.h"
#include "oxa/filesystem/filesystem.h"
#include "oxa/iobject_factory.h"
#include "oxa/tracer/ichannel.h"
#include "oxa/tracer/ichannel_flusher.h"
#include "oxa/tracer/irotate_file_channel_configurator.h"
#include "oxa/tracer/irotate_file_channel_factory.h"
#include "trace_file_fixtures.h"
#include "tracer/rotate_file_channel.h"

namespace oxa {
namespace {

using tracer::IChannel;
using tracer::IChannelFlusher;
using tracer::IRotateFileChannelConfigurator;
using tracer::IRotateFileChannelFactory;
using tracer::RotateFileChannelSettings;
using Key = types::range_t<const std::uint8_t*>;
using Names = std::vector<std::string>;
using test::Local;

TEST(RotateFileNames, ValidSettings) {
  const struct {
    const char* prefix;
    std::uint64_t maxFileSize;
    std::uint64_t maxTotalSize;
    bool valid;
  } cases[] = {
      {"app_", 0, 0, true},       {"app_", 1000, 0, true},    {"app_", 1000, 1000, true},
      {"app_", 1000, 5000, true}, {"app_", 0, 1000, false},   {"app_", 1000, 999, false},
      {"", 0, 0, false},          {"", 1000, 1000, false},
  };
  for (const auto& c : cases) {
    RotateFileChannelSettings settings;
    settings.namePrefix = test::Str16(c.prefix);
    settings.maxFileSize = c.maxFileSize;
    settings.maxTotalSize = c.maxTotalSize;
    EXPECT_EQ(tracer::AreValidRotateSettings(settings), c.valid)
        << c.prefix << " " << c.maxFileSize << " " << c.maxTotalSize;
  }
}

TEST(RotateFileNames, NameOfStartTimeAndSequence) {
  const struct {
    std::tm local;
    std::uint32_t sequence;
    bool scrambled;
    std::u16string expected;
  } cases[] = {
      {Local(2014, 5, 2, 14, 3, 9), 0, false, u"app_2014-05-02T140309.log"},
      {Local(2014, 5, 2, 14, 3, 9), 1, false, u"app_2014-05-02T140309_0001.log"},
      {Local(2014, 5, 2, 14, 3, 9), 999, true, u"app_2014-05-02T140309_0999.log.enc1"},
      {Local(2014, 5, 2, 14, 3, 9), 12345, false, u"app_2014-05-02T140309_12345.log"},
      {Local(1999, 12, 31, 0, 0, 0), 0, true, u"app_1999-12-31T000000.log.enc1"},
  };
  for (const auto& c : cases) {
    const string16_t name = tracer::RotateFileName(test::Str16("app_"), c.local, c.sequence, c.scrambled);
    EXPECT_EQ(std::u16string(name.c_str()), c.expected);
    bool scrambled = !c.scrambled;
    EXPECT_TRUE(tracer::IsRotateFileName(test::Str16("app_"), c.expected, &scrambled));
    EXPECT_EQ(scrambled, c.scrambled);
  }
}

// Only names of the series' own form belong to it, whatever else begins with the prefix.
TEST(RotateFileNames, ForeignNamesAreNotOfTheSeries) {
  const std::u16string foreign[] = {
      u"app_notes.txt",
      u"app_2014-05-02T140309.log.bak",
      u"app_2014-05-02T140309.logx",
      u"app_2014-05-02T140309.enc1",
      u"app_2014-05-02T140309_01.log",
      u"app_2014-05-02T140309_.log",
      u"app_2014-05-02 140309.log",
      u"app_2014-5-02T140309.log",
      u"app_backup_2014-05-02T140309.log",
      u"app_2014-05-02T140309.log.enc1.old",
      u"ap_2014-05-02T140309.log",
      u"other_2014-05-02T140309.log",
      u"app_",
      u"",
  };
  for (const auto& name : foreign)
    EXPECT_FALSE(tracer::IsRotateFileName(test::Str16("app_"), name)) << std::string(name.begin(), name.end());
}

class RotateFileChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp.path.empty());
    test::UseUtc();
    folder = temp.File("logs/deeper");
    settings.namePrefix = test::Str16("app_");
    settings.folder = test::Str16(folder);
    objptr_t<IObjectFactory> classFactory;
    ASSERT_EQ(services::GetModuleObjectFactory(&locator, tracer::kClsidRotateFileChannelFactory,
                                               classFactory.receive_typed()),
              sOk);
    ASSERT_EQ(classFactory->CreateInstance(&locator, iid_of<IRotateFileChannelFactory>, factory.receive()), sOk);
  }

  objptr_t<IChannel> Create(result_t expected = sOk, const char* headerText = nullptr, Key key = Key()) {
    objptr_t<IChannel> channel;
    EXPECT_EQ(factory->CreateChannel(&settings, headerText, key, channel.receive_typed()), expected);
    return channel;
  }

  static result_t Write(IChannel* channel, const std::string& text) {
    const tracer::TraceRecord record = test::Record("", text);
    return channel->Write(&record);
  }

  static objptr_t<IRotateFileChannelConfigurator> Configurator(IChannel* channel) {
    objptr_t<IRotateFileChannelConfigurator> configurator;
    EXPECT_EQ(channel->QueryInterface(iid_of<IRotateFileChannelConfigurator>, configurator.receive()), sOk);
    return configurator;
  }

  Names Files() const { return test::TempFolder::NamesIn(folder); }
  std::string Read(const std::string& name) const { return test::ReadFile(folder + "/" + name); }
  void Put(const std::string& name, const std::string& bytes, std::int64_t mtime) const {
    const std::string path = folder + "/" + name;
    test::WriteFile(path, bytes);
    const timeval times[2] = {{static_cast<time_t>(mtime), 0}, {static_cast<time_t>(mtime), 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
  }
  void MakeFolder() const { ASSERT_EQ(filesystem::CreateDirectoryPath(test::Str16(folder)), sOk); }

  test::TempFolder temp;
  std::string folder;
  test::FakeLocator locator;
  test::ManualClock clock{test::UtcSeconds(2014, 5, 2, 14, 3, 9)};
  datetime::ScopedClockProvider useClock{clock};
  objptr_t<IRotateFileChannelFactory> factory;
  RotateFileChannelSettings settings;
};

TEST_F(RotateFileChannelTest, InvalidSettingsGiveNoChannel) {
  settings.maxTotalSize = 1000;
  IChannel* channel = reinterpret_cast<IChannel*>(this);
  EXPECT_EQ(factory->CreateChannel(&settings, &channel), eInvalidArgument);
  EXPECT_EQ(channel, nullptr);
  EXPECT_EQ(factory->CreateChannel(nullptr, &channel), eInvalidArgument);
  EXPECT_TRUE(Files().empty());
}

// The first file is started at creation in a folder made for it, private to the user, and
// holds the header; lines follow and the footer comes on release.
TEST_F(RotateFileChannelTest, FirstFile) {
  const mode_t old = ::umask(0);
  objptr_t<IChannel> channel = Create(sOk, "hdr");
  ::umask(old);
  ASSERT_TRUE(channel);
  ASSERT_EQ(Files(), Names{"app_2014-05-02T140309.log"});
  EXPECT_EQ(test::ModeOf(folder + "/app_2014-05-02T140309.log"), 0600u);
  EXPECT_EQ(Write(channel.get(), "line"), sOk);
  clock.Advance(1);
  channel = nullptr;
  const Names lines = test::SplitLines(Read("app_2014-05-02T140309.log"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].rfind("QRX TRACE FILE\t Version: 1.6.0.193  Time: 02.05.2014 14:03  PID: ", 0), 0u);
  EXPECT_EQ(lines[1], "hdr");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "line");
  EXPECT_EQ(lines[4], "End of trace file, time: 02.05.2014 14:03:10");
}

// A line that takes the file past the size limit still goes into it; the next write starts
// a new file first. Files of one second are told apart by a sequence number.
TEST_F(RotateFileChannelTest, SizeSwitchesAndNamesWithinOneSecond) {
  settings.maxFileSize = 100;
  objptr_t<IChannel> channel = Create();
  ASSERT_TRUE(channel);
  const std::string longLine(120, 'x');
  EXPECT_EQ(Write(channel.get(), longLine), sOk);
  EXPECT_EQ(Files().size(), 1u);
  EXPECT_EQ(Write(channel.get(), longLine), sOk);
  EXPECT_EQ(Files().size(), 2u);
  EXPECT_NE(Read("app_2014-05-02T140309.log").find(longLine), std::string::npos);
  EXPECT_EQ(Write(channel.get(), longLine), sOk);
  clock.Advance(1);
  EXPECT_EQ(Write(channel.get(), "next second"), sOk);
  EXPECT_EQ(Files(), (Names{"app_2014-05-02T140309.log", "app_2014-05-02T140309_0001.log",
                            "app_2014-05-02T140309_0002.log", "app_2014-05-02T140310.log"}));
  // The old files end with their footer.
  EXPECT_EQ(test::SplitLines(Read("app_2014-05-02T140309_0001.log")).back(),
            "End of trace file, time: 02.05.2014 14:03:09");
}

// After a switch the oldest files of the series go until the count holds; files of other
// names that begin with the prefix stay, and so does everything else in the folder.
TEST_F(RotateFileChannelTest, PruningKeepsCountAndLeavesForeignFiles) {
  MakeFolder();
  const Names foreign = {"app_2014-01-01T000000.log.bak", "app_backup.log", "app_notes.txt",
                         "other_2014-01-01T000000.log"};
  for (const auto& name : foreign) Put(name, "not a trace of this series\n", clock.Seconds());
  // An older file of the series, left by an earlier run.
  Put("app_2014-01-01T000000.log", "old trace\n", clock.Seconds());

  settings.maxFileSize = 10;
  settings.maxFileCount = 3;
  objptr_t<IChannel> channel = Create();
  ASSERT_TRUE(channel);
  for (int i = 0; i < 5; ++i) {
    clock.Advance(1);
    EXPECT_EQ(Write(channel.get(), "a line longer than ten bytes"), sOk);
  }
  Names expected = foreign;
  expected.insert(expected.end(), {"app_2014-05-02T140312.log", "app_2014-05-02T140313.log",
                                   "app_2014-05-02T140314.log"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Files(), expected);
  for (const auto& name : foreign) EXPECT_EQ(Read(name), "not a trace of this series\n");
}

TEST_F(RotateFileChannelTest, PruningKeepsTotalSize) {
  settings.maxFileSize = 50;
  settings.maxTotalSize = 400;
  objptr_t<IChannel> channel = Create();
  ASSERT_TRUE(channel);
  for (int i = 0; i < 8; ++i) {
    clock.Advance(1);
    EXPECT_EQ(Write(channel.get(), std::string(60, 'y')), sOk);
  }
  std::uint64_t total = 0;
  for (const auto& name : Files()) total += Read(name).size();
  const std::size_t count = Files().size();
  EXPECT_GT(count, 1u);
  EXPECT_LT(count, 8u);
  // What the pruning measured (the newest file had only its header then) held the limit.
  EXPECT_LE(total - 61, 400u);
  EXPECT_EQ(Files().back(), "app_2014-05-02T140317.log");
}

// When the clock has been set back, the file just started has not the greatest name; it
// survives the pruning all the same.
TEST_F(RotateFileChannelTest, FileJustStartedIsNeverPruned) {
  settings.maxFileSize = 10;
  settings.maxFileCount = 1;
  objptr_t<IChannel> channel = Create();
  ASSERT_TRUE(channel);
  EXPECT_EQ(Write(channel.get(), "a line longer than ten bytes"), sOk);
  clock.Set(test::UtcSeconds(2014, 5, 2, 13, 0, 0));
  EXPECT_EQ(Write(channel.get(), "after the clock went back"), sOk);
  EXPECT_EQ(Files(), Names{"app_2014-05-02T130000.log"});
  EXPECT_EQ(test::SplitLines(Read("app_2014-05-02T130000.log")).back(), "after the clock went back");
}

// Whether a write at `later` switches from a file started at `start`, by period.
TEST_F(RotateFileChannelTest, PeriodSwitches) {
  // 2014-05-02 is a Friday, 2014-05-05 a Monday.
  const struct {
    std::uint32_t period;
    std::int64_t start;
    std::int64_t later;
    bool switches;
  } cases[] = {
      {tracer::kRotationNone, test::UtcSeconds(2014, 5, 2, 14, 0, 0), test::UtcSeconds(2015, 1, 1, 0, 0, 0), false},
      {7, test::UtcSeconds(2014, 5, 2, 14, 0, 0), test::UtcSeconds(2015, 1, 1, 0, 0, 0), false},
      {tracer::kRotationDaily, test::UtcSeconds(2014, 5, 2, 23, 59, 59), test::UtcSeconds(2014, 5, 3, 0, 0, 0), true},
      {tracer::kRotationDaily, test::UtcSeconds(2014, 5, 2, 0, 0, 0), test::UtcSeconds(2014, 5, 2, 23, 59, 59), false},
      {tracer::kRotationDaily, test::UtcSeconds(2014, 5, 2, 10, 0, 0), test::UtcSeconds(2014, 6, 2, 9, 0, 0), true},
      {tracer::kRotationHourly, test::UtcSeconds(2014, 5, 2, 14, 59, 59), test::UtcSeconds(2014, 5, 2, 15, 0, 0), true},
      {tracer::kRotationHourly, test::UtcSeconds(2014, 5, 2, 14, 0, 0), test::UtcSeconds(2014, 5, 2, 14, 59, 59), false},
      {tracer::kRotationHourly, test::UtcSeconds(2014, 5, 2, 14, 0, 0), test::UtcSeconds(2014, 5, 3, 14, 0, 0), true},
      {tracer::kRotationMonthly, test::UtcSeconds(2014, 5, 31, 23, 0, 0), test::UtcSeconds(2014, 6, 1, 0, 0, 0), true},
      {tracer::kRotationMonthly, test::UtcSeconds(2014, 5, 1, 0, 0, 0), test::UtcSeconds(2014, 5, 31, 23, 0, 0), false},
      {tracer::kRotationMonthly, test::UtcSeconds(2014, 5, 2, 0, 0, 0), test::UtcSeconds(2015, 5, 2, 0, 0, 0), true},
      // A file of a Sunday is switched on the Monday.
      {tracer::kRotationWeekly, test::UtcSeconds(2014, 5, 4, 23, 0, 0), test::UtcSeconds(2014, 5, 5, 0, 0, 1), true},
      {tracer::kRotationWeekly, test::UtcSeconds(2014, 5, 2, 14, 0, 0), test::UtcSeconds(2014, 5, 4, 23, 0, 0), false},
      // A Monday's file: not on the next Monday within seven whole days, but after them.
      {tracer::kRotationWeekly, test::UtcSeconds(2014, 5, 5, 9, 0, 0), test::UtcSeconds(2014, 5, 12, 10, 0, 0), false},
      {tracer::kRotationWeekly, test::UtcSeconds(2014, 5, 5, 9, 0, 0), test::UtcSeconds(2014, 5, 13, 9, 0, 0), true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    settings.namePrefix = test::Str16("case" + std::to_string(n++) + "_");
    settings.period = c.period;
    clock.Set(c.start);
    objptr_t<IChannel> channel = Create();
    ASSERT_TRUE(channel);
    clock.Set(c.later);
    EXPECT_EQ(Write(channel.get(), "x"), sOk);
    channel = nullptr;
    std::size_t files = 0;
    for (const auto& name : Files()) files += name.rfind("case" + std::to_string(n - 1) + "_", 0) == 0 ? 1 : 0;
    EXPECT_EQ(files, c.switches ? 2u : 1u);
  }
}

// The newest file of the series is continued when its period is not over; otherwise, or
// when its scrambling differs from the channel's, a new file starts.
TEST_F(RotateFileChannelTest, ContinueLastFile) {
  const std::int64_t earlierToday = test::UtcSeconds(2014, 5, 2, 10, 0, 0);
  const std::int64_t yesterday = test::UtcSeconds(2014, 5, 1, 10, 0, 0);
  const std::vector<std::uint8_t> key = {7};
  const struct {
    const char* existing;
    std::int64_t mtime;
    bool scramble;
    bool continued;
  } cases[] = {
      {"app_2014-05-02T100000.log", earlierToday, false, true},
      {"app_2014-05-01T100000.log", yesterday, false, false},
      {"app_2014-05-02T100000.log", earlierToday, true, false},
      {"app_2014-05-02T100000.log.enc1", earlierToday, true, true},
      {"app_2014-05-02T100000.log.enc1", earlierToday, false, false},
  };
  settings.continueLastFile = true;
  settings.period = tracer::kRotationDaily;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.existing) + (c.scramble ? " with key" : ""));
    test::TempFolder own;
    folder = own.path;
    settings.folder = test::Str16(folder);
    const bool scrambledFile = std::string(c.existing).find(".enc1") != std::string::npos;
    Put(c.existing, scrambledFile ? test::Xor("earlier session\n", {7}) : "earlier session\n", c.mtime);
    // A newer name that is not of the series is not continued.
    Put("app_2014-05-02T120000.log.bak", "foreign\n", earlierToday);
    objptr_t<IChannel> channel =
        Create(sOk, nullptr, c.scramble ? Key(key.data(), key.data() + key.size()) : Key());
    ASSERT_TRUE(channel);
    EXPECT_EQ(Write(channel.get(), "continued?"), sOk);
    channel = nullptr;
    EXPECT_EQ(Files().size(), c.continued ? 2u : 3u);
    std::string text = Read(c.existing);
    if (c.scramble && c.continued) text = test::Xor(text, {7});
    EXPECT_EQ(text.rfind("earlier session\nQRX TRACE FILE", 0) == 0, c.continued);
    EXPECT_EQ(text.find("continued?") != std::string::npos, c.continued);
    EXPECT_EQ(Read("app_2014-05-02T120000.log.bak"), "foreign\n");
  }
}

// A key starts a new file whose name ends in ".log.enc1" and whose bytes unscramble with
// it; the old file is closed with its footer in the clear.
TEST_F(RotateFileChannelTest, ScrambleKeyStartsScrambledFile) {
  objptr_t<IChannel> channel = Create();
  ASSERT_TRUE(channel);
  auto configurator = Configurator(channel.get());
  const std::vector<std::uint8_t> key = {0xa5, 0x00, 0x3c, 0x81};
  clock.Advance(2);
  EXPECT_EQ(configurator->SetScrambleKey(Key(key.data(), key.data() + key.size())), sOk);
  EXPECT_EQ(Write(channel.get(), "hidden line"), sOk);
  types::vector_t<std::uint8_t> stored;
  ASSERT_EQ(configurator->GetScrambleKey(&stored), sOk);
  EXPECT_EQ(std::vector<std::uint8_t>(stored.begin(), stored.end()), key);
  configurator = nullptr;
  channel = nullptr;
  EXPECT_EQ(Files(), (Names{"app_2014-05-02T140309.log", "app_2014-05-02T140311.log.enc1"}));
  EXPECT_EQ(test::SplitLines(Read("app_2014-05-02T140309.log")).back(),
            "End of trace file, time: 02.05.2014 14:03:11");
  const std::string raw = Read("app_2014-05-02T140311.log.enc1");
  EXPECT_EQ(raw.find("hidden"), std::string::npos);
  const Names lines = test::SplitLines(test::Xor(raw, {0xa5, 0x00, 0x3c, 0x81}));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("QRX TRACE FILE", 0), 0u);
  EXPECT_EQ(lines[2], "hidden line");
  EXPECT_EQ(lines[3], "End of trace file, time: 02.05.2014 14:03:11");
}

// A start that fails at creation still gives a channel (result 1); its writes report the
// failure, retry only once the seconds have changed, and write once the folder can be made.
TEST_F(RotateFileChannelTest, FailedStartIsRetried) {
  test::WriteFile(temp.File("logs"), "a file where the folder should be");
  objptr_t<IChannel> channel = Create(sFalse);
  ASSERT_TRUE(channel);
  objptr_t<IChannelFlusher> flusher;
  channel->QueryInterface(iid_of<IChannelFlusher>, flusher.receive());
  EXPECT_EQ(flusher->Flush(), eInvalidState);
  EXPECT_EQ(Write(channel.get(), "lost"), sFalse);  // same second as the failure
  clock.Advance(1);
  EXPECT_EQ(Write(channel.get(), "lost"), eInvalidPathName);
  ASSERT_EQ(::unlink(temp.File("logs").c_str()), 0);
  EXPECT_EQ(Write(channel.get(), "lost"), sFalse);
  clock.Advance(1);
  EXPECT_EQ(Write(channel.get(), "kept"), sOk);
  EXPECT_EQ(flusher->Flush(), sOk);
  EXPECT_EQ(Files(), Names{"app_2014-05-02T140311.log"});
  EXPECT_EQ(test::SplitLines(Read("app_2014-05-02T140311.log")).back(), "kept");
}

TEST_F(RotateFileChannelTest, Configurator) {
  objptr_t<IChannel> channel = Create();
  ASSERT_TRUE(channel);
  auto configurator = Configurator(channel.get());

  RotateFileChannelSettings invalid;
  EXPECT_EQ(configurator->SetSettings(&invalid), eInvalidArgument);
  RotateFileChannelSettings changed;
  ASSERT_EQ(configurator->GetSettings(&changed), sOk);
  EXPECT_EQ(std::u16string(changed.folder.c_str()), test::Utf16(folder));
  // Limits alone start nothing.
  changed.maxFileSize = 4096;
  changed.maxFileCount = 9;
  clock.Advance(1);
  EXPECT_EQ(configurator->SetSettings(&changed), sOk);
  EXPECT_EQ(Files().size(), 1u);
  // A new prefix starts a new file.
  changed.namePrefix = test::Str16("svc_");
  EXPECT_EQ(configurator->SetSettings(&changed), sOk);
  EXPECT_EQ(Files(), (Names{"app_2014-05-02T140309.log", "svc_2014-05-02T140310.log"}));
  RotateFileChannelSettings read;
  ASSERT_EQ(configurator->GetSettings(&read), sOk);
  EXPECT_EQ(std::u16string(read.namePrefix.c_str()), u"svc_");
  EXPECT_EQ(read.maxFileSize, 4096u);
  EXPECT_EQ(read.maxFileCount, 9u);

  EXPECT_EQ(configurator->SetHeaderText("next header"), sOk);
  string8_t header;
  ASSERT_EQ(configurator->GetHeaderText(&header), sOk);
  EXPECT_EQ(std::string(header.c_str()), "next header");
  EXPECT_EQ(configurator->SetHeaderText(nullptr), sOk);
  ASSERT_EQ(configurator->GetHeaderText(&header), sOk);
  EXPECT_TRUE(header.empty());
}

TEST_F(RotateFileChannelTest, Lifetime) {
  {
    objptr_t<IChannel> channel = Create();
    ASSERT_TRUE(channel);
    settings.maxFileSize = 10;
    auto configurator = Configurator(channel.get());
    configurator->SetSettings(&settings);
    for (int i = 0; i < 3; ++i) {
      clock.Advance(1);
      Write(channel.get(), "longer than ten bytes");
    }
  }
  factory = nullptr;
  EXPECT_EQ(locator.allocator.live.load(), 0);
  EXPECT_EQ(locator.refs.load(), 0);
}

}  // namespace
}  // namespace oxa
