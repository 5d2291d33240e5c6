#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "class_id_tables.h"
#include "oxa/iobject_factory.h"
#include "oxa/tracer/ichannel.h"
#include "oxa/tracer/ichannel_flusher.h"
#include "oxa/tracer/ifile_channel_configurator.h"
#include "oxa/tracer/ifile_channel_factory.h"
#include "trace_file_fixtures.h"

namespace oxa {
namespace {

using tracer::IChannel;
using tracer::IChannelFlusher;
using tracer::IFileChannelConfigurator;
using tracer::IFileChannelFactory;
using Key = types::range_t<const std::uint8_t*>;

// Both file channel classes write the same files; what differs is tested per class.
class FileChannelTest : public ::testing::TestWithParam<clsid_t> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp.path.empty());
    test::UseUtc();
    objptr_t<IObjectFactory> classFactory;
    ASSERT_EQ(services::GetModuleObjectFactory(&locator, GetParam(), classFactory.receive_typed()), sOk);
    ASSERT_EQ(classFactory->CreateInstance(&locator, iid_of<IFileChannelFactory>, factory.receive()), sOk);
  }

  bool Extended() const { return GetParam() == tracer::kClsidFileChannelExFactory; }

  std::u16string Path(const char* name) const { return test::Utf16(temp.File(name)); }

  objptr_t<IChannel> Create(const char* name, const char* headerText = nullptr, Key key = Key()) {
    objptr_t<IChannel> channel;
    EXPECT_EQ(factory->CreateChannel(Path(name).c_str(), headerText, key, channel.receive_typed()), sOk);
    return channel;
  }

  // Waits until the channel's lines are in the file (the extended channel's thread writes
  // them; the plain channel has written them already).
  static void Settle(IChannel* channel) {
    objptr_t<IChannelFlusher> flusher;
    ASSERT_EQ(channel->QueryInterface(iid_of<IChannelFlusher>, flusher.receive()), sOk);
    flusher->Flush();
  }

  static result_t Write(IChannel* channel, const std::string& prefix, const std::string& text) {
    const tracer::TraceRecord record = test::Record(prefix, text);
    return channel->Write(&record);
  }

  std::string HeaderLine() const {
    char hex[32];
    std::snprintf(hex, sizeof(hex), "%x", static_cast<unsigned>(::getpid()));
    return "QRX TRACE FILE\t Version: 1.6.0.193  Time: 02.05.2014 14:03  PID: " + std::to_string(::getpid()) +
           "(0x" + hex + ")";
  }

  test::TempFolder temp;
  test::FakeLocator locator;
  test::ManualClock clock{test::UtcSeconds(2014, 5, 2, 14, 3, 9)};
  datetime::ScopedClockProvider useClock{clock};
  objptr_t<IFileChannelFactory> factory;
};

TEST_P(FileChannelTest, NewFileHoldsOnlyTheHeader) {
  const struct {
    const char* headerText;
    std::vector<std::string> restLines;
  } cases[] = {
      {nullptr, {""}},
      {"", {""}},
      {"abc", {"abc", ""}},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "h" + std::to_string(n++) + ".log";
    objptr_t<IChannel> channel = Create(name.c_str(), c.headerText);
    ASSERT_TRUE(channel);
    Settle(channel.get());
    std::vector<std::string> expected{HeaderLine()};
    expected.insert(expected.end(), c.restLines.begin(), c.restLines.end());
    EXPECT_EQ(test::SplitLines(test::ReadFile(temp.File(name))), expected);
  }
}

// Lines as prefix, text and a line feed, unchanged; the footer on release, with the local
// time to the second.
TEST_P(FileChannelTest, LinesThenFooterOnRelease) {
  objptr_t<IChannel> channel = Create("t.log");
  ASSERT_TRUE(channel);
  const struct {
    std::string prefix, text;
  } records[] = {{"", ""}, {"pre\t", "text"}, {"", "only text"}, {"only prefix", ""}, {"", "in\nside"}};
  std::string lines;
  for (const auto& r : records) {
    const result_t w = Write(channel.get(), r.prefix, r.text);
    EXPECT_TRUE(w == sOk) << w;
    lines += r.prefix + r.text + "\n";
  }
  clock.Advance(3725);
  channel = nullptr;
  EXPECT_EQ(test::ReadFile(temp.File("t.log")),
            HeaderLine() + "\n\n" + lines + "End of trace file, time: 02.05.2014 15:05:14\n");
}

TEST_P(FileChannelTest, ExistingFileIsAppendedTo) {
  test::WriteFile(temp.File("old.log"), "earlier session\n");
  objptr_t<IChannel> channel = Create("old.log");
  ASSERT_TRUE(channel);
  Write(channel.get(), "", "new line");
  Settle(channel.get());
  EXPECT_EQ(test::ReadFile(temp.File("old.log")), "earlier session\n" + HeaderLine() + "\n\nnew line\n");
}

// Trace files are private to the user whatever the umask.
TEST_P(FileChannelTest, FilesAreCreatedPrivate) {
  const mode_t old = ::umask(0);
  objptr_t<IChannel> channel = Create("private.log");
  objptr_t<IFileChannelConfigurator> configurator;
  if (channel) {
    channel->QueryInterface(iid_of<IFileChannelConfigurator>, configurator.receive());
    configurator->SetFileName(Path("renamed.log").c_str());
  }
  ::umask(old);
  ASSERT_TRUE(channel);
  EXPECT_EQ(test::ModeOf(temp.File("private.log")), 0600u);
  EXPECT_EQ(test::ModeOf(temp.File("renamed.log")), 0600u);
  // A file an earlier run left readable by others becomes private when it is continued.
  test::WriteFile(temp.File("shared.log"), "old\n");
  ASSERT_EQ(::chmod(temp.File("shared.log").c_str(), 0644), 0);
  EXPECT_EQ(configurator->SetFileName(Path("shared.log").c_str()), sOk);
  Settle(channel.get());
  EXPECT_EQ(test::ModeOf(temp.File("shared.log")), 0600u);
}

TEST_P(FileChannelTest, SetFileNameSwitchesFiles) {
  objptr_t<IChannel> channel = Create("a.log");
  ASSERT_TRUE(channel);
  objptr_t<IFileChannelConfigurator> configurator;
  ASSERT_EQ(channel->QueryInterface(iid_of<IFileChannelConfigurator>, configurator.receive()), sOk);

  // The current name changes nothing (the extended channel answers 0, the plain one 1).
  EXPECT_EQ(configurator->SetFileName(Path("a.log").c_str()), Extended() ? sOk : sFalse);
  Write(channel.get(), "", "one");
  EXPECT_EQ(configurator->SetFileName(Path("b.log").c_str()), sOk);
  Write(channel.get(), "", "two");
  Settle(channel.get());

  string16_t name;
  ASSERT_EQ(configurator->GetFileName(&name), sOk);
  EXPECT_EQ(std::u16string(name.c_str()), Path("b.log"));
  const std::string footer = "End of trace file, time: 02.05.2014 14:03:09\n";
  EXPECT_EQ(test::ReadFile(temp.File("a.log")), HeaderLine() + "\n\none\n" + footer);
  EXPECT_EQ(test::ReadFile(temp.File("b.log")), HeaderLine() + "\n\ntwo\n");
  EXPECT_EQ(configurator->SetFileName(nullptr), eInvalidArgument);
}

// Every byte of a scrambled file, header and footer included, comes back with the key
// applied from the start of the file, also across two sessions of the same file.
TEST_P(FileChannelTest, ScrambledFileDecodes) {
  const std::vector<unsigned char> key = {0x13, 0x37, 0xc4};
  const Key range(key.data(), key.data() + key.size());
  std::string plain;
  for (int session = 0; session < 2; ++session) {
    objptr_t<IChannel> channel = Create("s.log.enc1", "hdr", range);
    ASSERT_TRUE(channel);
    Write(channel.get(), "p\t", "line " + std::to_string(session));
    channel = nullptr;
    plain += HeaderLine() + "\nhdr\n\np\tline " + std::to_string(session) +
             "\nEnd of trace file, time: 02.05.2014 14:03:09\n";
  }
  const std::string stored = test::ReadFile(temp.File("s.log.enc1"));
  EXPECT_EQ(stored.find("QRX"), std::string::npos);
  EXPECT_EQ(test::Xor(stored, key), plain);
}

TEST_P(FileChannelTest, CreationFailures) {
  IChannel* channel = reinterpret_cast<IChannel*>(this);
  EXPECT_EQ(factory->CreateChannel(Path("missing/t.log").c_str(), &channel), eFileNotFound);
  EXPECT_EQ(channel, nullptr);
  EXPECT_EQ(factory->CreateChannel(nullptr, "x", &channel), eInvalidArgument);
  EXPECT_EQ(channel, nullptr);

  test::FakeLocator bare;
  bare.serveAllocator = false;
  objptr_t<IObjectFactory> classFactory;
  objptr_t<IFileChannelFactory> other;
  ASSERT_EQ(services::GetModuleObjectFactory(&bare, GetParam(), classFactory.receive_typed()), sOk);
  ASSERT_EQ(classFactory->CreateInstance(&bare, iid_of<IFileChannelFactory>, other.receive()), sOk);
  EXPECT_EQ(other->CreateChannel(Path("t.log").c_str(), &channel), eNoInterface);
  other = nullptr;
  classFactory = nullptr;
  EXPECT_EQ(bare.refs.load(), 0);
  EXPECT_EQ(test::TempFolder::NamesIn(temp.path), std::vector<std::string>{});
}

// Each face answers; all go with the last reference, with every block of the allocator.
TEST_P(FileChannelTest, InterfacesAndLifetime) {
  {
    objptr_t<IChannel> channel = Create("i.log");
    ASSERT_TRUE(channel);
    const struct {
      iid_t iid;
      result_t result;
    } cases[] = {{0, sOk},
                 {iid_of<IChannel>, sOk},
                 {iid_of<IChannelFlusher>, sOk},
                 {iid_of<IFileChannelConfigurator>, sOk},
                 {iid_of<IFileChannelFactory>, eNoInterface},
                 {0x12345678u, eNoInterface}};
    for (const auto& c : cases) {
      void* out = this;
      EXPECT_EQ(channel->QueryInterface(c.iid, &out), c.result) << std::hex << c.iid;
      EXPECT_EQ(out == nullptr, Failed(c.result));
      if (out && Succeeded(c.result)) static_cast<IObject*>(static_cast<IChannel*>(out))->Release();
    }
    void* primary = nullptr;
    ASSERT_EQ(channel->QueryInterface(0, &primary), sOk);
    EXPECT_EQ(primary, static_cast<void*>(channel.get()));
    channel->Release();
  }
  factory = nullptr;
  EXPECT_EQ(locator.allocator.live.load(), 0);
  EXPECT_EQ(locator.refs.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothClasses, FileChannelTest,
                         ::testing::Values(tracer::kClsidFileChannelFactory, tracer::kClsidFileChannelExFactory),
                         [](const ::testing::TestParamInfo<clsid_t>& info) {
                           return info.param == tracer::kClsidFileChannelFactory ? std::string("Plain")
                                                                                  : std::string("Extended");
                         });

using PlainFileChannelTest = FileChannelTest;

// After a failed switch the channel has no file: lines are refused with 1, a flush with
// 0x8000006a; a later switch to a good name makes it write again.
TEST_P(PlainFileChannelTest, FailedSwitchLeavesNoFile) {
  objptr_t<IChannel> channel = Create("a.log");
  ASSERT_TRUE(channel);
  objptr_t<IFileChannelConfigurator> configurator;
  objptr_t<IChannelFlusher> flusher;
  channel->QueryInterface(iid_of<IFileChannelConfigurator>, configurator.receive());
  channel->QueryInterface(iid_of<IChannelFlusher>, flusher.receive());
  EXPECT_EQ(flusher->Flush(), sOk);
  EXPECT_EQ(configurator->SetFileName(Path("missing/b.log").c_str()), eFileNotFound);
  EXPECT_EQ(Write(channel.get(), "", "lost"), sFalse);
  EXPECT_EQ(flusher->Flush(), eInvalidState);
  EXPECT_EQ(configurator->SetFileName(Path("c.log").c_str()), sOk);
  EXPECT_EQ(Write(channel.get(), "", "kept"), sOk);
  EXPECT_EQ(test::SplitLines(test::ReadFile(temp.File("c.log"))).back(), "kept");
  EXPECT_EQ(test::ReadFile(temp.File("a.log")).find("lost"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Plain, PlainFileChannelTest, ::testing::Values(tracer::kClsidFileChannelFactory));

using ExtendedFileChannelTest = FileChannelTest;

// Without a name no file is opened; the writer thread's failed writes show in the results
// of later Write calls, and a switch to a good name ends them.
TEST_P(ExtendedFileChannelTest, EmptyNameOpensNothing) {
  objptr_t<IChannel> channel;
  ASSERT_EQ(factory->CreateChannel(u"", channel.receive_typed()), sOk);
  EXPECT_EQ(Write(channel.get(), "", "first"), sOk);
  Settle(channel.get());
  EXPECT_EQ(Write(channel.get(), "", "second"), eInvalidHandle);
  Settle(channel.get());

  objptr_t<IFileChannelConfigurator> configurator;
  channel->QueryInterface(iid_of<IFileChannelConfigurator>, configurator.receive());
  EXPECT_EQ(configurator->SetFileName(u""), sOk);
  EXPECT_EQ(configurator->SetFileName(Path("missing/x.log").c_str()), eFileNotFound);
  EXPECT_EQ(configurator->SetFileName(Path("x.log").c_str()), sOk);
  Write(channel.get(), "", "third");
  Settle(channel.get());
  EXPECT_EQ(Write(channel.get(), "", "fourth"), sOk);
  configurator = nullptr;
  channel = nullptr;
  const std::vector<std::string> lines = test::SplitLines(test::ReadFile(temp.File("x.log")));
  ASSERT_EQ(lines.size(), 5u) << test::ReadFile(temp.File("x.log"));
  EXPECT_EQ(lines[2], "third");
  EXPECT_EQ(lines[3], "fourth");
}

// Lines from several threads, and one record larger than the whole buffer, all reach the
// file whole when the channel is released right after the burst; no line lies inside
// another.
TEST_P(ExtendedFileChannelTest, ReleaseAfterBurstWritesEverything) {
  objptr_t<IChannel> channel = Create("burst.log");
  ASSERT_TRUE(channel);
  constexpr int kThreads = 4;
  constexpr int kLines = 3000;
  const std::string big(300000, 'B');
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i) Write(channel.get(), "t" + std::to_string(t) + "\t", std::to_string(i));
      if (t == 0) Write(channel.get(), "big\t", big);
    });
  }
  for (auto& thread : threads) thread.join();
  channel = nullptr;

  const std::vector<std::string> lines = test::SplitLines(test::ReadFile(temp.File("burst.log")));
  ASSERT_EQ(lines.size(), 2u + kThreads * kLines + 1 + 1);
  EXPECT_EQ(lines.front(), HeaderLine());
  EXPECT_EQ(lines.back(), "End of trace file, time: 02.05.2014 14:03:09");
  std::vector<int> next(kThreads, 0);
  int bigLines = 0;
  for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
    if (lines[i] == "big\t" + big) {
      ++bigLines;
      continue;
    }
    ASSERT_EQ(lines[i][0], 't') << i;
    const int t = lines[i][1] - '0';
    ASSERT_GE(t, 0);
    ASSERT_LT(t, kThreads);
    // Each thread's lines keep their order.
    EXPECT_EQ(lines[i], "t" + std::to_string(t) + "\t" + std::to_string(next[t]++));
  }
  EXPECT_EQ(bigLines, 1);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kLines);
}

// A flush waits until the thread has written what came before it.
TEST_P(ExtendedFileChannelTest, FlushWaitsForTheWriterThread) {
  objptr_t<IChannel> channel = Create("f.log");
  ASSERT_TRUE(channel);
  objptr_t<IChannelFlusher> flusher;
  channel->QueryInterface(iid_of<IChannelFlusher>, flusher.receive());
  for (int round = 0; round < 20; ++round) {
    Write(channel.get(), "", "line " + std::to_string(round));
    EXPECT_EQ(flusher->Flush(), sOk);
    EXPECT_EQ(test::SplitLines(test::ReadFile(temp.File("f.log"))).back(), "line " + std::to_string(round));
  }
}

INSTANTIATE_TEST_SUITE_P(Extended, ExtendedFileChannelTest, ::testing::Values(tracer::kClsidFileChannelExFactory));

}  // namespace
}  // namespace oxa
