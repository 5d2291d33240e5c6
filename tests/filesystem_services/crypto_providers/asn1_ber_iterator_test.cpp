#include "filesystem_services/source/crypto_providers/common/asn1_ber_iterator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "oxa/rtl/datetime.h"

namespace {

using ostrin::util::asn1::Asn1BerIterator;
using ostrin::util::asn1::tag_class;
using oxa::types::byte_vector_t;
using oxa::types::variant_t;
using Bytes = std::vector<std::uint8_t>;

Asn1BerIterator Top(const Bytes& b) { return Asn1BerIterator(b.data(), b.data() + b.size()); }

Bytes ToBytes(Asn1BerIterator::byte_range_t r) { return Bytes(r.begin(), r.end()); }

Bytes ToBytes(const byte_vector_t& v) { return Bytes(v.data(), v.data() + v.size()); }

std::u16string ToU16(const oxa::string16_t& s) { return std::u16string(s.data(), s.size()); }

TEST(Asn1BerIterator, IndefiniteSequenceEndsAtEndOfContents) {
  const Bytes data = {0x30, 0x80, 0x02, 0x01, 0x05, 0x00, 0x00};
  Asn1BerIterator top = Top(data);
  ASSERT_TRUE(top.IsValid());
  Asn1BerIterator::byte_range_t content;
  ASSERT_EQ(top.GetContent(content), oxa::sOk);
  EXPECT_EQ(ToBytes(content), (Bytes{0x02, 0x01, 0x05, 0x00, 0x00}));

  Asn1BerIterator child;
  ASSERT_EQ(top.GetChildren(child), oxa::sOk);
  variant_t value;
  ASSERT_EQ(child.GetValue(value), oxa::sOk);
  EXPECT_EQ(value.get<std::int64_t>(), 5);
  EXPECT_EQ(child.Next(), oxa::sOk);
  EXPECT_FALSE(child.IsValid());
  EXPECT_EQ(child.GetContent(content), oxa::eInvalidState);
}

TEST(Asn1BerIterator, WalksSiblingsAndReportsTheEnd) {
  const Bytes data = {0x30, 0x06, 0x02, 0x01, 0x07, 0xA0, 0x01, 0x09};
  Asn1BerIterator top = Top(data);
  Asn1BerIterator child;
  ASSERT_EQ(top.GetChildren(child), oxa::sOk);
  EXPECT_TRUE(child.IsType(tag_class::Universal, 2));
  ASSERT_EQ(child.Next(), oxa::sOk);
  EXPECT_TRUE(child.IsType(tag_class::ContextSpecific, 0));
  EXPECT_TRUE(child.IsConstructed());
  Asn1BerIterator::byte_range_t raw;
  ASSERT_EQ(child.GetRawItem(raw), oxa::sOk);
  EXPECT_EQ(ToBytes(raw), (Bytes{0xA0, 0x01, 0x09}));
  EXPECT_EQ(child.Next(), oxa::eNotFound);
  EXPECT_FALSE(child.IsValid());
  EXPECT_EQ(child.GetRawItem(raw), oxa::eInvalidState);
  EXPECT_EQ(child.Next(), oxa::eNotReady);
}

TEST(Asn1BerIterator, HeaderErrors) {
  struct Case {
    const char* name;
    Bytes data;
    oxa::result_t expected;
  };
  const Case cases[] = {
      {"long form length", {0x04, 0x81, 0x05, 1, 2, 3, 4, 5}, oxa::sOk},
      {"more than four length octets", {0x04, 0x85, 0, 0, 0, 0, 1, 0}, oxa::eNotSupported},
      {"length octets cut off", {0x04, 0x82, 0x01}, oxa::eBufferTooSmall},
      {"contents past the end", {0x04, 0x05, 0x01, 0x02}, oxa::eInvalidSize},
      {"huge length", {0x04, 0x84, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, oxa::eInvalidSize},
      {"identifier is the last byte", {0x04}, oxa::sFalse},
      {"high tag cut off", {0x1F, 0x81}, oxa::eBufferTooSmall},
      {"unclosed indefinite", {0x30, 0x80, 0x02, 0x01, 0x05}, oxa::eUnexpected},
      {"stray end-of-contents", {0x30, 0x80, 0x00, 0x00, 0x00, 0x00}, oxa::sOk},
      {"indefinite inner length past end", {0x30, 0x80, 0x04, 0x82, 0xFF, 0xFF, 0x00, 0x00}, oxa::eUnexpected},
      {"indefinite at the end", {0x30, 0x80}, oxa::eUnexpected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read the element as the second child of a wrapper so that the result of the
    // header read is visible through Next.
    Bytes wrapped = {0x05, 0x00};
    wrapped.insert(wrapped.end(), c.data.begin(), c.data.end());
    Asn1BerIterator it = Top(wrapped);
    ASSERT_TRUE(it.IsValid());
    EXPECT_EQ(it.Next(), c.expected);
    EXPECT_EQ(it.IsValid(), c.expected == oxa::sOk);
    Asn1BerIterator::byte_range_t content;
    if (it.IsValid()) {
      ASSERT_EQ(it.GetContent(content), oxa::sOk);
      EXPECT_LE(content.end(), wrapped.data() + wrapped.size());
    } else {
      EXPECT_EQ(it.GetContent(content), oxa::eInvalidState);
    }
  }
}

TEST(Asn1BerIterator, HighTagNumbers) {
  const Bytes tag128 = {0x9F, 0x81, 0x00, 0x01, 0xAA};
  Asn1BerIterator it = Top(tag128);
  ASSERT_TRUE(it.IsValid());
  EXPECT_TRUE(it.IsType(tag_class::ContextSpecific, 128));
  Asn1BerIterator::byte_range_t content;
  ASSERT_EQ(it.GetContent(content), oxa::sOk);
  EXPECT_EQ(ToBytes(content), Bytes{0xAA});

  const Bytes fiveOctets = {0x9F, 0x81, 0x81, 0x81, 0x81, 0x01, 0x00};
  EXPECT_EQ(Top(fiveOctets).GetTag(), 0u);
}

TEST(Asn1BerIterator, IndefiniteLengthOfAHighTagElement) {
  // The element's own two-octet identifier must not be read as a length.
  const Bytes data = {0xBF, 0x81, 0x00, 0x80, 0x02, 0x01, 0x05, 0x00, 0x00};
  Asn1BerIterator it = Top(data);
  ASSERT_TRUE(it.IsType(tag_class::ContextSpecific, 128));
  Asn1BerIterator::byte_range_t content;
  ASSERT_EQ(it.GetContent(content), oxa::sOk);
  EXPECT_EQ(ToBytes(content), (Bytes{0x02, 0x01, 0x05, 0x00, 0x00}));
}

TEST(Asn1BerIterator, DeeplyNestedIndefiniteLengths) {
  // The length scan is iterative: a deep nest costs no stack, and an unbalanced one fails.
  constexpr std::size_t kDepth = 200000;
  Bytes data;
  for (std::size_t i = 0; i < kDepth; ++i) data.insert(data.end(), {0x30, 0x80});
  for (std::size_t i = 0; i < kDepth; ++i) data.insert(data.end(), {0x00, 0x00});
  Asn1BerIterator::byte_range_t content;
  ASSERT_EQ(Top(data).GetContent(content), oxa::sOk);
  EXPECT_EQ(static_cast<std::size_t>(content.end() - content.begin()), data.size() - 2);

  data.pop_back();
  data.pop_back();
  EXPECT_FALSE(Top(data).IsValid());
}

TEST(Asn1BerIterator, NeverSetUpOrFailedSetUp) {
  Asn1BerIterator empty;
  Asn1BerIterator child;
  Asn1BerIterator::byte_range_t range;
  variant_t value;
  EXPECT_FALSE(empty.IsValid());
  EXPECT_EQ(empty.Next(), oxa::eInvalidState);
  EXPECT_EQ(empty.GetChildren(child), oxa::eInvalidState);
  EXPECT_EQ(empty.GetContent(range), oxa::eInvalidState);
  EXPECT_EQ(empty.GetValue(value), oxa::eInvalidState);

  const Bytes bad = {0x30, 0x05, 0x01};
  Asn1BerIterator top = Top(bad);
  EXPECT_FALSE(top.IsValid());
  EXPECT_EQ(top.Next(), oxa::eNotReady);

  const Bytes emptySequence = {0x30, 0x00, 0x05, 0x00};
  Asn1BerIterator seq = Top(emptySequence);
  ASSERT_TRUE(seq.IsValid());
  EXPECT_EQ(seq.GetChildren(child), oxa::eNotFound);
  EXPECT_FALSE(child.IsValid());
}

TEST(Asn1BerIterator, FailedHeaderInsideALevelLeavesNoElement) {
  // A context-specific element whose length runs past its level: the failed read must
  // not leave a current element behind, whatever class the identifier named.
  const Bytes data = {0x30, 0x05, 0x05, 0x00, 0x80, 0x05, 0x00};
  Asn1BerIterator child;
  ASSERT_EQ(Top(data).GetChildren(child), oxa::sOk);
  EXPECT_EQ(child.Next(), oxa::eInvalidSize);
  EXPECT_FALSE(child.IsValid());
  Asn1BerIterator::byte_range_t range;
  EXPECT_EQ(child.GetContent(range), oxa::eInvalidState);
  Asn1BerIterator grandchild;
  EXPECT_EQ(child.GetChildren(grandchild), oxa::eInvalidState);
}

TEST(Asn1BerIterator, ScalarValues) {
  struct Case {
    const char* name;
    Bytes data;
    oxa::result_t result;
    std::uint32_t type;
    std::int64_t number;
  };
  const Case cases[] = {
      {"INTEGER -1", {0x02, 0x01, 0xFF}, oxa::sOk, variant_t::vtInt64, -1},
      {"INTEGER 255", {0x02, 0x02, 0x00, 0xFF}, oxa::sOk, variant_t::vtInt64, 255},
      {"INTEGER min", {0x02, 0x08, 0x80, 0, 0, 0, 0, 0, 0, 0}, oxa::sOk, variant_t::vtInt64, INT64_MIN},
      {"ENUMERATED 3", {0x0A, 0x01, 0x03}, oxa::sOk, variant_t::vtInt64, 3},
      {"INTEGER empty", {0x02, 0x00}, oxa::eInvalidSize, variant_t::vtEmpty, 0},
      {"BOOLEAN false", {0x01, 0x01, 0x00}, oxa::sOk, variant_t::vtBool, 0},
      {"BOOLEAN true", {0x01, 0x01, 0x7F}, oxa::sOk, variant_t::vtBool, 1},
      {"BOOLEAN long", {0x01, 0x02, 0x00, 0x00}, oxa::eInvalidSize, variant_t::vtEmpty, 0},
      {"NULL", {0x05, 0x00}, oxa::sOk, variant_t::vtNull, 0},
      {"NULL with contents", {0x05, 0x01, 0x00}, oxa::eInvalidSize, variant_t::vtEmpty, 0},
      {"context-specific", {0x80, 0x01, 0x00}, oxa::eNotSupported, variant_t::vtEmpty, 0},
      {"BIT STRING", {0x03, 0x02, 0x00, 0x01}, oxa::eNotSupported, variant_t::vtEmpty, 0},
      {"SEQUENCE", {0x30, 0x00}, oxa::eNotSupported, variant_t::vtEmpty, 0},
      {"UniversalString", {0x1C, 0x00}, oxa::eNotSupported, variant_t::vtEmpty, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    variant_t value;
    ASSERT_EQ(Top(c.data).GetValue(value), c.result);
    EXPECT_EQ(value.base_type(), c.type);
    if (c.type == variant_t::vtInt64) {
      EXPECT_EQ(value.get<std::int64_t>(), c.number);
    }
    if (c.type == variant_t::vtBool) {
      EXPECT_EQ(value.get<bool>(), c.number != 0);
    }
  }
}

TEST(Asn1BerIterator, ByteValues) {
  struct Case {
    const char* name;
    Bytes data;
    oxa::result_t result;
    Bytes expected;
  };
  const Case cases[] = {
      {"nine-octet INTEGER", {0x02, 0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9}, oxa::sOk, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"OCTET STRING", {0x04, 0x02, 0xAA, 0xBB}, oxa::sOk, {0xAA, 0xBB}},
      {"empty OCTET STRING", {0x04, 0x00}, oxa::sOk, {}},
      {"constructed indefinite", {0x24, 0x80, 0x04, 0x01, 0xAA, 0x04, 0x01, 0xBB, 0x00, 0x00}, oxa::sOk, {0xAA, 0xBB}},
      {"constructed definite", {0x24, 0x06, 0x04, 0x01, 0xAA, 0x04, 0x01, 0xBB}, oxa::eNotFound, {}},
      {"constructed with nested constructed", {0x24, 0x80, 0x24, 0x80, 0x00, 0x00, 0x00, 0x00}, oxa::eNotSupported, {}},
      {"constructed with another tag", {0x24, 0x80, 0x02, 0x01, 0x01, 0x00, 0x00}, oxa::eNotSupported, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    variant_t value;
    ASSERT_EQ(Top(c.data).GetValue(value), c.result);
    ASSERT_EQ(value.base_type(), variant_t::vtByteVector);
    EXPECT_EQ(ToBytes(value.get<byte_vector_t>()), c.expected);
  }
}

TEST(Asn1BerIterator, TextValues) {
  variant_t value;
  ASSERT_EQ(Top({0x1E, 0x05, 0x00, 0x41, 0x00, 0x42, 0x43}).GetValue(value), oxa::sOk);
  EXPECT_EQ(ToU16(value.get<oxa::string16_t>()), u"AB");

  ASSERT_EQ(Top({0x0C, 0x03, 'a', 0xC3, 0xA9}).GetValue(value), oxa::sOk);
  EXPECT_EQ(ToU16(value.get<oxa::string16_t>()), u"a\u00e9");
  EXPECT_EQ(Top({0x0C, 0x02, 0xC3, 0x28}).GetValue(value), oxa::eInvalidArgument);

  for (std::uint8_t tag : {0x12, 0x13, 0x14, 0x15, 0x16, 0x19, 0x1A, 0x1B}) {
    SCOPED_TRACE(int(tag));
    ASSERT_EQ(Top({tag, 0x02, 'x', 'y'}).GetValue(value), oxa::sOk);
    const oxa::string8_t& s = value.get<oxa::string8_t>();
    EXPECT_EQ(std::string(s.data(), s.size()), "xy");
  }

  // A constructed string is refused and leaves an empty value of its type.
  ASSERT_EQ(Top({0x33, 0x80, 0x13, 0x01, 'x', 0x00, 0x00}).GetValue(value), oxa::eNotImplemented);
  EXPECT_TRUE(value.get<oxa::string8_t>().empty());
  ASSERT_EQ(Top({0x2C, 0x00, 0x05, 0x00}).GetValue(value), oxa::eNotImplemented);
  EXPECT_TRUE(value.get<oxa::string16_t>().empty());
}

Bytes TimeElement(std::uint8_t tag, const std::string& text) {
  Bytes b = {tag, static_cast<std::uint8_t>(text.size())};
  for (char ch : text) b.push_back(static_cast<std::uint8_t>(ch));
  return b;
}

TEST(Asn1BerIterator, TimeValues) {
  struct Case {
    std::uint8_t tag;
    const char* text;
    oxa::result_t result;
    std::int64_t expected;
  };
  const Case cases[] = {
      {0x17, "491231235959Z", oxa::sOk, 141690815990000000},
      {0x17, "500101000000Z", oxa::sOk, 110133216000000000},
      {0x17, "0001010000Z", oxa::sOk, 125911584000000000},
      {0x17, "0001010000", oxa::eBufferTooSmall, 0},
      {0x17, "000001000000Z", oxa::eInvalidArgument, 0},
      {0x17, "00010100000", oxa::eBufferTooSmall, 0},
      {0x17, "0001010000x0Z", oxa::eInvalidArgument, 0},
      {0x17, "0A01010000Z", oxa::eInvalidArgument, 0},
      {0x18, "20100101120000.5Z", oxa::sOk, 129068208005000000},
      {0x18, "20100101120000.1234Z", oxa::sOk, 129068208001234000},
      {0x18, "20100101120000+0130", oxa::sOk, 129068154000000000},
      {0x18, "20100101120000-0030", oxa::sOk, 129068226000000000},
      {0x18, "201001011200+01", oxa::eBufferTooSmall, 0},
      {0x18, "20100101120000.", oxa::eBufferTooSmall, 0},
      {0x18, "20100101120000.5Q", oxa::eInvalidArgument, 0},
      {0x18, "20100101120000.5+01", oxa::eBufferTooSmall, 0},
      {0x18, "20100101120000.5+0x30", oxa::eInvalidArgument, 0},
      {0x18, "20100101120000.Z", oxa::sOk, 129068208000000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    variant_t value;
    ASSERT_EQ(Top(TimeElement(c.tag, c.text)).GetValue(value), c.result);
    if (c.result == oxa::sOk) {
      ASSERT_NE(value.get_datetime_if(), nullptr);
      EXPECT_EQ(*value.get_datetime_if(), c.expected);
    }
  }
}

TEST(Asn1BerIterator, TimeWithoutZoneIsLocal) {
  variant_t value;
  ASSERT_EQ(Top(TimeElement(0x17, "000101000000")).GetValue(value), oxa::sOk);
  EXPECT_EQ(*value.get_datetime_if(),
            oxa::datetime::LocalTimeFromComponents(0, 0, 0, 1, 0, 100) + oxa::datetime::kEpochDifference);
}

TEST(Asn1BerIterator, TimeBefore1601IsAnError) {
  variant_t value;
  EXPECT_THROW(Top(TimeElement(0x18, "15000101000000Z")).GetValue(value), oxa::datetime::TimeSystemError);
}

TEST(Asn1BerIterator, ObjectIdentifierToString) {
  struct Case {
    Bytes content;
    oxa::result_t result;
    const char* text;
  };
  const Case cases[] = {
      {{0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01}, oxa::sOk, "1.2.840.113549.1.1.1"},
      {{0x55, 0x04, 0x03}, oxa::sOk, "2.5.4.3"},
      {{0x55, 0x04, 0x83}, oxa::sOk, "2.5.4"},
      {{0x81, 0x00}, oxa::sOk, "2.48"},
      {{0x00}, oxa::sOk, "0.0"},
      {{}, oxa::sOk, ""},
      {{0x8F, 0xFF, 0xFF, 0x7F}, oxa::sOk, "2.33554351"},
      {{0x55, 0x81, 0x80, 0x80, 0x80, 0x00}, oxa::eNotSupported, "2.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    variant_t value;
    const Asn1BerIterator::byte_range_t range(c.content.data(), c.content.data() + c.content.size());
    ASSERT_EQ(Asn1BerIterator::ObjectIdentifierToString(range, value), c.result);
    const oxa::string8_t& s = value.get<oxa::string8_t>();
    EXPECT_EQ(std::string(s.data(), s.size()), c.text);
  }
}

TEST(Asn1BerIterator, ObjectIdentifierFromString) {
  struct Case {
    const char* text;
    oxa::result_t result;
    Bytes encoded;
  };
  const Case cases[] = {
      {"2.5.4.3", oxa::sOk, {0x55, 0x04, 0x03}},
      {"1.2.840.113549", oxa::sOk, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D}},
      {"1.3.6.1.4.1.311.2.1.0", oxa::sOk, {0x2B, 0x06, 0x01, 0x04, 0x01, 0x82, 0x37, 0x02, 0x01, 0x00}},
      {"2.48", oxa::sOk, {0x81, 0x00}},
      {"2.5.", oxa::sOk, {0x55}},
      {"2", oxa::sOk, {}},
      {"", oxa::sOk, {}},
      {"2.300", oxa::eInvalidArgument, {}},
      {"1..2", oxa::eInvalidArgument, {}},
      {".1.2", oxa::eInvalidArgument, {}},
      {"2.5..", oxa::eInvalidArgument, {0x55}},
      {"2.5.x", oxa::eInvalidArgument, {0x55}},
      {"2.5.4 ", oxa::eInvalidArgument, {0x55}},
      {"1.2.268435456.1", oxa::eBufferTooSmall, {0x2A}},
      {"1.2.2684354559", oxa::sOk, {0x2A, 0x89, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"1.2.99999999999", oxa::eBufferTooSmall, {0x2A}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    byte_vector_t encoded;
    EXPECT_EQ(Asn1BerIterator::ObjectIdentifierFromString(c.text, encoded), c.result);
    EXPECT_EQ(ToBytes(encoded), c.encoded);
  }
}

TEST(Asn1BerIterator, ObjectIdentifierRoundTrip) {
  for (const char* text : {"1.2.840.113549.1.9.1", "0.9.2342.19200300.100.1.25", "2.5.4.65", "1.3.6.1.4.1.311.10.5.1"}) {
    SCOPED_TRACE(text);
    byte_vector_t encoded;
    ASSERT_EQ(Asn1BerIterator::ObjectIdentifierFromString(text, encoded), oxa::sOk);
    variant_t value;
    ASSERT_EQ(Asn1BerIterator::ObjectIdentifierToString(
                  Asn1BerIterator::byte_range_t(encoded.data(), encoded.data() + encoded.size()), value),
              oxa::sOk);
    const oxa::string8_t& s = value.get<oxa::string8_t>();
    EXPECT_EQ(std::string(s.data(), s.size()), text);
  }
}

}  // namespace
