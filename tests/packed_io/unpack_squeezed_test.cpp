// The squeezed container unpacking: the bit stream decoder on hand-written streams, every
// check of a container in its order with its trace line, and round trips of containers
// written by the test's squeezer.
#include "packed_io/src/unpack_squeezed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "packed_io/src/crc32.h"
#include "packed_io/src/squeeze_decoder.h"
#include "packed_io/squeezer.h"
#include "support/counted.h"
#include "support/recording_tracer.h"

namespace packed_io {
namespace {

using test::Bytes;
using test::StreamWriter;

ByteVector ToVector(const Bytes& b) { return ByteVector(b.begin(), b.end()); }
Bytes ToBytes(const ByteVector& v) { return Bytes(v.begin(), v.end()); }

struct Decoded {
  DecodeStatus status;
  Bytes out;
};

Decoded Decode(const Bytes& payload, std::uint32_t capacity) {
  Bytes out(capacity);
  std::uint32_t produced = 0;
  const DecodeStatus s = DecodeSqueezedStream(payload.data(), static_cast<std::uint32_t>(payload.size()),
                                              out.data(), capacity, &produced);
  out.resize(produced);
  return {s, out};
}

TEST(Crc32, MatchesTheZlibChecksum) {
  const char* check = "123456789";
  EXPECT_EQ(Crc32(reinterpret_cast<const std::uint8_t*>(check), 9), 0xCBF43926u);
  EXPECT_EQ(Crc32(nullptr, 0), 0u);
  const std::uint8_t zero = 0;
  EXPECT_EQ(Crc32(&zero, 1), 0xD202EF8Du);
}

TEST(SqueezeDecoder, DecodesHandWrittenStreams) {
  struct Case {
    const char* name;
    Bytes payload;
    std::uint32_t capacity;
    DecodeStatus status;
    Bytes out;
  };
  // The 16th bit of the first word is a literal's flag: the next word comes before its byte.
  StreamWriter boundary;
  for (int i = 0; i < 15; ++i) boundary.Literal(static_cast<std::uint8_t>('a' + i));
  boundary.Literal('z').End();
  Bytes boundaryOut;
  for (int i = 0; i < 15; ++i) boundaryOut.push_back(static_cast<std::uint8_t>('a' + i));
  boundaryOut.push_back('z');
  Bytes boundaryPayload = boundary.bytes();
  ASSERT_EQ(boundaryPayload[17], 0x02);  // second word: the end token's bits 0 1
  ASSERT_EQ(boundaryPayload[19], 'z');

  Bytes far(300, 'x');
  far[0] = 'q';

  const Case cases[] = {
      {"literal, short match, end", {0x51, 0x00, 0x61, 0xFF, 0x00, 0x00, 0x00}, 4, DecodeStatus::kOk, {'a', 'a', 'a', 'a'}},
      {"word boundary inside a literal", boundaryPayload, 16, DecodeStatus::kOk, boundaryOut},
      {"no-op token", StreamWriter().Literal('k').Nop().Literal('m').End().bytes(), 2, DecodeStatus::kOk, {'k', 'm'}},
      {"overlapping long match", StreamWriter().Literal('a').Literal('b').Long(7, 2).End().bytes(), 9,
       DecodeStatus::kOk, {'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a'}},
      {"long match with a length byte", StreamWriter().Literal('z').Long(256, 1, true).End().bytes(), 257,
       DecodeStatus::kOk, Bytes(257, 'z')},
      {"short match of length 5 at distance 256",
       [] {
         StreamWriter w;
         for (int i = 0; i < 256; ++i) w.Literal(static_cast<std::uint8_t>(i));
         return w.Short(5, 256).End().bytes();
       }(),
       261, DecodeStatus::kOk,
       [] {
         Bytes b;
         for (int i = 0; i < 256; ++i) b.push_back(static_cast<std::uint8_t>(i));
         for (int i = 0; i < 5; ++i) b.push_back(static_cast<std::uint8_t>(i));
         return b;
       }()},
      {"empty payload", {}, 0, DecodeStatus::kPayloadOverrun, {}},
      {"one byte payload", {0x01}, 4, DecodeStatus::kPayloadOverrun, {}},
      {"literal byte missing", {0x01, 0x00}, 4, DecodeStatus::kPayloadOverrun, {}},
      {"no end token", {0x01, 0x00, 'a'}, 4, DecodeStatus::kPayloadOverrun, {'a'}},
      {"long match cut after A", StreamWriter().Bit(0).Bit(1).Byte(0xff).bytes(), 4, DecodeStatus::kPayloadOverrun,
       {}},
      {"length byte missing", StreamWriter().Literal('a').Bit(0).Bit(1).Byte(0xff).Byte(0xf8).bytes(), 4,
       DecodeStatus::kPayloadOverrun, {'a'}},
      {"match before the start", StreamWriter().Literal('a').Short(2, 2).End().bytes(), 8,
       DecodeStatus::kMatchBeforeStart, {'a'}},
      {"match on empty output", StreamWriter().Long(3, 1).End().bytes(), 8, DecodeStatus::kMatchBeforeStart, {}},
      {"literal past capacity", StreamWriter().Literal('a').Literal('b').End().bytes(), 1,
       DecodeStatus::kOutputOverflow, {'a'}},
      {"match past capacity", StreamWriter().Literal('a').Long(9, 1).End().bytes(), 9, DecodeStatus::kOutputOverflow,
       {'a'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = Decode(c.payload, c.capacity);
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.out, c.out);
  }
}

TEST(SqueezeDecoder, NeverReadsPastThePayload) {
  // Every prefix of a sound stream either fails or (the whole stream) decodes; the
  // payload is copied to a buffer of its exact size so that ASan sees any overread.
  Bytes data;
  for (int i = 0; i < 600; ++i) data.push_back(static_cast<std::uint8_t>((i * 7) % 13));
  const Bytes payload = test::Compress(data);
  for (std::size_t n = 0; n < payload.size(); ++n) {
    const Bytes prefix(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(n));
    const Decoded d = Decode(prefix, static_cast<std::uint32_t>(data.size()));
    EXPECT_NE(d.status, DecodeStatus::kOk) << n;
  }
  const Decoded whole = Decode(payload, static_cast<std::uint32_t>(data.size()));
  EXPECT_EQ(whole.status, DecodeStatus::kOk);
  EXPECT_EQ(whole.out, data);
}

class UnpackSqueezedTest : public ::testing::Test {
 protected:
  // Unpacks container; returns the failure flag and keeps output and the trace.
  bool Unpack(const Bytes& container) {
    input = ToVector(container);
    output = ToVector({0xEE});
    return UnpackSqueezed(input, output, &tracer);
  }

  oxa::test::RecordingTracer tracer;
  ByteVector input;
  ByteVector output;
};

TEST_F(UnpackSqueezedTest, RefusesEachBrokenContainerWithItsLine) {
  const Bytes data = {'h', 'e', 'l', 'l', 'o'};
  const Bytes stream = test::Mask(test::FileRecord(data));
  const Bytes payload = test::Compress(stream);
  const test::Header good = test::HeaderFor(payload, static_cast<std::uint32_t>(stream.size()));

  // A container whose payload decodes to the given unmasked stream.
  auto withStream = [](const Bytes& plain) {
    const Bytes p = test::Compress(test::Mask(plain));
    return test::Container(test::HeaderFor(p, static_cast<std::uint32_t>(plain.size())), p);
  };
  auto header = [&](auto change) {
    test::Header h = good;
    change(h);
    return test::Container(h, payload);
  };
  Bytes record = test::FileRecord(data);
  Bytes twoRecords = record;
  twoRecords.insert(twoRecords.end(), record.begin(), record.end());
  Bytes badRecordSignature = record;
  badRecordSignature[0] = 'f';
  Bytes hugeExtra = record;
  hugeExtra[8] = 0xff, hugeExtra[9] = 0xff, hugeExtra[10] = 0xff, hugeExtra[11] = 0xff;
  Bytes extraPlusDataOverflow = record;  // data length + extra length wraps to the true room
  extraPlusDataOverflow[8] = 0xfc, extraPlusDataOverflow[9] = 0xff, extraPlusDataOverflow[10] = 0xff,
  extraPlusDataOverflow[11] = 0xff;
  extraPlusDataOverflow[4] = 9;

  struct Case {
    const char* name;
    Bytes container;
    const char* line;
  };
  const Case cases[] = {
      {"23 bytes", [&] {
         Bytes b = test::Container(good, {});
         b.resize(23);
         return b;
       }(),
       kTooShortText},
      {"wrong signature", header([](test::Header& h) { h.signature = 0x455a5152; }), kBadSignatureText},
      {"version 2", header([](test::Header& h) { h.version = 2; }), kBadVersionText},
      {"compressed size past the input",
       header([&](test::Header& h) { h.compressedSize = static_cast<std::uint32_t>(payload.size()) + 1; }),
       kCompressedSizeText},
      {"compressed size 0xFFFFFFFF", header([](test::Header& h) { h.compressedSize = 0xFFFFFFFFu; }),
       kCompressedSizeText},
      {"checksum off by one bit", header([](test::Header& h) { h.checksum ^= 0x100; }), kCrcText},
      {"empty payload", test::Container(test::Header{}, {}), kPayloadOverrunText},
      {"decoded one byte short", header([](test::Header& h) { h.originalSize += 1; }), kDecodedLengthText},
      {"decoded one byte long", header([](test::Header& h) { h.originalSize -= 1; }), kDecodedLengthText},
      {"original size no payload can reach", header([](test::Header& h) { h.originalSize = 0xFFFFFFFFu; }),
       kDecodedLengthText},
      {"match before the start",
       [] {
         const Bytes p = StreamWriter().Literal('a').Short(3, 4).End().bytes();
         return test::Container(test::HeaderFor(p, 4), p);
       }(),
       kMatchBeforeStartText},
      {"11-byte record", withStream(Bytes(record.begin(), record.begin() + 11)), kNoFileHeaderText},
      {"record signature", withStream(badRecordSignature), kBadRecordSignatureText},
      {"two records", withStream(twoRecords), kRecordLengthText},
      {"bytes after the data", withStream([&] {
         Bytes r = record;
         r.push_back(0);
         return r;
       }()),
       kRecordLengthText},
      {"extra length past the stream", withStream(hugeExtra), kRecordLengthText},
      {"extra and data lengths that wrap", withStream(extraPlusDataOverflow), kRecordLengthText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tracer.Clear();
    EXPECT_TRUE(Unpack(c.container));
    EXPECT_EQ(ToBytes(output), Bytes{0xEE}) << "output must stay as it was";
    ASSERT_EQ(tracer.lines.size(), 1u);
    EXPECT_EQ(tracer.lines[0], c.line);
    EXPECT_EQ(tracer.lineLevels[0], oxa::ITracer::kError);
  }
}

TEST_F(UnpackSqueezedTest, UnpacksSoundContainers) {
  Bytes text;
  for (int i = 0; i < 3000; ++i) text.push_back(static_cast<std::uint8_t>("squeeze me "[i % 11] + (i / 500)));
  struct Case {
    const char* name;
    Bytes data;
    Bytes extra;
  };
  const Case cases[] = {
      {"text", text, {}},
      {"with extra bytes", {1, 2, 3}, {9, 9, 9, 9, 9}},
      {"one byte", {0x42}, {}},
      {"empty file", {}, {}},
      {"empty file with extra bytes", {}, {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tracer.Clear();
    EXPECT_FALSE(Unpack(test::Squeeze(c.data, c.extra)));
    EXPECT_EQ(ToBytes(output), c.data);
    EXPECT_TRUE(tracer.lines.empty());
  }
}

TEST_F(UnpackSqueezedTest, DropsBytesAfterThePayloadFromTheInput) {
  const Bytes container = test::Squeeze({'a', 'b', 'c'});
  Bytes padded = container;
  padded.insert(padded.end(), {0xde, 0xad, 0xbe, 0xef});
  EXPECT_FALSE(Unpack(padded));
  EXPECT_EQ(ToBytes(output), (Bytes{'a', 'b', 'c'}));
  EXPECT_EQ(ToBytes(input), container);

  // The cut happens once the compressed size is known to fit, also when a later check fails.
  Bytes broken = padded;
  broken[20] ^= 1;  // checksum
  EXPECT_TRUE(Unpack(broken));
  EXPECT_EQ(input.size(), container.size());
}

TEST_F(UnpackSqueezedTest, TracesNothingWithoutATracerOrWhenRefused) {
  ByteVector in = ToVector({'S', 'Q'});
  ByteVector out;
  EXPECT_TRUE(UnpackSqueezed(in, out, nullptr));
  tracer.refuseAll = true;
  EXPECT_TRUE(Unpack({'S', 'Q'}));
  EXPECT_TRUE(tracer.lines.empty());
}

// An allocator that remembers the largest block asked for.
class LargestBlockAllocator : public oxa::test::Counted<oxa::IAllocator> {
 public:
  void* Allocate(std::uint32_t size) override {
    largest = std::max(largest.load(), size);
    return std::malloc(size ? size : 1);
  }
  void* Reallocate(void* p, std::uint32_t size) override { return std::realloc(p, size ? size : 1); }
  void Free(void* p) override { std::free(p); }
  std::atomic<std::uint32_t> largest{0};
};

TEST_F(UnpackSqueezedTest, DeclaredSizeBeyondThePayloadAllocatesNothing) {
  const Bytes payload = StreamWriter().Literal('a').End().bytes();
  test::Header h = test::HeaderFor(payload, 0x7fffffffu);
  const Bytes container = test::Container(h, payload);
  LargestBlockAllocator allocator;
  ByteVector in(container.begin(), container.end(), &allocator);
  ByteVector out;
  EXPECT_TRUE(UnpackSqueezed(in, out, &tracer));
  EXPECT_LT(allocator.largest.load(), 4096u);
  EXPECT_TRUE(tracer.Has(oxa::ITracer::kError, kDecodedLengthText));
}

TEST_F(UnpackSqueezedTest, HandsTheWorkingBufferOver) {
  LargestBlockAllocator allocator;
  const Bytes container = test::Squeeze(Bytes(100, 'r'), Bytes(20, 'e'));
  ByteVector in(container.begin(), container.end(), &allocator);
  ByteVector out;
  EXPECT_FALSE(UnpackSqueezed(in, out, &tracer));
  EXPECT_EQ(out.get_allocator(), &allocator);
  EXPECT_EQ(out.size(), 100u);
  EXPECT_EQ(out.capacity(), 132u) << "the data moves inside the decoded buffer, no second buffer";
}

}  // namespace
}  // namespace packed_io
