#include "CommonFiles/Property/data_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "property_tree_fixture.h"
#include "tree_stream_builder.h"

namespace {

using property_test::Id;
using tree_stream::Bytes;
using tree_stream::Frame;
using tree_stream::kEndOfProps;
using tree_stream::Text;
using tree_stream::U16;
using tree_stream::U32;
using tree_stream::U8;

class DataReadTest : public property_test::PropertyTreeTest {};

// Hands out the stream at most `step` bytes per call.
struct Source {
  const Bytes* bytes;
  std::size_t at;
  std::uint32_t step;
  bool fail_at_end;
};

int SourceRead(void* buffer, std::uint32_t size, std::uint32_t* got, void* context) {
  auto* s = static_cast<Source*>(context);
  const std::size_t left = s->bytes->size() - s->at;
  if (left == 0 && s->fail_at_end) return 0;
  const std::size_t n = std::min<std::size_t>({left, size, s->step});
  if (n != 0) std::memcpy(buffer, s->bytes->data() + s->at, n);
  s->at += n;
  *got = static_cast<std::uint32_t>(n);
  return 1;
}

// Reads from one whole buffer, or through a refill function `step` bytes at a time.
DataNode* Read(const Bytes& stream, std::uint32_t step, std::uint32_t* used = nullptr,
               std::uint32_t capacity = 64) {
  DataReadParams params{};
  if (step == 0) {
    Bytes copy = stream;
    if (copy.empty()) copy.push_back(0);
    return DATA_Deserialize(&params, copy.data(), static_cast<std::uint32_t>(stream.size() ? stream.size() : 1),
                            used);
  }
  Source source{&stream, 0, step, false};
  params.refill = SourceRead;
  params.refill_context = &source;
  std::vector<unsigned char> area(capacity);
  return DATA_Deserialize(&params, area.data(), capacity, used);
}

// Root (type 5, value 7) with a string, a byte block, a 16-byte value and a truth-value
// array of 9 items; two children, the first of which has a child and a string array.
Bytes SampleBody() {
  Bytes b;
  U8(b, 1 | 2);
  U32(b, Id(5, 1));
  U32(b, 7);
  U32(b, Id(40, 2));
  Text(b, "hello");
  U32(b, Id(42, 3));
  Text(b, std::string("\x00\x01\x02", 3));
  U32(b, Id(13, 4));
  for (int i = 0; i < 16; ++i) U8(b, static_cast<std::uint8_t>(i));
  U32(b, Id(10, 5, true));
  U16(b, 9);
  U16(b, 4);
  U8(b, 0x05);  // items 0 and 2
  U8(b, 0x01);  // item 8
  U32(b, kEndOfProps | 0x80000000u);
  // First child, followed by its sibling list.
  U8(b, 1 | 2 | 4);
  U32(b, Id(2, 10));
  U8(b, 0x42);
  U32(b, Id(40, 11, true));
  U16(b, 3);
  U16(b, 0);
  Text(b, "ab");
  U16(b, 0xFFFF);  // absent item
  Text(b, "");
  U32(b, 0x12000001u);
  U8(b, 0);  // grandchild
  U32(b, Id(1, 20));
  U32(b, kEndOfProps);
  U8(b, 1);  // the sibling
  U32(b, Id(10, 12));
  U8(b, 1);
  U32(b, kEndOfProps);
  U8(b, 0xFF);
  return b;
}

void ExpectSampleTree(DataNode* root) {
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(DATA_Get_Id(root, nullptr), Id(5, 1));
  std::uint32_t v = 0;
  EXPECT_EQ(DATA_Get_Val(root, nullptr, 0, &v, 4), 4u);
  EXPECT_EQ(v, 7u);
  char text[16] = {};
  EXPECT_EQ(DATA_Get_Val(root, nullptr, Id(40, 2), text, sizeof text), 6u);
  EXPECT_STREQ(text, "hello");
  unsigned char bytes[16] = {};
  EXPECT_EQ(DATA_Get_Val(root, nullptr, Id(42, 3), bytes, sizeof bytes), 3u);
  EXPECT_EQ(bytes[2], 2);
  EXPECT_EQ(DATA_Get_Val(root, nullptr, Id(13, 4), bytes, sizeof bytes), 16u);
  EXPECT_EQ(bytes[15], 15);
  std::uint32_t truth[9] = {};
  EXPECT_EQ(DATA_Get_Val(root, nullptr, Id(10, 5, true), truth, sizeof truth), 36u);
  EXPECT_EQ(std::vector<std::uint32_t>(truth, truth + 9),
            (std::vector<std::uint32_t>{1, 0, 1, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(PROP_Arr_Delta(DATA_Find_Prop(root, nullptr, Id(10, 5, true)), 0), 4u);

  DataNode* child = DATA_Get_FirstEx(root, nullptr, 0);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(DATA_Get_Id(child, nullptr), Id(2, 10));
  std::uint8_t byte = 0;
  EXPECT_EQ(DATA_Get_Val(child, nullptr, 0, &byte, 1), 1u);
  EXPECT_EQ(byte, 0x42);
  Property* strings = DATA_Find_Prop(child, nullptr, Id(40, 11, true));
  ASSERT_EQ(PROP_Arr_Count(strings), 3u);
  EXPECT_EQ(PROP_Arr_Get_Items(strings, 0, text, sizeof text), 3u);
  EXPECT_EQ(PROP_Arr_Get_Items(strings, 1, text, sizeof text), 0u);  // absent
  EXPECT_EQ(PROP_Arr_Get_Items(strings, 2, text, sizeof text), 1u);  // empty string
  const std::uint32_t grandchild[] = {Id(1, 20), 0};
  EXPECT_NE(DATA_Find(child, grandchild), nullptr);
  DataNode* sibling = DATA_Get_Next(child, nullptr);
  ASSERT_NE(sibling, nullptr);
  EXPECT_EQ(DATA_Get_Dad(sibling, nullptr), root);
  EXPECT_EQ(DATA_Get_Val(sibling, nullptr, 0, &v, 4), 4u);
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(DATA_Get_Next(sibling, nullptr), nullptr);
}

TEST_F(DataReadTest, SameTreeForEveryBlockSizeAndRefillStep) {
  const Bytes body = SampleBody();
  for (std::uint32_t block : {0u, 10u, 11u, 13u, 37u, 1020u}) {
    const Bytes stream = Frame(body, block);
    for (std::uint32_t step : {0u, 1u, 2u, 7u, 1000u}) {
      SCOPED_TRACE(testing::Message() << "block " << block << " step " << step);
      std::uint32_t used = 0;
      DataNode* root = Read(stream, step, &used);
      ExpectSampleTree(root);
      EXPECT_EQ(used, stream.size());
      DATA_Remove(root, nullptr);
    }
  }
}

TEST_F(DataReadTest, CheckWordsAtBlockBoundaries) {
  // A root with one byte-block property whose size puts the body at `length` bytes.
  auto body_of_length = [](std::size_t length) {
    Bytes b;
    U8(b, 0);
    U32(b, Id(5, 1));
    U32(b, Id(42, 2));
    const std::size_t overhead = b.size() + 2 + 4;
    Text(b, std::string(length - overhead, 'x'));
    U32(b, kEndOfProps);
    return b;
  };
  struct Case {
    std::size_t body;
    std::size_t words;  // check words in the framed stream
  };
  // 1020-byte blocks: words after 1010 body bytes, after 1020 more, and a final one.
  const Case cases[] = {{2500, 3}, {1010, 1}, {2030, 2}, {1011, 2}, {100, 1}};
  for (const auto& c : cases) {
    const Bytes stream = Frame(body_of_length(c.body), 1020);
    ASSERT_EQ(stream.size(), 10 + c.body + 4 * c.words) << c.body;
    for (std::uint32_t step : {0u, 1u, 5u}) {
      std::uint32_t used = 0;
      DataNode* root = Read(stream, step, &used);
      EXPECT_NE(root, nullptr) << c.body << " step " << step;
      EXPECT_EQ(used, stream.size()) << c.body;
      DATA_Remove(root, nullptr);
    }
  }
}

TEST_F(DataReadTest, EveryCorruptedOrCutStreamFails) {
  const Bytes stream = Frame(SampleBody(), 29);
  // Any flipped byte after the header breaks a check word or the record structure.
  for (std::size_t i = 10; i < stream.size(); ++i) {
    Bytes bad = stream;
    bad[i] ^= 0x20;
    EXPECT_EQ(Read(bad, 0), nullptr) << i;
  }
  for (std::size_t cut = 0; cut < stream.size(); ++cut) {
    const Bytes part(stream.begin(), stream.begin() + cut);
    std::uint32_t used = 0xFFFF;
    EXPECT_EQ(Read(part, cut == 0 ? 1 : 0, &used), nullptr) << cut;
    EXPECT_LE(used, cut);
    EXPECT_EQ(Read(part, 3), nullptr) << cut;
  }
}

TEST_F(DataReadTest, BadHeadersAndRecordsFail) {
  Bytes minimal;
  U8(minimal, 0);
  U32(minimal, Id(5, 1));
  U32(minimal, kEndOfProps);
  auto record = [](std::uint8_t flags, std::uint32_t id, const Bytes& tail) {
    Bytes b;
    U8(b, flags);
    U32(b, id);
    b.insert(b.end(), tail.begin(), tail.end());
    U32(b, kEndOfProps);
    return b;
  };
  Bytes dup_children;
  U8(dup_children, 2);
  U32(dup_children, Id(5, 1));
  U32(dup_children, kEndOfProps);
  for (int i = 0; i < 2; ++i) {
    U8(dup_children, i == 0 ? 4 : 0);
    U32(dup_children, Id(5, 2));
    U32(dup_children, kEndOfProps);
  }
  U8(dup_children, 0xFF);
  Bytes dup_prop;
  for (int i = 0; i < 2; ++i) {
    U32(dup_prop, Id(5, 9));
    U32(dup_prop, 1);
  }
  Bytes wide;
  U32(wide, Id(41, 9));
  Text(wide, "a\0");
  Bytes invalid;
  U32(invalid, Id(20, 9));
  U32(invalid, 0);
  Bytes invalid_array;
  U32(invalid_array, Id(1, 9, true));
  U16(invalid_array, 0);
  U16(invalid_array, 0);

  struct Case {
    const char* what;
    Bytes stream;
  };
  const Case cases[] = {
      {"magic", Frame(minimal, 0, 0xADAE)},
      {"version", Frame(minimal, 0, 0xADAD, 2)},
      {"block size 5", Frame(minimal, 5)},
      {"flags 8", Frame(record(8, Id(5, 1), {}), 0)},
      {"repeated child id", Frame(dup_children, 0)},
      {"repeated property id", Frame(record(0, Id(5, 1), dup_prop), 0)},
      {"16-bit string", Frame(record(0, Id(5, 1), wide), 0)},
      {"invalid type", Frame(record(0, Id(5, 1), invalid), 0)},
      {"invalid array type", Frame(record(0, Id(5, 1), invalid_array), 0)},
      {"own value of an invalid type", Frame(record(1, Id(20, 1), {}), 0)},
  };
  for (const auto& c : cases) {
    for (std::uint32_t step : {0u, 1u}) EXPECT_EQ(Read(c.stream, step), nullptr) << c.what;
  }
  DataNode* base = Read(Frame(minimal, 0), 0);  // the base case reads
  EXPECT_NE(base, nullptr);
  DATA_Remove(base, nullptr);

  std::uint32_t used = 0;
  EXPECT_EQ(DATA_Deserialize(nullptr, nullptr, 10, &used), nullptr);
  unsigned char one = 0;
  EXPECT_EQ(DATA_Deserialize(nullptr, &one, 0, &used), nullptr);
}

TEST_F(DataReadTest, ValueEncodings) {
  Bytes tail;
  U32(tail, Id(40, 2));
  U16(tail, 0xFFFF);  // no string
  U32(tail, Id(40, 3));
  U16(tail, 0);  // empty string
  U32(tail, Id(5, 4, true));
  U16(tail, 0);  // empty array: count and delta only
  U16(tail, 6);
  U32(tail, Id(18, 5));
  U32(tail, 0xCAFEBABEu);
  U32(tail, Id(10, 6));
  U8(tail, 3);
  U32(tail, Id(42, 7, true));
  U16(tail, 2);
  U16(tail, 1);
  U16(tail, 0);  // an empty block item
  Text(tail, "xy");
  Bytes body;
  U8(body, 4);
  U32(body, Id(1, 1));
  body.insert(body.end(), tail.begin(), tail.end());
  U32(body, kEndOfProps);
  // Two top-level siblings: read and dropped.
  U8(body, 0);
  U32(body, Id(1, 2));
  U32(body, kEndOfProps);
  U8(body, 0);
  U32(body, Id(1, 3));
  U32(body, kEndOfProps);
  U8(body, 0xFF);
  const Bytes stream = Frame(body, 16);
  std::uint32_t used = 0;
  DataNode* root = Read(stream, 0, &used);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(used, stream.size());
  EXPECT_EQ(DATA_Get_Next(root, nullptr), nullptr);
  char text[4] = "##";
  EXPECT_EQ(DATA_Get_Val(root, nullptr, Id(40, 2), nullptr, 0), 0u);
  EXPECT_EQ(DATA_Get_Val(root, nullptr, Id(40, 3), text, sizeof text), 1u);
  EXPECT_EQ(PROP_Arr_Count(DATA_Find_Prop(root, nullptr, Id(5, 4, true))), 0u);
  EXPECT_EQ(PROP_Arr_Delta(DATA_Find_Prop(root, nullptr, Id(5, 4, true)), 0), 6u);
  std::uint32_t v = 0;
  EXPECT_EQ(DATA_Get_Val(root, nullptr, Id(18, 5), &v, 4), 4u);
  EXPECT_EQ(v, 0xCAFEBABEu);
  EXPECT_EQ(DATA_Get_Val(root, nullptr, Id(10, 6), &v, 4), 4u);
  EXPECT_EQ(v, 3u);
  Property* blocks = DATA_Find_Prop(root, nullptr, Id(42, 7, true));
  EXPECT_EQ(PROP_Arr_Count(blocks), 2u);
  EXPECT_EQ(PROP_Get_Val(blocks, nullptr, 0), 2u);
  DATA_Remove(root, nullptr);
}

TEST_F(DataReadTest, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  // `depth` records, each the only child of the one before.
  auto nested = [](int depth) {
    Bytes body;
    for (int i = 0; i < depth; ++i) {
      U8(body, i + 1 < depth ? 2 : 0);
      U32(body, Id(1, 1));
      U32(body, kEndOfProps);
    }
    return Frame(body, 0);
  };
  EXPECT_EQ(Read(nested(100000), 0), nullptr);
  DataNode* root = Read(nested(100), 0);  // a modest depth reads
  EXPECT_NE(root, nullptr);
  DATA_Remove(root, nullptr);
}

TEST_F(DataReadTest, FailingRefillEndsTheRead) {
  const Bytes stream = Frame(SampleBody(), 0);
  DataReadParams params{};
  Source source{&stream, 0, 5, true};
  params.refill = SourceRead;
  params.refill_context = &source;
  unsigned char area[16];
  // The source fails once it has nothing left: the refill after the last byte fails.
  EXPECT_EQ(DATA_Deserialize(&params, area, sizeof area, nullptr), nullptr);
  EXPECT_EQ(params.version, 1u);
  property_test::g_allocations_left = 3;  // the tree cannot be built
  EXPECT_EQ(Read(stream, 0), nullptr);
  property_test::g_allocations_left = -1;
}

}  // namespace
