#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "oxa/posix/file.h"
#include "trace_file_fixtures.h"
#include "tracer/trace_file.h"

namespace oxa {
namespace {

using tracer::FormatTraceFileFooter;
using tracer::FormatTraceFileHeader;
using tracer::ScrambleKey;
using tracer::TraceFile;
using test::Local;

TEST(TraceFileFormat, HeaderLines) {
  const struct {
    std::tm local;
    std::int64_t pid;
    std::string headerText;
    std::string expected;
  } cases[] = {
      {Local(2014, 3, 5, 9, 7, 59), 1234, "",
       "QRX TRACE FILE\t Version: 1.6.0.193  Time: 05.03.2014 09:07  PID: 1234(0x4d2)\n\n"},
      {Local(2014, 3, 5, 9, 7, 0), 1234, "abc",
       "QRX TRACE FILE\t Version: 1.6.0.193  Time: 05.03.2014 09:07  PID: 1234(0x4d2)\nabc\n\n"},
      {Local(1999, 12, 31, 23, 59, 59), 1, "",
       "QRX TRACE FILE\t Version: 1.6.0.193  Time: 31.12.1999 23:59  PID: 1(0x1)\n\n"},
      {Local(2030, 1, 1, 0, 0, 0), 4194303, "two words\there",
       "QRX TRACE FILE\t Version: 1.6.0.193  Time: 01.01.2030 00:00  PID: 4194303(0x3fffff)\ntwo words\there\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(FormatTraceFileHeader(c.local, c.pid, c.headerText), c.expected);
  }
}

TEST(TraceFileFormat, FooterLines) {
  const struct {
    std::tm local;
    std::string expected;
  } cases[] = {
      {Local(2014, 3, 5, 9, 7, 5), "End of trace file, time: 05.03.2014 09:07:05\n"},
      {Local(2000, 1, 1, 0, 0, 0), "End of trace file, time: 01.01.2000 00:00:00\n"},
      {Local(2026, 12, 17, 23, 59, 59), "End of trace file, time: 17.12.2026 23:59:59\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTraceFileFooter(c.local), c.expected);
}

class TraceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp.path.empty());
    test::UseUtc();
  }
  std::u16string Path(const char* name) const { return test::Utf16(temp.File(name)); }

  static result_t Put(TraceFile& file, std::string bytes) { return file.Write(bytes.data(), bytes.size()); }

  test::TempFolder temp;
  test::ManualClock clock{test::UtcSeconds(2014, 3, 5, 9, 7, 5)};
  datetime::ScopedClockProvider useClock{clock};
};

// The header is written for the current local time and this process.
TEST_F(TraceFileTest, HeaderAndFooterUseNowAndThisProcess) {
  {
    TraceFile file(nullptr);
    ASSERT_EQ(file.Open(Path("t.log").c_str(), posix::File::kCreateNew, ScrambleKey()), sOk);
    ASSERT_EQ(file.WriteHeader(string8_t("abc")), sOk);
    clock.Advance(61);
    ASSERT_EQ(file.WriteFooter(), sOk);
  }
  const std::string pid = std::to_string(::getpid());
  char hex[32];
  std::snprintf(hex, sizeof(hex), "%x", static_cast<unsigned>(::getpid()));
  EXPECT_EQ(test::ReadFile(temp.File("t.log")),
            "QRX TRACE FILE\t Version: 1.6.0.193  Time: 05.03.2014 09:07  PID: " + pid + "(0x" + hex +
                ")\nabc\n\nEnd of trace file, time: 05.03.2014 09:08:06\n");
}

// The key runs on from one write to the next; the whole file, also when a later session
// appended to it, unscrambles with the key from the start of the file.
TEST_F(TraceFileTest, ScrambledFileDecodesFromItsStart) {
  const std::vector<unsigned char> keyBytes = {0x5a, 0x01, 0xff};
  ScrambleKey key;
  key.assign(keyBytes.begin(), keyBytes.end());
  const std::vector<std::string> pieces = {"a", "bcde", "", "fghijklmnop\n", "q"};
  std::string plain;
  {
    TraceFile file(nullptr);
    ASSERT_EQ(file.Open(Path("s.log").c_str(), posix::File::kOpenAlways, key), sOk);
    ASSERT_EQ(file.SeekToEnd(), sOk);
    for (const auto& p : pieces) {
      ASSERT_EQ(Put(file, p), sOk);
      plain += p;
    }
  }
  // A second session appends after 17 bytes, which is not a multiple of the key length.
  {
    TraceFile file(nullptr);
    ASSERT_EQ(file.Open(Path("s.log").c_str(), posix::File::kOpenAlways, key), sOk);
    ASSERT_EQ(file.SeekToEnd(), sOk);
    ASSERT_EQ(Put(file, "second session\n"), sOk);
    plain += "second session\n";
  }
  const std::string stored = test::ReadFile(temp.File("s.log"));
  ASSERT_EQ(stored.size(), plain.size());
  EXPECT_NE(stored, plain);
  EXPECT_EQ(test::Xor(stored, keyBytes), plain);
}

// With a one-byte key 0x01 every stored byte differs from the plain one in its lowest bit.
TEST_F(TraceFileTest, OneByteKeyFlipsLowestBit) {
  ScrambleKey key;
  key.push_back(0x01);
  const std::string line = "QRX line \xc3\xa9\n";
  {
    TraceFile file(nullptr);
    ASSERT_EQ(file.Open(Path("k.log").c_str(), posix::File::kCreateNew, key), sOk);
    ASSERT_EQ(Put(file, line), sOk);
  }
  const std::string stored = test::ReadFile(temp.File("k.log"));
  ASSERT_EQ(stored.size(), line.size());
  for (std::size_t i = 0; i < line.size(); ++i) EXPECT_EQ(stored[i] ^ line[i], 1) << i;
}

TEST_F(TraceFileTest, Failures) {
  TraceFile file(nullptr);
  EXPECT_EQ(Put(file, "x"), eInvalidHandle);
  EXPECT_EQ(file.Flush(), eInvalidState);
  EXPECT_EQ(file.SeekToEnd(), eInvalidHandle);
  EXPECT_EQ(file.Open(Path("missing/t.log").c_str(), posix::File::kOpenAlways, ScrambleKey()), eFileNotFound);
  EXPECT_FALSE(file.IsOpen());
  ASSERT_EQ(file.Open(Path("t.log").c_str(), posix::File::kCreateNew, ScrambleKey()), sOk);
  EXPECT_EQ(file.Flush(), sOk);
  TraceFile again(nullptr);
  EXPECT_EQ(again.Open(Path("t.log").c_str(), posix::File::kCreateNew, ScrambleKey()), eAlreadyExists);
}

// A clock that cannot be read fails the header with the time error's code.
TEST_F(TraceFileTest, UnreadableClockFailsHeader) {
  struct BrokenClock : datetime::ClockProvider {
    bool ReadWallClock(std::timespec&) noexcept override { return false; }
    bool ReadMonotonicClock(std::timespec& now) noexcept override {
      return datetime::SystemClockProvider().ReadMonotonicClock(now);
    }
  } broken;
  datetime::ScopedClockProvider use(broken);
  TraceFile file(nullptr);
  ASSERT_EQ(file.Open(Path("t.log").c_str(), posix::File::kCreateNew, ScrambleKey()), sOk);
  EXPECT_EQ(file.WriteHeader(string8_t()), eInvalidArgument);
  EXPECT_EQ(file.WriteFooter(), eInvalidArgument);
  EXPECT_EQ(test::ReadFile(temp.File("t.log")), "");
}

}  // namespace
}  // namespace oxa
