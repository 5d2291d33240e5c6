#include "updater/storage/src/updstream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

#include "memory_io.h"
#include "oxa/memory_io.h"
#include "support/recording_tracer.h"
#include "upds_test_helpers.h"
#include "wyr_tools/storage_result_codes.h"

namespace storage::test {
namespace {

std::uint32_t Le32(const ByteVector& v, std::size_t at) {
  return v[at] | v[at + 1] << 8 | v[at + 2] << 16 | static_cast<std::uint32_t>(v[at + 3]) << 24;
}

void SetLe32(ByteVector& v, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(UpdsStream, RoundTripsEveryLevelAndSizeWithTheDocumentedLayout) {
  const ByteVector payloads[] = {Bytes("x"), Bytes("The updater keeps each file as one stream."),
                                 RandomBytes(200000), Repeated(300000)};
  for (const ByteVector& input : payloads) {
    for (std::uint32_t level : {0u, 2u, 9u}) {
      SCOPED_TRACE(testing::Message() << "size " << input.size() << " level " << level);
      const ByteVector stream = Deflated(input, level);
      ASSERT_GE(stream.size(), 30u);
      EXPECT_EQ(0, std::memcmp(stream.data(), "UPDS", 4));
      EXPECT_EQ(input.size(), Le32(stream, 4));
      EXPECT_EQ(level, Le32(stream, 8) >> 16);
      EXPECT_EQ(0u, Le32(stream, 8) & 0xffff);
      const std::uint8_t member[10] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 0x0b};
      EXPECT_EQ(0, std::memcmp(stream.data() + 12, member, 10));
      EXPECT_EQ(input.size(), Le32(stream, stream.size() - 4));

      ByteVector output;
      UpdsHeaderInfo info;
      InflateUpds(stream.data(), stream.data() + stream.size(), output, info, nullptr);
      EXPECT_TRUE(output == input);
      EXPECT_EQ(level, info.level);
      EXPECT_EQ(input.size(), info.size);
      EXPECT_EQ(0u, info.reserved);
    }
  }
}

TEST(UpdsStream, DeflateRefusesEmptyInputAndLevelAboveNineButKeepsTheHeader) {
  ByteVector out = Bytes("stale");
  UpdsHeaderInfo info;
  EXPECT_FALSE(TryDeflateUPDS(ByteVector(), out, info));
  ASSERT_EQ(12u, out.size());
  EXPECT_EQ(0u, Le32(out, 4));

  info.level = 10;
  EXPECT_FALSE(TryDeflateUPDS(Bytes("abc"), out, info));
  ASSERT_EQ(12u, out.size());
  EXPECT_EQ(3u, Le32(out, 4));
  EXPECT_EQ(10u, Le32(out, 8) >> 16);
  EXPECT_FALSE(IsUpdsHeader(out.data(), out.data() + out.size()));
}

TEST(UpdsStream, HeaderRecognition) {
  const ByteVector valid = Deflated(Bytes("header"), 9);
  struct Case {
    const char* name;
    std::function<void(ByteVector&)> change;
    std::size_t length;
    bool valid;
  };
  const Case cases[] = {
      {"whole stream", [](ByteVector&) {}, valid.size(), true},
      {"header alone", [](ByteVector&) {}, 12, true},
      {"eleven bytes", [](ByteVector&) {}, 11, false},
      {"reserved 1", [](ByteVector& v) { v[8] = 1; }, 12, false},
      {"reserved high byte", [](ByteVector& v) { v[9] = 1; }, 12, false},
      {"level 10", [](ByteVector& v) { v[10] = 10; }, 12, false},
      {"level high byte", [](ByteVector& v) { v[11] = 1; }, 12, false},
      {"other magic", [](ByteVector& v) { v[3] = 'X'; }, 12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteVector v = valid;
    c.change(v);
    UpdsHeaderInfo info;
    EXPECT_EQ(c.valid, ParseUpdsHeader(v.data(), v.data() + c.length, info));
    EXPECT_EQ(c.valid, IsUpdsHeader(v.data(), v.data() + c.length));
    if (c.valid) {
      EXPECT_EQ(9u, info.level);
      EXPECT_EQ(6u, info.size);
    }
  }
}

// A stream of the given text changed by one mutation, expanded through InflateUpds.
TEST(UpdsStream, DamagedStreams) {
  const ByteVector input = Bytes(std::string(4000, 'q') + "the end of a text that deflate keeps");
  const ByteVector good = Deflated(input);
  const std::size_t trailer = good.size() - 8;
  struct Case {
    const char* name;
    std::function<void(ByteVector&)> change;
    oxa::result_t code;  // 0: expands to input
    const char16_t* text;
  };
  const Case cases[] = {
      {"OS byte 0", [](ByteVector& v) { v[21] = 0; }, 0, nullptr},
      {"ISIZE larger", [&](ByteVector& v) { SetLe32(v, trailer + 4, Le32(v, trailer + 4) + 1000); }, 0, nullptr},
      {"bytes between data and trailer",
       [&](ByteVector& v) {
         const std::uint8_t junk[5] = {1, 2, 3, 4, 5};
         v.insert(v.begin() + trailer, junk, junk + 5);
       },
       0, nullptr},
      {"not UPDS", [](ByteVector& v) { v[0] = 'X'; }, eNotCompressed, u"UPDS header missed"},
      {"member ID", [](ByteVector& v) { v[12] = 0x1e; }, eDataCorrupted, u"UPDS head mistmatch"},
      {"member flags", [](ByteVector& v) { v[15] = 1; }, eDataCorrupted, u"UPDS head mistmatch"},
      {"member XFL", [](ByteVector& v) { v[20] = 2; }, eDataCorrupted, u"UPDS head mistmatch"},
      {"17 member bytes", [](ByteVector& v) { v.resize(12 + 17); }, eDataCorrupted, u"To few data"},
      {"ISIZE smaller", [&](ByteVector& v) { SetLe32(v, trailer + 4, Le32(v, trailer + 4) - 1); }, eDataCorrupted,
       u"inflate failed"},
      {"deflate data cut", [&](ByteVector& v) { v.erase(v.begin() + 30, v.begin() + trailer); }, eDataCorrupted,
       u"inflate failed"},
      {"CRC changed", [&](ByteVector& v) { v[trailer] ^= 1; }, eDataCorrupted, u"UPDS CRC mistmatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteVector v = good;
    c.change(v);
    ByteVector output;
    UpdsHeaderInfo info;
    const Failure f = FailureOf([&] { InflateUpds(v.data(), v.data() + v.size(), output, info, nullptr); });
    if (c.code == 0) {
      EXPECT_FALSE(f.thrown);
      EXPECT_TRUE(output == input);
    } else {
      EXPECT_EQ(c.code, f.code);
      EXPECT_EQ(std::u16string(c.text), f.text);
    }
  }
}

TEST(UpdsStream, EveryChangedDeflateByteIsCaught) {
  const ByteVector input = Bytes("Changed bytes in deflate data show as damage, never as other data.");
  const ByteVector good = Deflated(input, 9);
  for (std::size_t at = 22; at < good.size() - 8; ++at) {
    ByteVector v = good;
    v[at] ^= 0x10;
    ByteVector output;
    UpdsHeaderInfo info;
    const Failure f = FailureOf([&] { InflateUpds(v.data(), v.data() + v.size(), output, info, nullptr); });
    EXPECT_EQ(eDataCorrupted, f.code) << "byte " << at;
  }
}

TEST(UpdsStream, FailuresAreTracedWithTheirZlibResult) {
  oxa::test::RecordingTracer tracer;
  ByteVector v = Deflated(Bytes(std::string(100, 'z')));
  SetLe32(v, v.size() - 4, 10);  // too little room
  ByteVector output;
  UpdsHeaderInfo info;
  FailureOf([&] { InflateUpds(v.data(), v.data() + v.size(), output, info, &tracer); });
  ASSERT_EQ(1u, tracer.lines.size());
  EXPECT_EQ(0u, tracer.lines[0].find("strg\t[updstream:"));
  EXPECT_NE(std::string::npos, tracer.lines[0].find("] UPDS inflate failed: -5"));
  EXPECT_EQ(300, tracer.lineLevels[0]);

  tracer.Clear();
  v = Deflated(Bytes("crc"));
  v[v.size() - 8] ^= 0xff;
  FailureOf([&] { InflateUpds(v.data(), v.data() + v.size(), output, info, &tracer); });
  ASSERT_EQ(1u, tracer.lines.size());
  EXPECT_NE(std::string::npos, tracer.lines[0].find("] UPDS CRC mistmatch"));
}

TEST(UpdsStream, MemberArgumentsAreChecked) {
  ByteVector output;
  const Failure null = FailureOf([&] { InflateUpdsMember(nullptr, 100, output, nullptr); });
  EXPECT_EQ(oxa::eInvalidArgument, null.code);
  EXPECT_TRUE(null.text.empty());

  const ByteVector stream = Deflated(Bytes("member"));
  InflateUpdsMember(stream.data() + 12, static_cast<std::uint32_t>(stream.size() - 12), output, nullptr);
  EXPECT_TRUE(output == Bytes("member"));
}

// A few bytes that announce gigabytes must not make the reader reserve them: the room is
// bounded by what the header declares and by what the deflate data can expand to.
TEST(UpdsStream, AnnouncedSizesDoNotReserveMemory) {
  const ByteVector input = Bytes("tiny");
  ByteVector v = Deflated(input);
  SetLe32(v, v.size() - 4, std::numeric_limits<std::uint32_t>::max());
  ByteVector output;
  InflateUpdsMember(v.data() + 12, static_cast<std::uint32_t>(v.size() - 12), output, nullptr);
  EXPECT_TRUE(output == input);
  EXPECT_LT(output.capacity(), 1u << 20);

  SetLe32(v, 4, std::numeric_limits<std::uint32_t>::max());
  UpdsHeaderInfo info;
  InflateUpds(v.data(), v.data() + v.size(), output, info, nullptr);
  EXPECT_TRUE(output == input);
  EXPECT_LT(output.capacity(), 1u << 20);

  // A megabyte of zeros whose header declares a kilobyte: expanding stops at the kilobyte.
  ByteVector bomb = Deflated(Repeated(1 << 20, 0));
  SetLe32(bomb, 4, 1024);
  ByteVector bounded;
  const Failure f = FailureOf([&] { InflateUpds(bomb.data(), bomb.data() + bomb.size(), bounded, info, nullptr); });
  EXPECT_EQ(eDataCorrupted, f.code);
  EXPECT_EQ(u"inflate failed", f.text);
  EXPECT_LE(bounded.capacity(), 1024u);
}

TEST(UpdsStream, HeaderFromAnIO) {
  const ByteVector stream = Deflated(Bytes("from an IO"), 5);
  struct Case {
    const char* name;
    std::size_t length;
    bool valid;
  };
  for (const Case& c : {Case{"stream", stream.size(), true}, Case{"header", 12, true}, Case{"short", 11, false}}) {
    SCOPED_TRACE(c.name);
    oxa::IIO* io = nullptr;
    ASSERT_EQ(0, oxa::memory_io::CreateMemoryIOStorageReadOnly(
                     nullptr, reinterpret_cast<const char*>(stream.data()), c.length, &io));
    UpdsHeaderInfo info;
    EXPECT_EQ(c.valid, ReadUpdsHeader(io, info, nullptr));
    std::uint64_t position = 0;
    io->GetPosition(&position);
    EXPECT_EQ(std::min<std::size_t>(12, c.length), position);
    if (c.valid) {
      EXPECT_EQ(5u, info.level);
    }
    io->Release();
  }

  oxa_test::MemoryIO failing;
  failing.data = "UPDS header bytes";
  failing.failRead = oxa::MakeResult(0x80000059u);
  oxa::test::RecordingTracer tracer;
  UpdsHeaderInfo info;
  EXPECT_FALSE(ReadUpdsHeader(&failing, info, &tracer));
  ASSERT_EQ(1u, tracer.lines.size());
  EXPECT_NE(std::string::npos, tracer.lines[0].find("] UPDS header reading failed"));
}

}  // namespace
}  // namespace storage::test
