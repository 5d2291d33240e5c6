#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "binary_serializer_error.h"
#include "oxa/ibinary_serializer_error_context.h"
#include "oxa/rtl/ser_descriptor_macros.h"
#include "serialization_test_support.h"

// Structures described for these tests only.
namespace bintest {

struct Numbers {
  std::uint32_t u32 = 0;
  std::int32_t i32 = 0;
  std::int64_t i64 = 0;
};

struct Texts {
  oxa::string8_t narrow;
  oxa::string16_t wide;
};

struct Flag {
  bool value = false;
};

struct Holder {
  std::int32_t before = 0;
  oxa::ThreadManagerSettings settings;
  std::int32_t after = 0;
};

// Two versions of one structure: the newer one appended a field.
struct InnerV1 {
  std::int32_t a = 0;
};
struct InnerV2 {
  std::int32_t a = 0;
  std::int32_t added = 0;
};
struct OuterV1 {
  InnerV1 inner;
  std::int32_t after = 0;
};
struct OuterV2 {
  InnerV2 inner;
  std::int32_t after = 0;
};

struct Everything {
  std::int32_t id = 0;
  bool enabled = false;
  double ratio = 0;
  std::int64_t when = 0;
  std::uint16_t port = 0;
  std::int8_t small = 0;
  oxa::string8_t name;
  oxa::string16_t title;
  oxa::ThreadPoolSettings pool;
  oxa::optional_t<oxa::ThreadManagerSettings> manager;
  oxa::optional_t<std::int32_t> limit;
  oxa::types::variant_t any;
  oxa::types::vector_t<std::int32_t> numbers;
  oxa::types::vector_t<oxa::string8_t> words;
  oxa::types::vector_t<oxa::ThreadManagerSettings> managers;
  oxa::types::byte_vector_t blob;
  std::uint8_t guid[16] = {};
  oxa::anydescrptr_t schedule;
  oxa::types::vector_t<oxa::anydescrptr_t> schedules;
  oxa::ip_endpoint_t endpoint;
};

// Fixed arrays of scalars and nested structures, an optional with an explicit code.
struct Arrays {
  std::int32_t numbers[3] = {};
  oxa::ThreadManagerSettings pair[2];
  oxa::optional_t<std::uint32_t> stamp;
};

// A chain of objects of any depth.
struct Link {
  oxa::anydescrptr_t next;
};

// A GUID as the last field, as the vault's remove calls send it.
struct GuidLast {
  std::int32_t a = 0;
  std::uint8_t guid[16] = {};
};

// A polymorphic member of the schedule family.
struct Scheduled {
  oxa::anydescrptr_t schedule;
};

}  // namespace bintest

OXA_SER_DECLARE(bintest::GuidLast, 0x1000000bu);
OXA_SER_DEFINE(bintest::GuidLast, "GuidLast", OXA_SER_FIELD(a), OXA_SER_FIELD(guid));
OXA_SER_DECLARE(bintest::Scheduled, 0x1000000au);
OXA_SER_DEFINE(bintest::Scheduled, "Scheduled",
               OXA_SER_DESCRIBED_PTR(schedule, oxa::scheduler::ScheduleBase::kSerId));
OXA_SER_DECLARE(bintest::Arrays, 0x10000009u);
OXA_SER_DEFINE(bintest::Arrays, "Arrays", OXA_SER_FIELD(numbers), OXA_SER_FIELD(pair),
               OXA_SER_OPTIONAL_CODE(stamp, oxa::sertype::kInt32));
OXA_SER_DECLARE(bintest::Link, 0x10000008u);
OXA_SER_DEFINE(bintest::Link, "Link", OXA_SER_FIELD(next));
OXA_SER_DECLARE(bintest::Numbers, 0x10000001u);
OXA_SER_DECLARE(bintest::Texts, 0x10000002u);
OXA_SER_DECLARE(bintest::Flag, 0x10000003u);
OXA_SER_DECLARE(bintest::Holder, 0x10000004u);
OXA_SER_DECLARE(bintest::InnerV1, 0x10000005u);
OXA_SER_DECLARE(bintest::InnerV2, 0x10000005u);
OXA_SER_DECLARE(bintest::OuterV1, 0x10000006u);
OXA_SER_DECLARE(bintest::OuterV2, 0x10000006u);
OXA_SER_DECLARE(bintest::Everything, 0x10000007u);

OXA_SER_DEFINE(bintest::Numbers, "Numbers", OXA_SER_FIELD(u32), OXA_SER_FIELD(i32), OXA_SER_FIELD(i64));
OXA_SER_DEFINE(bintest::Texts, "Texts", OXA_SER_FIELD(narrow), OXA_SER_FIELD(wide));
OXA_SER_DEFINE(bintest::Flag, "Flag", OXA_SER_FIELD(value));
OXA_SER_DEFINE(bintest::Holder, "Holder", OXA_SER_FIELD(before), OXA_SER_FIELD(settings), OXA_SER_FIELD(after));
OXA_SER_DEFINE(bintest::InnerV1, "Inner", OXA_SER_FIELD(a));
OXA_SER_DEFINE(bintest::InnerV2, "Inner", OXA_SER_FIELD(a), OXA_SER_FIELD(added));
OXA_SER_DEFINE(bintest::OuterV1, "Outer", OXA_SER_FIELD(inner), OXA_SER_FIELD(after));
OXA_SER_DEFINE(bintest::OuterV2, "Outer", OXA_SER_FIELD(inner), OXA_SER_FIELD(after));
OXA_SER_DEFINE(bintest::Everything, "Everything", OXA_SER_FIELD(id), OXA_SER_FIELD(enabled), OXA_SER_FIELD(ratio),
               OXA_SER_FIELD_CODE(when, oxa::sertype::kDateTime), OXA_SER_FIELD(port), OXA_SER_FIELD(small),
               OXA_SER_FIELD(name), OXA_SER_FIELD(title), OXA_SER_FIELD(pool), OXA_SER_FIELD(manager),
               OXA_SER_FIELD(limit), OXA_SER_FIELD(any), OXA_SER_FIELD(numbers), OXA_SER_FIELD(words),
               OXA_SER_FIELD(managers), OXA_SER_FIELD(blob), OXA_SER_FIELD(guid),
               OXA_SER_DESCRIBED_PTR(schedule, oxa::scheduler::ScheduleBase::kSerId), OXA_SER_FIELD(schedules),
               OXA_SER_FIELD(endpoint));

namespace {

using oxa::IBinarySerializer;
using oxa::ThreadManagerSettings;
using oxa_test::Bytes;
using oxa_test::Hex;

class BinarySerializerTest : public ::testing::Test {
 protected:
  oxa_test::SerializerEnvironment env;
};

TEST_F(BinarySerializerTest, ThreadManagerSettingsInBothHeaderFormsAndNested) {
  ThreadManagerSettings s;
  s.maximumThreads = 4;
  s.idleTimeout = 300;
  const oxa::SerObjDescriptor* d = oxa::GetSerDescriptor<ThreadManagerSettings>();
  EXPECT_EQ(Hex(env.Write(&s, d, 0)), "01 00 00 00 8b 8b a6 89 0c 04 82 2c");
  EXPECT_EQ(Hex(env.Write(&s, d, IBinarySerializer::kStreamHeader)),
            "73 74 72 6d 02 00 00 00 03 00 00 00 8b 8b a6 89 0c 04 82 2c");

  // Nested: length prefix 3, then the two fields, no "unique_id".
  bintest::Holder h;
  h.before = 1;
  h.settings = s;
  h.after = 2;
  const Bytes nested = env.Write(&h, oxa::GetSerDescriptor<bintest::Holder>(), IBinarySerializer::kNoHeader);
  const std::string hex = Hex(nested);
  EXPECT_NE(hex.find("01 03 00 00 00 04 82 2c 02"), std::string::npos) << hex;

  ThreadManagerSettings back;
  std::uint32_t consumed = 0;
  ASSERT_EQ(env.Read(env.Write(&s, d, 0), &back, d, 0, &consumed), 0);
  EXPECT_EQ(back.maximumThreads, 4u);
  EXPECT_EQ(back.idleTimeout, 300u);
  EXPECT_EQ(consumed, 12u);

  bintest::Holder hb;
  ASSERT_EQ(env.Read(nested, &hb, oxa::GetSerDescriptor<bintest::Holder>(), IBinarySerializer::kNoHeader), 0);
  EXPECT_EQ(hb.before, 1);
  EXPECT_EQ(hb.settings.idleTimeout, 300u);
  EXPECT_EQ(hb.after, 2);
}

TEST_F(BinarySerializerTest, Base128IntegersAtTheirBoundaries) {
  struct Case {
    std::uint32_t u32;
    std::int32_t i32;
    std::int64_t i64;
    const char* hex;  // the three values after the header and the id
  };
  const Case cases[] = {
      {0, 0, 0, "00 00 00"},
      {127, 1, 1, "7f 01 01"},
      {128, 0, 0, "81 00 00 00"},
      {300, 0, 0, "82 2c 00 00"},
      {16383, 0, 0, "ff 7f 00 00"},
      {16384, 0, 0, "81 80 00 00 00"},
      {0xffffffffu, -1, -1, "8f ff ff ff 7f 8f ff ff ff 7f 81 ff ff ff ff ff ff ff ff 7f"},
      {0x80000000u, INT32_MIN, INT64_MIN, "88 80 80 80 00 88 80 80 80 00 81 80 80 80 80 80 80 80 80 00"},
  };
  const oxa::SerObjDescriptor* d = oxa::GetSerDescriptor<bintest::Numbers>();
  for (const Case& c : cases) {
    bintest::Numbers n{c.u32, c.i32, c.i64};
    const Bytes bytes = env.Write(&n, d, IBinarySerializer::kNoHeader);
    // "unique_id" 0x10000001 takes five bytes.
    ASSERT_GE(bytes.size(), 5u);
    EXPECT_EQ(Hex(Bytes(bytes.begin() + 5, bytes.end())), c.hex) << c.u32;
    bintest::Numbers back;
    ASSERT_EQ(env.Read(bytes, &back, d, IBinarySerializer::kNoHeader), 0);
    EXPECT_EQ(back.u32, c.u32);
    EXPECT_EQ(back.i32, c.i32);
    EXPECT_EQ(back.i64, c.i64);
  }
}

TEST_F(BinarySerializerTest, OverlongAndTruncatedIntegers) {
  const oxa::SerObjDescriptor* d = oxa::GetSerDescriptor<bintest::Numbers>();
  // id, then u32 written with six bytes: longer than a 32-bit reader accepts.
  const Bytes overlong = {0x81, 0x80, 0x80, 0x80, 0x01, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01};
  bintest::Numbers n;
  EXPECT_EQ(env.Read(overlong, &n, d, IBinarySerializer::kNoHeader), oxa::eFail);
  // The stream ends inside the u32.
  const Bytes cut = {0x81, 0x80, 0x80, 0x80, 0x01, 0x85};
  EXPECT_EQ(env.Read(cut, &n, d, IBinarySerializer::kNoHeader), oxa::eInvalidSize);
}

TEST_F(BinarySerializerTest, StringsInBothHeaderForms) {
  struct Case {
    const char* narrow;
    std::u16string wide;
    const char* legacy;
    const char* strm;
  };
  const Case cases[] = {
      {"", u"", "00 00", "00 00"},
      {"abc", u"", "03 61 62 63 00", "04 61 62 63 00 00"},
      {"", u"\u00e9", "00 01 81 69", "00 04 81 69 00"},
      {"", u"\u4000", "00 01 81 80 00", "00 04 81 80 00 00"},
  };
  const oxa::SerObjDescriptor* d = oxa::GetSerDescriptor<bintest::Texts>();
  for (const Case& c : cases) {
    bintest::Texts t;
    t.narrow = c.narrow;
    t.wide = oxa::string16_t(c.wide.data(), static_cast<std::uint32_t>(c.wide.size()));
    for (const std::uint32_t flags : {std::uint32_t(IBinarySerializer::kNoHeader), IBinarySerializer::kStreamHeader}) {
      const Bytes bytes = env.Write(&t, d, flags);
      const std::size_t skip = flags == IBinarySerializer::kStreamHeader ? 12 + 5 : 5;
      ASSERT_GE(bytes.size(), skip);
      EXPECT_EQ(Hex(Bytes(bytes.begin() + skip, bytes.end())),
                flags == IBinarySerializer::kStreamHeader ? c.strm : c.legacy);
      bintest::Texts back;
      // A "strm" stream is read by a caller that skips its header itself.
      const Bytes body(bytes.begin() + (flags == IBinarySerializer::kStreamHeader ? 12 : 0), bytes.end());
      ASSERT_EQ(env.Read(body, &back, d, flags), 0);
      EXPECT_EQ(back.narrow, t.narrow);
      EXPECT_EQ(back.wide, t.wide);
    }
  }
}

TEST_F(BinarySerializerTest, BoolByteIsWrittenAsStoredAndReadAsOne) {
  bintest::Flag f;
  std::uint8_t two = 2;
  std::memcpy(&f.value, &two, 1);
  const oxa::SerObjDescriptor* d = oxa::GetSerDescriptor<bintest::Flag>();
  const Bytes bytes = env.Write(&f, d, IBinarySerializer::kNoHeader);
  EXPECT_EQ(bytes.back(), 2);
  bintest::Flag back;
  ASSERT_EQ(env.Read(bytes, &back, d, IBinarySerializer::kNoHeader), 0);
  std::uint8_t raw = 0;
  std::memcpy(&raw, &back.value, 1);
  EXPECT_EQ(raw, 1);
}

TEST_F(BinarySerializerTest, HeaderFlagsMustMatchANonZeroFlagWord) {
  ThreadManagerSettings s{4, 300};
  const oxa::SerObjDescriptor* d = oxa::GetSerDescriptor<ThreadManagerSettings>();
  const Bytes bytes = env.Write(&s, d, 0);
  ThreadManagerSettings back;
  std::uint32_t consumed = 77;
  EXPECT_EQ(env.Read(bytes, &back, d, 5, &consumed), oxa::eInvalidSignature);
  EXPECT_EQ(back.maximumThreads, 0u);
  EXPECT_EQ(env.Read(bytes, &back, d, 0), 0);
  EXPECT_EQ(back.maximumThreads, 4u);
}

TEST_F(BinarySerializerTest, StreamEndingAtAFieldBoundaryKeepsTheRest) {
  ThreadManagerSettings s{4, 300};
  const oxa::SerObjDescriptor* d = oxa::GetSerDescriptor<ThreadManagerSettings>();
  Bytes bytes = env.Write(&s, d, 0);
  for (std::size_t keep : {std::size_t(9), std::size_t(10)}) {
    ThreadManagerSettings back{7, 8};
    ASSERT_EQ(env.Read(Bytes(bytes.begin(), bytes.begin() + keep), &back, d, 0), 0) << keep;
    EXPECT_EQ(back.maximumThreads, keep == 9 ? 7u : 4u);
    EXPECT_EQ(back.idleTimeout, 8u);
  }
}

TEST_F(BinarySerializerTest, NewerNestedFieldsAreSkippedThroughTheLengthPrefix) {
  bintest::OuterV2 v2;
  v2.inner.a = 5;
  v2.inner.added = 99;
  v2.after = 6;
  const Bytes bytes = env.Write(&v2, oxa::GetSerDescriptor<bintest::OuterV2>());
  bintest::OuterV1 v1;
  ASSERT_EQ(env.Read(bytes, &v1, oxa::GetSerDescriptor<bintest::OuterV1>()), 0);
  EXPECT_EQ(v1.inner.a, 5);
  EXPECT_EQ(v1.after, 6);
}

TEST_F(BinarySerializerTest, LengthPrefixBeyondTheInputFails) {
  bintest::Holder h;
  h.settings = {4, 300};
  Bytes bytes = env.Write(&h, oxa::GetSerDescriptor<bintest::Holder>(), IBinarySerializer::kNoHeader);
  // id (5 bytes), before (1 byte), then the prefix.
  bytes[6] = 0x40;
  bintest::Holder back;
  EXPECT_EQ(env.Read(bytes, &back, oxa::GetSerDescriptor<bintest::Holder>(), IBinarySerializer::kNoHeader),
            oxa::eOutOfSpace);
}

TEST_F(BinarySerializerTest, SmallCallerBufferReportsTheNeededSize) {
  ThreadManagerSettings s{4, 300};
  const oxa::serobj_t pair{&s, oxa::GetSerDescriptor<ThreadManagerSettings>()};
  std::uint8_t small[4] = {};
  void* buffer = small;
  std::uint32_t size = sizeof small;
  EXPECT_EQ(env.serializer->SerializeEx(&pair, nullptr, &buffer, &size, IBinarySerializer::kSizeOnlyOnOverflow),
            oxa::eBufferTooSmall);
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(buffer, small);
  size = sizeof small;
  EXPECT_EQ(env.serializer->SerializeEx(&pair, nullptr, &buffer, &size, 0), oxa::eBufferTooSmall);
  EXPECT_EQ(size, 4u);

  std::uint32_t needed = 0;
  const std::uint32_t flags = 0;
  EXPECT_EQ(env.serializer->GetSerializedSize(&pair, &flags, &needed, nullptr), 0);
  EXPECT_EQ(needed, 12u);

  // A large enough caller buffer is used as it is.
  std::uint8_t big[32] = {};
  buffer = big;
  size = sizeof big;
  EXPECT_EQ(env.serializer->SerializeEx(&pair, nullptr, &buffer, &size, 0), 0);
  EXPECT_EQ(buffer, big);
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(Hex(Bytes(big, big + 12)), "01 00 00 00 8b 8b a6 89 0c 04 82 2c");
}

TEST_F(BinarySerializerTest, WrongDescriptorFailsAndLeavesTheHolder) {
  ThreadManagerSettings s{4, 300};
  const Bytes bytes = env.Write(&s, oxa::GetSerDescriptor<ThreadManagerSettings>());
  const oxa::types::range_t<const std::uint8_t*> input(bytes.data(), bytes.data() + bytes.size());
  oxa::anydescrptr_holder_t holder(nullptr, oxa::GetSerDescriptor<oxa::ThreadPoolSettings>(), nullptr);
  std::uint32_t consumed = 0;
  EXPECT_EQ(env.serializer->DeserializeEx(&input, &holder, &consumed, 0), oxa::eNotMatched);
  EXPECT_EQ(holder.object(), nullptr);
  EXPECT_EQ(holder.descriptor(), oxa::GetSerDescriptor<oxa::ThreadPoolSettings>());
}

TEST_F(BinarySerializerTest, DeserializeCreatesTheObjectByItsId) {
  ThreadManagerSettings s{4, 300};
  const Bytes bytes = env.Write(&s, oxa::GetSerDescriptor<ThreadManagerSettings>());
  const oxa::types::range_t<const std::uint8_t*> input(bytes.data(), bytes.data() + bytes.size());
  oxa::anydescrptr_holder_t holder;
  std::uint32_t consumed = 0;
  ASSERT_EQ(env.serializer->DeserializeEx(&input, &holder, &consumed, 0), 0);
  ASSERT_NE(holder.object(), nullptr);
  EXPECT_EQ(holder.descriptor(), oxa::GetSerDescriptor<ThreadManagerSettings>());
  EXPECT_EQ(static_cast<ThreadManagerSettings*>(holder.object())->idleTimeout, 300u);
  EXPECT_EQ(consumed, 12u);
}

TEST_F(BinarySerializerTest, ErrorChainNamesTheFailingFieldAndEnds) {
  bintest::Holder h;
  Bytes bytes = env.Write(&h, oxa::GetSerDescriptor<bintest::Holder>(), IBinarySerializer::kNoHeader);
  bytes[6] = 0x40;  // the nested prefix points beyond the input
  oxa::anydescrptr_holder_t holder(&h, oxa::GetSerDescriptor<bintest::Holder>(), nullptr);
  std::uint32_t fv[2] = {IBinarySerializer::kNoHeader, 0};
  oxa::types::range_t<const std::uint8_t*> input(bytes.data(), bytes.data() + bytes.size());
  oxa::IErrorInfo* errors = nullptr;
  EXPECT_EQ(env.serializer->DeserializeFromRange(&holder, fv, &input, &errors), oxa::eOutOfSpace);
  holder.release_object();
  ASSERT_NE(errors, nullptr);
  std::int32_t code = 0;
  EXPECT_EQ(errors->GetResult(&code), 0);
  EXPECT_EQ(code, oxa::eOutOfSpace);
  oxa::objptr_t<oxa::IBinarySerializerErrorContext> context;
  ASSERT_EQ(errors->QueryInterface(oxa::iid_of<oxa::IBinarySerializerErrorContext>, context.receive()), 0);
  oxa::BinaryErrorContext info;
  ASSERT_EQ(context->GetContext(&info), 0);
  EXPECT_EQ(info.typeName, "Holder");
  EXPECT_EQ(info.fieldName, "settings");
  EXPECT_EQ(info.index, -1);
  oxa::IBinarySerializerErrorContext* next = reinterpret_cast<oxa::IBinarySerializerErrorContext*>(1);
  EXPECT_EQ(context->GetNext(&next), oxa::sFalse);
  EXPECT_EQ(next, nullptr);
  EXPECT_EQ(context->GetNext(nullptr), oxa::eInvalidArgument);
  errors->Release();
}

TEST_F(BinarySerializerTest, FixedArraysAndCodedOptional) {
  bintest::Arrays a;
  a.numbers[0] = 1;
  a.numbers[1] = -1;
  a.numbers[2] = 300;
  a.pair[0] = {1, 2};
  a.pair[1] = {3, 4};
  a.stamp = 0xffffffffu;
  const oxa::SerObjDescriptor* d = oxa::GetSerDescriptor<bintest::Arrays>();
  const Bytes bytes = env.Write(&a, d, IBinarySerializer::kNoHeader);
  // id; count 3 and the numbers; count 2 and two prefixed bodies; present, then the value.
  EXPECT_EQ(Hex(Bytes(bytes.begin() + 5, bytes.end())),
            "03 01 8f ff ff ff 7f 82 2c 02 02 00 00 00 01 02 02 00 00 00 03 04 01 8f ff ff ff 7f");
  bintest::Arrays back;
  ASSERT_EQ(env.Read(bytes, &back, d, IBinarySerializer::kNoHeader), 0);
  EXPECT_EQ(back.numbers[1], -1);
  EXPECT_EQ(back.numbers[2], 300);
  EXPECT_EQ(back.pair[1].idleTimeout, 4u);
  ASSERT_TRUE(back.stamp.has_value());
  EXPECT_EQ(*back.stamp, 0xffffffffu);
  // A count above the array's size is refused.
  Bytes tooMany = bytes;
  tooMany[5] = 0x04;
  EXPECT_LT(env.Read(tooMany, &back, d, IBinarySerializer::kNoHeader), 0);
}

// An object of a type registered nowhere is skipped also when it is the structure's last
// field: the structure is read and the reader goes on after it.
TEST_F(BinarySerializerTest, UnknownObjectInTheLastFieldIsSkipped) {
  const oxa::SerObjDescriptor* d = oxa::GetSerDescriptor<bintest::Link>();
  env.registrar.RegisterMetaInfo(d);
  bintest::Numbers unknown{7, -7, 70};
  bintest::Link link;
  link.next.assign(oxa::anydescrptr_t(&unknown, oxa::GetSerDescriptor<bintest::Numbers>(), nullptr), &env.allocator);
  for (const std::uint32_t flags : {0u, std::uint32_t(IBinarySerializer::kAbsoluteLengths)}) {
    const Bytes bytes = env.Write(&link, d, flags);
    ASSERT_FALSE(bytes.empty()) << flags;
    bintest::Link back;
    std::uint32_t consumed = 0;
    EXPECT_EQ(env.Read(bytes, &back, d, flags, &consumed), 0) << flags;
    EXPECT_EQ(consumed, bytes.size()) << flags;
    EXPECT_TRUE(back.next.empty()) << flags;
  }
}

// A polymorphic member read from a stream takes only its declared type or a type derived
// from it; the stream cannot make the reader hand out an object of an unrelated type.
TEST_F(BinarySerializerTest, PolymorphicMemberTakesOnlyItsDeclaredFamily) {
  const oxa::SerObjDescriptor* d = oxa::GetSerDescriptor<bintest::Scheduled>();
  oxa::scheduler::WeeklySchedule weekly;
  weekly.weekDays = 3;
  oxa::scheduler::ScheduleBase base;
  ThreadManagerSettings unrelated{2, 3};
  const struct {
    void* object;
    const oxa::SerObjDescriptor* descriptor;
    oxa::result_t expected;
  } cases[] = {
      {&weekly, oxa::GetSerDescriptor<oxa::scheduler::WeeklySchedule>(), oxa::sOk},
      {&base, oxa::GetSerDescriptor<oxa::scheduler::ScheduleBase>(), oxa::sOk},
      {&unrelated, oxa::GetSerDescriptor<ThreadManagerSettings>(), oxa::eNotMatched},
  };
  for (const auto& c : cases) {
    bintest::Scheduled s;
    s.schedule.assign(oxa::anydescrptr_t(c.object, c.descriptor, nullptr), &env.allocator);
    const Bytes bytes = env.Write(&s, d);
    ASSERT_FALSE(bytes.empty()) << c.descriptor->name;
    bintest::Scheduled back;
    EXPECT_EQ(env.Read(bytes, &back, d), c.expected) << c.descriptor->name;
    if (c.expected == oxa::sOk) {
      EXPECT_EQ(back.schedule.descriptor(), c.descriptor) << c.descriptor->name;
    } else {
      EXPECT_TRUE(back.schedule.empty()) << c.descriptor->name;
    }
  }
}

// Input cannot make a read recurse without bound.
TEST_F(BinarySerializerTest, NestingDepthIsBounded) {
  env.registrar.RegisterMetaInfo(oxa::GetSerDescriptor<bintest::Link>());
  const std::uint32_t flags = IBinarySerializer::kNoHeader | IBinarySerializer::kNoLengthPrefixes;
  // "unique_id" 0x10000008, then per level: present, the id; the last link is empty.
  auto chain = [](int levels) {
    const Bytes id = {0x81, 0x80, 0x80, 0x80, 0x08};
    Bytes bytes = id;
    for (int i = 0; i < levels; ++i) {
      bytes.push_back(1);
      bytes.insert(bytes.end(), id.begin(), id.end());
    }
    bytes.push_back(0);
    return bytes;
  };
  for (const int levels : {100, 1000}) {
    const Bytes bytes = chain(levels);
    const oxa::types::range_t<const std::uint8_t*> input(bytes.data(), bytes.data() + bytes.size());
    oxa::anydescrptr_holder_t holder;
    std::uint32_t consumed = 0;
    const oxa::result_t r = env.serializer->DeserializeEx(&input, &holder, &consumed, flags);
    if (levels == 100) {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(consumed, bytes.size());
      // And it writes back the same.
      EXPECT_EQ(env.Write(holder.object(), holder.descriptor(), flags), bytes);
    } else {
      EXPECT_EQ(r, oxa::eFail);
      EXPECT_EQ(holder.object(), nullptr);
    }
  }
}

// A full structure: every member kind survives a round trip in every layout.
class RoundTripTest : public BinarySerializerTest {
 protected:
  static bintest::Everything Sample(oxa::IAllocator* allocator) {
    bintest::Everything e;
    e.id = -42;
    e.enabled = true;
    e.ratio = 2.5;
    e.when = 132000000000000000;
    e.port = 8080;
    e.small = -3;
    e.name = "name";
    e.title = u"Titl\u00e9 \u4e2d";
    e.pool = {1, 8, 100, 60000, true};
    e.manager = ThreadManagerSettings{16, 1000};
    e.limit = 12;
    e.any.set(oxa::string8_t("variant text"));
    e.numbers = {1, -1, 300, 0x7fffffff};
    e.words.push_back(oxa::string8_t("one"));
    e.words.push_back(oxa::string8_t(""));
    e.words.push_back(oxa::string8_t("three"));
    e.managers.push_back(ThreadManagerSettings{1, 2});
    e.managers.push_back(ThreadManagerSettings{3, 4});
    e.blob = {0, 1, 2, 255};
    for (int i = 0; i < 16; ++i) e.guid[i] = static_cast<std::uint8_t>(i * 7);
    oxa::scheduler::WeeklySchedule weekly;
    weekly.weekDays = 0x15;
    weekly.timeOfDay = 3600;
    weekly.flags = 1;
    weekly.conditions.duration = 86399;
    const oxa::anydescrptr_t source(&weekly, oxa::GetSerDescriptor<oxa::scheduler::WeeklySchedule>(), nullptr);
    e.schedule.assign(source, allocator);
    oxa::scheduler::DailySchedule daily;
    daily.periodInDays = 2;
    const oxa::anydescrptr_t dailySource(&daily, oxa::GetSerDescriptor<oxa::scheduler::DailySchedule>(), nullptr);
    e.schedules.resize(2);
    e.schedules[0].assign(dailySource, allocator);
    oxa::ipv6_endpoint_t v6;
    v6.address.low = 1;
    v6.address.high = 0xfe80000000000000ull;
    v6.scopeId = 4;
    v6.port = 443;
    e.endpoint.set(v6);
    return e;
  }

  static void ExpectSame(const bintest::Everything& a, const bintest::Everything& b) {
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.enabled, b.enabled);
    EXPECT_EQ(a.ratio, b.ratio);
    EXPECT_EQ(a.when, b.when);
    EXPECT_EQ(a.port, b.port);
    EXPECT_EQ(a.small, b.small);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.pool.taskQueueMaxLength, b.pool.taskQueueMaxLength);
    EXPECT_EQ(a.pool.asyncReservation, b.pool.asyncReservation);
    ASSERT_EQ(a.manager.has_value(), b.manager.has_value());
    if (a.manager) EXPECT_EQ(a.manager->idleTimeout, b.manager->idleTimeout);
    EXPECT_EQ(a.limit, b.limit);
    ASSERT_NE(b.any.get_if<oxa::string8_t>(), nullptr);
    EXPECT_EQ(*a.any.get_if<oxa::string8_t>(), *b.any.get_if<oxa::string8_t>());
    EXPECT_EQ(a.numbers, b.numbers);
    EXPECT_EQ(a.words, b.words);
    ASSERT_EQ(a.managers.size(), b.managers.size());
    for (std::uint32_t i = 0; i < a.managers.size(); ++i)
      EXPECT_EQ(a.managers[i].maximumThreads, b.managers[i].maximumThreads);
    EXPECT_EQ(a.blob, b.blob);
    EXPECT_EQ(0, std::memcmp(a.guid, b.guid, 16));
    ASSERT_NE(b.schedule.object(), nullptr);
    EXPECT_EQ(b.schedule.descriptor(), oxa::GetSerDescriptor<oxa::scheduler::WeeklySchedule>());
    const auto* wa = static_cast<const oxa::scheduler::WeeklySchedule*>(a.schedule.object());
    const auto* wb = static_cast<const oxa::scheduler::WeeklySchedule*>(b.schedule.object());
    EXPECT_EQ(wa->weekDays, wb->weekDays);
    EXPECT_EQ(wa->timeOfDay, wb->timeOfDay);
    EXPECT_EQ(wa->flags, wb->flags);
    EXPECT_EQ(wa->conditions, wb->conditions);
    ASSERT_EQ(b.schedules.size(), 2u);
    ASSERT_NE(b.schedules[0].object(), nullptr);
    EXPECT_EQ(static_cast<const oxa::scheduler::DailySchedule*>(b.schedules[0].object())->periodInDays, 2u);
    EXPECT_EQ(b.schedules[1].object(), nullptr);
    EXPECT_EQ(a.endpoint.family, b.endpoint.family);
    EXPECT_EQ(a.endpoint.v6(), b.endpoint.v6());
  }
};

TEST_F(RoundTripTest, EveryMemberKindInEveryLayout) {
  const bintest::Everything e = Sample(&env.allocator);
  const oxa::SerObjDescriptor* d = oxa::GetSerDescriptor<bintest::Everything>();
  for (const std::uint32_t flags :
       {0u, std::uint32_t(IBinarySerializer::kNoHeader), IBinarySerializer::kNoLengthPrefixes,
        IBinarySerializer::kAbsoluteLengths, IBinarySerializer::kStreamHeader | IBinarySerializer::kNoHeader}) {
    oxa::result_t r = 0;
    const Bytes bytes = env.Write(&e, d, flags, &r);
    ASSERT_EQ(r, 0) << flags;
    // A "strm" header is skipped by the reader's caller.
    const std::size_t skip = (flags & IBinarySerializer::kStreamHeader) ? 12 : 0;
    bintest::Everything back;
    std::uint32_t consumed = 0;
    ASSERT_EQ(env.Read(Bytes(bytes.begin() + skip, bytes.end()), &back, d, flags, &consumed), 0) << flags;
    EXPECT_EQ(consumed, bytes.size() - skip);
    ExpectSame(e, back);
  }
}

TEST_F(RoundTripTest, AbsentOptionalDestroysTheTargetsValue) {
  bintest::Everything e = Sample(&env.allocator);
  e.manager.reset();
  e.limit.reset();
  e.any.clear();
  const oxa::SerObjDescriptor* d = oxa::GetSerDescriptor<bintest::Everything>();
  const Bytes bytes = env.Write(&e, d);
  bintest::Everything back = Sample(&env.allocator);
  ASSERT_TRUE(back.manager.has_value());
  ASSERT_EQ(env.Read(bytes, &back, d), 0);
  EXPECT_FALSE(back.manager.has_value());
  EXPECT_FALSE(back.limit.has_value());
  EXPECT_TRUE(back.any.empty());
}

TEST_F(RoundTripTest, VariantKinds) {
  bintest::Everything e;
  const oxa::SerObjDescriptor* d = oxa::GetSerDescriptor<bintest::Everything>();
  std::vector<oxa::types::variant_t> values;
  values.emplace_back(std::int32_t(-5));
  values.emplace_back(std::uint64_t(1) << 63);
  values.emplace_back(1.25);
  values.emplace_back(true);
  values.emplace_back(oxa::string16_t(u"wide"));
  values.emplace_back(oxa::types::byte_vector_t{9, 8, 7});
  oxa::types::variant_t nullValue;
  nullValue.set_null();
  values.push_back(nullValue);
  for (const oxa::types::variant_t& v : values) {
    e.any = v;
    const Bytes bytes = env.Write(&e, d);
    bintest::Everything back;
    ASSERT_EQ(env.Read(bytes, &back, d), 0);
    EXPECT_EQ(back.any.type(), v.type());
  }
  bintest::Everything back;
  e.any.set(std::int32_t(-5));
  ASSERT_EQ(env.Read(env.Write(&e, d), &back, d), 0);
  EXPECT_EQ(*back.any.get_if<std::int32_t>(), -5);

  // An object interface cannot travel.
  e.any.set(static_cast<oxa::IObject*>(&env.allocator));
  oxa::result_t r = 0;
  env.Write(&e, d, 0, &r);
  EXPECT_EQ(r, oxa::eNotSupported);
}

// A stream that ends inside a fixed byte array fails; it must not read as a GUID whose
// missing bytes are zeros.
TEST_F(RoundTripTest, StreamEndingInsideAFixedByteArrayFails) {
  bintest::GuidLast g;
  g.a = 7;
  for (int i = 0; i < 16; ++i) g.guid[i] = static_cast<std::uint8_t>(0xa0 + i);
  const oxa::SerObjDescriptor* d = oxa::GetSerDescriptor<bintest::GuidLast>();
  const Bytes bytes = env.Write(&g, d);
  ASSERT_GE(bytes.size(), 16u);
  bintest::GuidLast whole;
  ASSERT_EQ(env.Read(bytes, &whole, d), 0);
  EXPECT_EQ(0, std::memcmp(whole.guid, g.guid, 16));
  for (std::size_t missing = 1; missing <= 16; ++missing) {
    SCOPED_TRACE(missing);
    bintest::GuidLast back;
    EXPECT_EQ(env.Read(Bytes(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(missing)), &back, d),
              oxa::eFail);
  }
}

// Every truncation of a valid stream, and seeded random damage, read without a crash and
// with a result from the documented set.
TEST_F(RoundTripTest, TruncatedAndDamagedInputNeverCrashes) {
  const bintest::Everything e = Sample(&env.allocator);
  const oxa::SerObjDescriptor* d = oxa::GetSerDescriptor<bintest::Everything>();
  const Bytes bytes = env.Write(&e, d);
  const std::vector<oxa::result_t> allowed = {0,
                                              oxa::eFail,
                                              oxa::eInvalidSize,
                                              oxa::eOutOfSpace,
                                              oxa::eNotMatched,
                                              oxa::eMetaInfoNotFound,
                                              oxa::eNotSupported,
                                              oxa::eUnexpected,
                                              oxa::eInvalidSignature,
                                              oxa::eOutOfMemory,
                                              oxa::eInvalidArgument};
  auto check = [&](const Bytes& input) {
    bintest::Everything back;
    const oxa::result_t r = env.Read(input, &back, d);
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), r), allowed.end()) << std::hex << r;
    // A read without a given object also cleans up after itself.
    const oxa::types::range_t<const std::uint8_t*> range(input.data(), input.data() + input.size());
    oxa::anydescrptr_holder_t holder;
    std::uint32_t consumed = 0;
    env.serializer->DeserializeEx(&range, &holder, &consumed, 0);
    EXPECT_LE(consumed, input.size());
  };
  for (std::size_t n = 0; n < bytes.size(); ++n) check(Bytes(bytes.begin(), bytes.begin() + n));
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    Bytes damaged = bytes;
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
    check(damaged);
  }
}

}  // namespace
