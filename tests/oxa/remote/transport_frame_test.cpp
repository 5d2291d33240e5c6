#include "oxa/remoting/transport_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/counting_allocator.h"

namespace oxa::remoting {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Frame(std::uint32_t kind, std::uint64_t callNumber, const Bytes& payload) {
  Bytes out(kFrameHeaderSize);
  EncodeFrameHeader(FrameHeader{kind, callNumber, static_cast<std::uint32_t>(payload.size())}, out.data());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Records every frame; refuses the kinds named in refuse.
class RecordingSink : public FrameSink {
 public:
  struct Routed {
    FrameHeader header;
    Bytes payload;
  };
  bool OnFrame(const FrameHeader& header, types::byte_vector_t& payload) override {
    frames.push_back({header, Bytes(payload.begin(), payload.end())});
    if (take) {
      // Takes the payload as a dispatched request does, by exchanging vectors.
      types::byte_vector_t taken;
      taken.swap(payload);
    }
    return header.kind != refuse;
  }
  std::vector<Routed> frames;
  std::uint32_t refuse = 0;
  bool take = false;
};

TEST(TransportFrameTest, HeadersEncodeLittleEndianWithTheCallNumberLowWordFirst) {
  struct Case {
    FrameHeader header;
    Bytes bytes;
  };
  const Case cases[] = {
      {{1, 3, 22}, {1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 22, 0, 0, 0}},
      {{5, 0, 4}, {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0}},
      {{6, 0x1122334455667788ull, 0x01020304u},
       {6, 0, 0, 0, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 4, 3, 2, 1}},
      {{0xFFFFFFFFu, 0xFFFFFFFF00000001ull, 0}, {255, 255, 255, 255, 1, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Bytes out(kFrameHeaderSize, 0xEE);
    EncodeFrameHeader(c.header, out.data());
    EXPECT_EQ(out, c.bytes);
    EXPECT_EQ(DecodeFrameHeader(c.bytes.data()), c.header);
  }
}

TEST(TransportFrameTest, AFrameSplitIntoSingleBytesIsRoutedOnceAfterItsLastByte) {
  const Bytes frame = Frame(kFrameReply, 9, {1, 2, 3, 4, 5});
  FrameReader reader(nullptr);
  RecordingSink sink;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    ASSERT_EQ(reader.Feed(&frame[i], &frame[i] + 1, sink), sOk);
    EXPECT_EQ(sink.frames.size(), i + 1 == frame.size() ? 1u : 0u) << i;
  }
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_EQ(sink.frames[0].header, (FrameHeader{kFrameReply, 9, 5}));
  EXPECT_EQ(sink.frames[0].payload, (Bytes{1, 2, 3, 4, 5}));
  EXPECT_EQ(reader.HeaderCount(), 0u);
}

TEST(TransportFrameTest, OneChunkRoutesItsCompleteFramesAndKeepsThePartialHeader) {
  const Bytes third = Frame(kFrameRequest, 11, {9});
  const Bytes stream =
      Concat({Frame(kFrameRequest, 3, {7, 7}), Frame(kFrameReply, 4, {}), Bytes(third.begin(), third.begin() + 5)});
  FrameReader reader(nullptr);
  RecordingSink sink;
  ASSERT_EQ(reader.Feed(stream.data(), stream.data() + stream.size(), sink), sOk);
  ASSERT_EQ(sink.frames.size(), 2u);
  EXPECT_EQ(sink.frames[0].header, (FrameHeader{kFrameRequest, 3, 2}));
  EXPECT_EQ(sink.frames[1].header, (FrameHeader{kFrameReply, 4, 0}));
  EXPECT_EQ(reader.HeaderCount(), 5u);
  // The rest of the third frame completes it.
  ASSERT_EQ(reader.Feed(third.data() + 5, third.data() + third.size(), sink), sOk);
  ASSERT_EQ(sink.frames.size(), 3u);
  EXPECT_EQ(sink.frames[2].header, (FrameHeader{kFrameRequest, 11, 1}));
  EXPECT_EQ(sink.frames[2].payload, (Bytes{9}));
  // An empty chunk changes nothing.
  EXPECT_EQ(reader.Feed(third.data(), third.data(), sink), sOk);
}

// A payload taken by the sink leaves the reader with an empty buffer for the next frame.
TEST(TransportFrameTest, APayloadTakenByTheSinkDoesNotDisturbTheNextFrame) {
  const Bytes stream = Concat({Frame(kFrameRequest, 3, {1, 2, 3}), Frame(kFrameRequest, 5, {4, 5})});
  FrameReader reader(nullptr);
  RecordingSink sink;
  sink.take = true;
  ASSERT_EQ(reader.Feed(stream.data(), stream.data() + stream.size(), sink), sOk);
  ASSERT_EQ(sink.frames.size(), 2u);
  EXPECT_EQ(sink.frames[1].payload, (Bytes{4, 5}));
}

TEST(TransportFrameTest, UnknownKindsAndUnhandledFramesEndTheStream) {
  struct Case {
    std::string name;
    Bytes stream;
    std::uint32_t refuse;
    std::size_t routed;
  };
  const Case cases[] = {
      {"kind 0", Frame(0, 1, {1}), 0, 0},
      {"kind 7", Frame(7, 1, {}), 0, 0},
      {"kind 7 after a good frame", Concat({Frame(kFrameReply, 1, {}), Frame(7, 2, {1, 2})}), 0, 1},
      {"refused frame", Concat({Frame(kFrameProtocolLevel, 0, {2, 0}), Frame(kFrameReply, 1, {})}), kFrameProtocolLevel, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameReader reader(nullptr);
    RecordingSink sink;
    sink.refuse = c.refuse;
    EXPECT_EQ(reader.Feed(c.stream.data(), c.stream.data() + c.stream.size(), sink), eFail);
    // Nothing after the failing frame is routed.
    EXPECT_EQ(sink.frames.size(), c.routed);
  }
  // A bad kind fails as soon as its header is complete, before any payload.
  const Bytes bad = Frame(9, 1, Bytes(100, 0));
  FrameReader reader(nullptr);
  RecordingSink sink;
  EXPECT_EQ(reader.Feed(bad.data(), bad.data() + kFrameHeaderSize, sink), eFail);
}

// Records the largest block it handed out.
class SizeRecordingAllocator : public test::CountingAllocator {
 public:
  void* Allocate(std::uint32_t size) override {
    if (size > largest) largest = size;
    return CountingAllocator::Allocate(size);
  }
  std::uint32_t largest = 0;
};

// A header that announces a huge payload commits no memory for bytes that never came.
TEST(TransportFrameTest, AnAnnouncedLengthAloneReservesAtMostTheLimit) {
  SizeRecordingAllocator allocator;
  RecordingSink sink;
  {
    FrameReader reader(&allocator);
    Bytes huge(kFrameHeaderSize);
    EncodeFrameHeader(FrameHeader{kFrameRequest, 3, 0xFFFFFFF0u}, huge.data());
    const Bytes some(1000, 0xAB);
    ASSERT_EQ(reader.Feed(huge.data(), huge.data() + huge.size(), sink), sOk);
    ASSERT_EQ(reader.Feed(some.data(), some.data() + some.size(), sink), sOk);
    EXPECT_EQ(reader.PayloadCount(), 1000u);
    EXPECT_TRUE(sink.frames.empty());
    EXPECT_EQ(allocator.largest, FrameReader::kPayloadReserveLimit);

    // A frame within the limit gets its exact size at once.
    reader.Reset();
    allocator.largest = 0;
    const Bytes frame = Frame(kFrameReply, 4, Bytes(3000, 1));
    ASSERT_EQ(reader.Feed(frame.data(), frame.data() + frame.size(), sink), sOk);
    EXPECT_EQ(allocator.largest, 0u);  // the earlier buffer was large enough
  }
  EXPECT_EQ(allocator.live.load(), 0);

  // No memory for the payload: 0x80000041.
  test::CountingAllocator failing;
  failing.failAllocate = true;
  FrameReader reader(&failing);
  const Bytes small = Frame(kFrameReply, 4, {1});
  EXPECT_EQ(reader.Feed(small.data(), small.data() + small.size(), sink), eOutOfMemory);

  // A frame just over the limit arrives whole and intact in pieces.
  sink.frames.clear();
  FrameReader big(nullptr);
  Bytes payload(FrameReader::kPayloadReserveLimit + 3);
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 7);
  const Bytes frame = Frame(kFrameReply, 8, payload);
  for (std::size_t at = 0; at < frame.size(); at += 8192) {
    const std::size_t n = std::min<std::size_t>(8192, frame.size() - at);
    ASSERT_EQ(big.Feed(frame.data() + at, frame.data() + at + n, sink), sOk);
  }
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_EQ(sink.frames[0].payload, payload);
}

}  // namespace
}  // namespace oxa::remoting
