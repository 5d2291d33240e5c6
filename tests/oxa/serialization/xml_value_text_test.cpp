// The XML storage's name rules and the text forms of every value kind, written through a
// tree and read back both as stored text and as the kind written.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "xml_test_support.h"
#include "xml_value_text.h"

namespace {

using oxa::types::variant_t;
using oxa_test::TextOf;

struct NameCase {
  const char* given;
  const char* stored;  // null: refused with 0x80000046
};

TEST(XmlNameRules, MapsOrRefusesNames) {
  const NameCase cases[] = {
      {"a", "a"},
      {"Settings", "Settings"},
      {"a-b.c:d_e9", "a-b.c:d_e9"},
      {"0001", "item_0001"},
      {"_x", "item__x"},
      {"-x", "item_-x"},
      {".", "item_."},
      {"\xc3\xa9t\xc3\xa9", "item_\xc3\xa9t\xc3\xa9"},  // bytes of 0x80 or more pass, but are no letter
      {"a b", nullptr},
      {"a\tb", nullptr},
      {"a/b", nullptr},
      {"a<b", nullptr},
      {"a=b", nullptr},
      {"a\"b", nullptr},
      {"x&", nullptr},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.given);
    if (c.stored) {
      EXPECT_EQ(oxa::services::xml::MapName(c.given), c.stored);
    } else {
      try {
        oxa::services::xml::MapName(c.given);
        ADD_FAILURE() << "accepted";
      } catch (const oxa::InvalidArgumentException& e) {
        EXPECT_EQ(e.Code(), oxa::eInvalidArgument);
        EXPECT_TRUE(e.StoredText() == oxa::string16_t(u"Invalid character in xml tag name"));
      }
    }
  }
}

class XmlValueText : public oxa_test::XmlFixture {
 protected:
  oxa_test::MemoryIO io_;
};

// Every kind written, its stored text, and the value read back as the same kind.
TEST_F(XmlValueText, KindsWriteTheirTextAndReadBack) {
  auto tree = NewTree(&io_);
  std::uint8_t blob[] = {0x0a, 0xff, 0x00};
  struct Case {
    const char* name;
    variant_t value;
    const char* text;
  };
  oxa::types::byte_vector_t bytes;
  bytes.push_back(0x0a);
  bytes.push_back(0x1f);
  variant_t datetime;
  datetime.set_datetime(-1);
  Case cases[] = {
      {"b1", variant_t(true), "1"},
      {"b0", variant_t(false), "0"},
      {"i8", variant_t(std::int8_t(-1)), "4294967295"},
      {"i16", variant_t(std::int16_t(-2)), "4294967294"},
      {"i32", variant_t(std::int32_t(-1)), "4294967295"},
      {"i32p", variant_t(std::int32_t(123456)), "123456"},
      {"i64", variant_t(std::int64_t(-1)), "18446744073709551615"},
      {"u8", variant_t(std::uint8_t(255)), "255"},
      {"u16", variant_t(std::uint16_t(65535)), "65535"},
      {"u32", variant_t(std::uint32_t(4000000000u)), "4000000000"},
      {"u64", variant_t(std::uint64_t(18446744073709551615ull)), "18446744073709551615"},
      {"dt", datetime, "18446744073709551615"},
      {"d1", variant_t(1.0), "1.0000000000000000e+00"},
      {"d2", variant_t(-0.1), "-1.0000000000000001e-01"},
      {"s16", variant_t(oxa::string16_t(u"x<y&\"z'")), "x<y&\"z'"},
      {"s8", variant_t(oxa::string8_t("plain")), "plain"},
      {"bv", variant_t(bytes), "0A1F"},
      {"br", variant_t(oxa::types::byte_range_t(blob, blob + 3)), "0AFF00"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(tree->SetValue(c.name, &c.value, nullptr), 0);
    EXPECT_EQ(TextOf(tree.get(), c.name), c.text);
    // Read back as the kind written: an untouched copy of the same kind is the target.
    variant_t back = c.value;
    if (c.value.base_type() == variant_t::vtByteRange) {
      std::uint8_t room[3] = {};
      back.set(oxa::types::byte_range_t(room, room + 3));
      ASSERT_EQ(tree->GetValue(c.name, &back, nullptr), 0);
      EXPECT_EQ(0, std::memcmp(room, blob, 3));
      continue;
    }
    if (c.value.base_type() == variant_t::vtString16) back.set(oxa::string16_t());
    ASSERT_EQ(tree->GetValue(c.name, &back, nullptr), 0);
    EXPECT_EQ(back.type(), c.value.type());
    std::string again;
    ASSERT_EQ(oxa::services::xml::FormatValue(back, again), 0);
    EXPECT_EQ(again, c.text);
  }
}

TEST_F(XmlValueText, TextsThatReadAndTextsThatDoNot) {
  auto tree = Parse(
      "<r hex=\"0x1F\" HEX=\"0X10\" blank=\" 12\" tab=\"\t7\" abc=\"abc\" neg=\"-1\" big=\"4294967296\""
      " lower=\"0aff\" odd=\"0af\" bad=\"0g\" dbl=\"2.5trailing\" nodbl=\"x\" />");
  struct Case {
    const char* name;
    std::uint32_t expected;  // as unsigned 32-bit
    oxa::result_t result;
  };
  const Case cases[] = {
      {"hex", 31, 0},        {"HEX", 16, 0},        {"blank", 12, 0},      {"tab", 7, 0},
      {"neg", 0xffffffffu, 0}, {"big", 0, 0},        {"abc", 99, oxa::eInvalidType},
      {"nodbl", 99, oxa::eInvalidType}, {"missing", 99, oxa::eFileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    variant_t v(std::uint32_t(99));
    EXPECT_EQ(tree->GetValue(c.name, &v, nullptr), c.result);
    EXPECT_EQ(v.get<std::uint32_t>(), c.expected);  // a failed read leaves the preset value
  }

  variant_t bytes{oxa::types::byte_vector_t()};
  ASSERT_EQ(tree->GetValue("lower", &bytes, nullptr), 0);
  ASSERT_EQ(bytes.get<oxa::types::byte_vector_t>().size(), 2u);
  EXPECT_EQ(bytes.get<oxa::types::byte_vector_t>()[1], 0xff);
  EXPECT_EQ(tree->GetValue("odd", &bytes, nullptr), oxa::eInvalidType);
  EXPECT_EQ(tree->GetValue("bad", &bytes, nullptr), oxa::eInvalidType);

  std::uint8_t room[1] = {};
  variant_t range{oxa::types::byte_range_t(room, room + 1)};
  EXPECT_EQ(tree->GetValue("lower", &range, nullptr), oxa::eInvalidType) << "two bytes do not fit in one";

  variant_t d(0.0);
  EXPECT_EQ(tree->GetValue("dbl", &d, nullptr), 0);
  EXPECT_EQ(d.get<double>(), 2.5);

  // A signed 8-bit value comes back from the sign-extended text.
  variant_t i8(std::int8_t(0));
  ASSERT_EQ(tree->GetValue("neg", &i8, nullptr), 0);
  EXPECT_EQ(i8.get<std::int8_t>(), -1);
}

TEST_F(XmlValueText, ReferenceVariantsAreWrittenThroughAndKeepTheirType) {
  auto tree = Parse("<r n=\"42\" t=\"hello\" />");
  std::uint32_t n = 0;
  variant_t ref;
  ref.set_ref(&n);
  ASSERT_EQ(tree->GetValue("n", &ref, nullptr), 0);
  EXPECT_EQ(n, 42u);
  EXPECT_EQ(ref.type(), variant_t::vtUInt32 | variant_t::vtByRef);

  variant_t empty;
  ASSERT_EQ(tree->GetValue("t", &empty, nullptr), 0);
  EXPECT_EQ(empty.type(), variant_t::vtString16) << "an empty variant reads the stored text";
}

TEST_F(XmlValueText, KindsWithoutTextAreRefused) {
  auto tree = NewTree(&io_);
  variant_t object(static_cast<oxa::IObject*>(&io_));
  EXPECT_EQ(tree->SetValue("o", &object, nullptr), oxa::eFail);
  variant_t null;
  null.set_null();
  EXPECT_EQ(tree->SetValue("n", &null, nullptr), oxa::eFail);
  std::uint32_t count = 9;
  ASSERT_EQ(tree->GetValuesCount(&count), 0);
  EXPECT_EQ(count, 0u);
  // Reading an object kind reads nothing and succeeds.
  variant_t one(std::uint32_t(1));
  ASSERT_EQ(tree->SetValue("x", &one, nullptr), 0);
  variant_t wanted(static_cast<oxa::IObject*>(nullptr));
  EXPECT_EQ(tree->GetValue("x", &wanted, nullptr), 0);
  EXPECT_EQ(wanted.type(), variant_t::vtObject);
}

// Characters outside the basic plane are written as one four-byte UTF-8 sequence, so that
// other XML readers accept the file, and read back unchanged.
TEST_F(XmlValueText, SupplementaryCharactersRoundTrip) {
  auto tree = NewTree(&io_);
  const oxa::string16_t face(u"a\U0001F600b");
  variant_t v(face);
  ASSERT_EQ(tree->SetValue("s", &v, nullptr), 0);
  ASSERT_EQ(tree->Flush(), 0);
  EXPECT_NE(io_.data.find("a\xf0\x9f\x98\x80" "b"), std::string::npos) << io_.data;
  variant_t back{oxa::string16_t()};
  ASSERT_EQ(tree->GetValue("s", &back, nullptr), 0);
  EXPECT_TRUE(back.get<oxa::string16_t>() == face);
}

}  // namespace
