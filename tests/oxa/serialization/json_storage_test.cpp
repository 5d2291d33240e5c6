// JSON storage: layouts, the reader's dialect and its limits, value texts, node
// operations and documents over IO objects.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "json_reader.h"
#include "json_test_support.h"
#include "oxa/ijson_storage_factory.h"
#include "oxa/ijson_storage_factory2.h"

namespace {

using oxa::IStorage;
using oxa::objptr_t;
using oxa::result_t;
using oxa::types::variant_t;
using namespace oxa_test;

class JsonStorageTest : public JsonFixture {
 protected:
  // {"a": [1, 2], "b": {"c": "d"}} built through the node interface.
  void BuildSample(IStorage* root) {
    auto a = CreateChild(root, "a");
    EXPECT_EQ(Set(a.get(), "0", std::uint32_t{1}), 0);
    EXPECT_EQ(Set(a.get(), "0001", std::int64_t{2}), 0);
    auto b = CreateChild(root, "b");
    EXPECT_EQ(Set(b.get(), "c", oxa::string8_t("d")), 0);
  }

  std::uint64_t scratch_ = 0;
};

TEST_F(JsonStorageTest, LayoutsWriteTheDocumentByteForByte) {
  struct Case {
    std::int32_t block, item;
    bool arrow;
    const char* expected;
  };
  const Case cases[] = {
      {4, 2, false,
       "{\n  \"a\": [\n        1,\n        2\n      ],\n  \"b\": \n      {\n        \"c\": \"d\"\n      }\n}"},
      {-1, -1, false, "{\"a\":[1,2],\"b\":{\"c\":\"d\"}}"},
      {-1, 0, false, "{ \"a\": [ 1, 2 ], \"b\": { \"c\": \"d\" } }"},
      {-1, 0, true, "{ \"a\" => [ 1, 2 ], \"b\" => { \"c\" => \"d\" } }"},
      {-1, -1, true, "{\"a\"=>[1,2],\"b\"=>{\"c\"=>\"d\"}}"},
      {0, -1, false, "{\n\"a\":[\n1,2\n],\"b\":\n{\n\"c\":\"d\"\n}\n}"},
  };
  for (const Case& c : cases) {
    oxa::JsonStorageSettings settings;
    settings.blockIndent = c.block;
    settings.itemIndent = c.item;
    settings.arrowSeparator = c.arrow;
    auto root = NewDocument(&settings);
    BuildSample(root.get());
    EXPECT_EQ(Written(root.get()), c.expected) << c.block << " " << c.item << " " << c.arrow;

    // What the writer produces without the arrow reads back to the same bytes.
    if (!c.arrow) {
      const std::string first = c.expected;
      auto again = Load(first, nullptr, &settings);
      EXPECT_EQ(Written(again.get()), first);
    }
  }
}

TEST_F(JsonStorageTest, EmptyDocumentIsAnEmptyObjectAndUntouchedChildIsNull) {
  oxa::JsonStorageSettings compact;
  compact.blockIndent = compact.itemIndent = -1;
  auto root = NewDocument(&compact);
  EXPECT_EQ(Written(root.get()), "{}");
  auto child = CreateChild(root.get(), "x");
  EXPECT_EQ(Written(root.get()), "{\"x\":null}");
}

TEST_F(JsonStorageTest, ReaderResults) {
  struct Case {
    std::string text;
    result_t expected;
  };
  const Case cases[] = {
      {"{}", 0},
      {" [ ] \r\n\t", 0},
      {"[1,]", 0},
      {"{\"a\":1,}", 0},
      {"{\"a\" : 1 , \"a\" : 2}", 0},
      {"[,1]", oxa::eUnexpected},
      {"[1,,2]", oxa::eUnexpected},
      {"[1 2]", oxa::eUnexpected},
      {"{,}", oxa::eUnexpected},
      {"{a:1}", oxa::eUnexpected},
      {"5", oxa::eUnexpected},
      {"null", oxa::eUnexpected},
      {"\"text\"", oxa::eUnexpected},
      {"[\"\\u0041\"]", oxa::eUnexpected},
      {"[\"\\q\"]", oxa::eUnexpected},
      {"[=]", oxa::eUnexpected},
      {"{\"a\" 1}", oxa::eNotFound},
      {"{} x", oxa::eInvalidArgument},
      // Truncated text.
      {"", oxa::eInvalidState},
      {"   ", oxa::eInvalidState},
      {"[1", oxa::eInvalidState},
      {"{\"a\":", oxa::eInvalidState},
      {"{\"a\"", oxa::eNotFound},
      {"[\"abc", oxa::eUnexpected},
      {"[\"abc\\\"]", oxa::eUnexpected},
  };
  for (const Case& c : cases) {
    result_t r = 0;
    Load(c.text, &r);
    EXPECT_EQ(r, c.expected) << c.text;
  }
}

TEST_F(JsonStorageTest, NestingIsCappedWithItsOwnCode) {
  const auto nested = [](std::size_t depth, char open, char close) {
    return std::string(depth, open) + std::string(depth, close);
  };
  result_t r = 0;
  Load(nested(oxa::services::kJsonMaxDepth, '[', ']'), &r);
  EXPECT_EQ(r, 0);
  Load(nested(oxa::services::kJsonMaxDepth + 1, '[', ']'), &r);
  EXPECT_EQ(r, oxa::services::eJsonTooDeep);

  // Far deeper than any stack would take, objects and lists mixed, never closed.
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += i % 2 ? "{\"k\":" : "[";
  Load(deep, &r);
  EXPECT_EQ(r, oxa::services::eJsonTooDeep);

  // A document read at the limit is written and read again.
  auto root = Load(nested(oxa::services::kJsonMaxDepth, '[', ']'));
  EXPECT_EQ(root->Flush(), 0);
  auto again = Load(std::string(out.data(), out.size()));
}

TEST_F(JsonStorageTest, IntegerTextThatOverflowsItsKindIsRefused) {
  struct Case {
    const char* text;
    std::uint32_t kind;
    result_t expected;
  };
  const Case cases[] = {
      {"127", variant_t::vtInt8, 0},
      {"-128", variant_t::vtInt8, 0},
      {"128", variant_t::vtInt8, oxa::eUnexpected},
      {"-129", variant_t::vtInt8, oxa::eUnexpected},
      {"255", variant_t::vtUInt8, 0},
      {"256", variant_t::vtUInt8, oxa::eUnexpected},
      {"65536", variant_t::vtUInt16, oxa::eUnexpected},
      {"-32769", variant_t::vtInt16, oxa::eUnexpected},
      {"2147483648", variant_t::vtInt32, oxa::eUnexpected},
      {"-2147483648", variant_t::vtInt32, 0},
      {"4294967295", variant_t::vtUInt32, 0},
      {"4294967296", variant_t::vtUInt32, oxa::eUnexpected},
      {"-1", variant_t::vtUInt32, oxa::eUnexpected},
      {"-0", variant_t::vtUInt32, 0},
      {"9223372036854775807", variant_t::vtInt64, 0},
      {"9223372036854775808", variant_t::vtInt64, oxa::eUnexpected},
      {"-9223372036854775808", variant_t::vtInt64, 0},
      {"18446744073709551615", variant_t::vtUInt64, 0},
      {"18446744073709551616", variant_t::vtUInt64, oxa::eUnexpected},
      {"99999999999999999999999", variant_t::vtUInt64, oxa::eUnexpected},
      {"12a", variant_t::vtUInt32, oxa::eUnexpected},
      {"1.5", variant_t::vtInt32, oxa::eUnexpected},
  };
  for (const Case& c : cases) {
    auto root = Load(std::string("{\"v\":") + c.text + "}");
    variant_t v;
    v.set_ref(c.kind, &scratch_);
    scratch_ = 0x5a5a5a5a5a5a5a5aull;
    EXPECT_EQ(root->GetValue("v", &v, nullptr), c.expected) << c.text << " as kind " << c.kind;
    if (c.expected < 0) {
      EXPECT_EQ(scratch_, 0x5a5a5a5a5a5a5a5aull) << "a refused text leaves the target as it was: " << c.text;
    }
  }
}

// A double is read in the "C" locale after leading whitespace, text after the number
// ignored, as the XML storage reads it; words that are no decimal number are refused.
TEST_F(JsonStorageTest, DoubleTextReadsAsADecimalNumber) {
  struct Case {
    const char* json;
    double expected;
    result_t result;
  };
  const Case cases[] = {
      {"-0.5e3", -500.0, 0},        {"\" 2.5\"", 2.5, 0},       {"\"1.5 x\"", 1.5, 0},
      {"+2.5", 2.5, 0},             {"1.0000000000000001e-01", 0.1, 0},
      {"nan", 7.0, oxa::eUnexpected}, {"inf", 7.0, oxa::eUnexpected}, {"1e999", 7.0, oxa::eUnexpected},
      {"+-1", 7.0, oxa::eUnexpected}, {"\"\"", 7.0, oxa::eUnexpected},
  };
  for (const Case& c : cases) {
    auto root = Load(std::string("{\"v\":") + c.json + "}");
    variant_t v(7.0);
    EXPECT_EQ(root->GetValue("v", &v, nullptr), c.result) << c.json;
    EXPECT_EQ(v.get<double>(), c.expected) << c.json;
  }
}

TEST_F(JsonStorageTest, EmptyVariantTakesTheKindTheTextSuggests) {
  struct Case {
    const char* json;
    std::uint32_t kind;
  };
  const Case cases[] = {
      {"12", variant_t::vtUInt32},
      {"-12", variant_t::vtInt32},
      {"4294967296", variant_t::vtUInt64},
      {"-2147483648", variant_t::vtInt64},
      {"18446744073709551616", variant_t::vtDouble},
      {"1e3", variant_t::vtDouble},
      {"true", variant_t::vtBool},
      {"\"12\"", variant_t::vtString16},
  };
  for (const Case& c : cases) {
    auto root = Load(std::string("[") + c.json + "]");
    variant_t v;
    EXPECT_EQ(root->GetValue("0", &v, nullptr), 0) << c.json;
    EXPECT_EQ(v.type(), c.kind) << c.json;
  }
  auto root = Load("[1e3, \"12\"]");
  variant_t d;
  ASSERT_EQ(root->GetValue("0", &d, nullptr), 0);
  EXPECT_EQ(*d.get_if<double>(), 1000.0);
  variant_t n(std::uint32_t{0});
  ASSERT_EQ(root->GetValue("1", &n, nullptr), 0);  // a string holding a number reads as one
  EXPECT_EQ(*n.get_if<std::uint32_t>(), 12u);
}

TEST_F(JsonStorageTest, DoublesAreWrittenAndReadWithoutTheLocale) {
  // A locale with a decimal comma, where the machine has one (else the C locale).
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  oxa::JsonStorageSettings compact;
  compact.blockIndent = compact.itemIndent = -1;
  auto root = NewDocument(&compact);
  EXPECT_EQ(Set(root.get(), "a", 1.0), 0);
  EXPECT_EQ(Set(root.get(), "b", 0.1), 0);
  EXPECT_EQ(Set(root.get(), "c", -2.5e-300), 0);
  EXPECT_EQ(Written(root.get()),
            "{\"a\":1.0000000000000000e+00,\"b\":1.0000000000000001e-01,\"c\":-2.5000000000000000e-300}");
  auto again = Load("{\"a\":\" 2.5\",\"b\":\"1.5 x\",\"c\":-2.5000000000000000e-300,\"d\":\"x\"}");
  for (const auto& [name, expected] : {std::pair{"a", 2.5}, std::pair{"b", 1.5}, std::pair{"c", -2.5e-300}}) {
    variant_t v(0.0);
    EXPECT_EQ(again->GetValue(name, &v, nullptr), 0) << name;
    EXPECT_EQ(*v.get_if<double>(), expected) << name;
  }
  variant_t bad(0.0);
  EXPECT_EQ(again->GetValue("d", &bad, nullptr), oxa::eUnexpected);
  std::setlocale(LC_NUMERIC, "C");
}

TEST_F(JsonStorageTest, DateTimesAndBytes) {
  oxa::JsonStorageSettings compact;
  compact.blockIndent = compact.itemIndent = -1;
  auto root = NewDocument(&compact);
  // 2015-03-07 12:05:09 UTC and 5 microseconds, in 100-ns ticks since 1601.
  const std::int64_t ticks = (1425729909LL * 10000000LL) + 50 + 116444736000000000LL;
  variant_t t;
  t.set_datetime(ticks);
  EXPECT_EQ(root->SetValue("t", &t, nullptr), 0);
  variant_t unset;
  unset.set_datetime(-1);
  EXPECT_EQ(root->SetValue("u", &unset, nullptr), 0);
  variant_t bad;
  bad.set_datetime(-2);
  EXPECT_EQ(root->SetValue("x", &bad, nullptr), oxa::eInvalidArgument);
  EXPECT_EQ(Set(root.get(), "b", oxa::types::byte_vector_t{0x00, 0x1f, 0xa0}), 0);
  EXPECT_EQ(Written(root.get()), "{\"t\":\"2015-03-07 12:05:09.000005\",\"u\":\"\",\"b\":\"00 1f a0\"}");

  auto again = Load(
      "{\"t\":\"2015-03-07 12:05:09.5\",\"n\":\"2015-03-07 12:05:09\",\"o\":\"1600-12-31 23:59:59.0\","
      "\"h\":\"a 0b 1\",\"g\":\"abc\",\"z\":\"0g\"}");
  variant_t read;
  read.set_datetime(0);
  ASSERT_EQ(again->GetValue("t", &read, nullptr), 0);
  EXPECT_EQ(*read.get_datetime_if(), ticks);
  EXPECT_EQ(again->GetValue("n", &read, nullptr), oxa::eUnexpected);
  EXPECT_EQ(again->GetValue("o", &read, nullptr), oxa::eInvalidArgument);
  // Fields carry over; a sum beyond the tick range is refused, not wrapped.
  auto carried = Load("[\"2015-14-01 00:00:00.0\", \"2015-02-29 24:00:60.0\", \"2147483647-12-31 23:59:59.0\","
                      " \"40000-01-01 00:00:00.0\"]");
  ASSERT_EQ(carried->GetValue("0", &read, nullptr), 0);
  EXPECT_EQ(*read.get_datetime_if(), (1454284800LL * 10000000LL) + 116444736000000000LL);  // 2016-02-01
  ASSERT_EQ(carried->GetValue("1", &read, nullptr), 0);
  EXPECT_EQ(*read.get_datetime_if(), (1425254460LL * 10000000LL) + 116444736000000000LL);  // 2015-03-02 00:01:00
  EXPECT_EQ(carried->GetValue("2", &read, nullptr), oxa::eUnexpected);
  EXPECT_EQ(carried->GetValue("3", &read, nullptr), oxa::eUnexpected);

  variant_t bytes{oxa::types::byte_vector_t{}};
  ASSERT_EQ(again->GetValue("h", &bytes, nullptr), 0);
  EXPECT_EQ(bytes.get<oxa::types::byte_vector_t>(), (oxa::types::byte_vector_t{0x0a, 0x0b, 0x01}));
  ASSERT_EQ(again->GetValue("g", &bytes, nullptr), 0);
  EXPECT_EQ(bytes.get<oxa::types::byte_vector_t>(), (oxa::types::byte_vector_t{0xab, 0x0c}));
  EXPECT_EQ(again->GetValue("z", &bytes, nullptr), oxa::eUnexpected);

  std::uint8_t buffer[2] = {};
  variant_t range{oxa::types::byte_range_t(buffer, buffer + 2)};
  EXPECT_EQ(again->GetValue("h", &range, nullptr), oxa::eOutOfSpace);
  variant_t fits{oxa::types::byte_range_t(buffer, buffer + 2)};
  ASSERT_EQ(again->GetValue("g", &fits, nullptr), 0);
  EXPECT_EQ(fits.get<oxa::types::byte_range_t>().size(), 2u);
  EXPECT_EQ(buffer[0], 0xab);
}

TEST_F(JsonStorageTest, StringsEscapeAndUnescape) {
  oxa::JsonStorageSettings compact;
  compact.blockIndent = compact.itemIndent = -1;
  auto root = NewDocument(&compact);
  const std::string raw = "q\" b\\ s/ \b\t\n\f\r v\x0b u\xc3\xa9";
  EXPECT_EQ(Set(root.get(), "k\"", oxa::string8_t(raw.data(), static_cast<std::uint32_t>(raw.size()))), 0);
  const std::string text = Written(root.get());
  EXPECT_EQ(text, std::string("{\"k\\\"\":\"q\\\" b\\\\ s\\/ \\b\\t\\n\\f\\r v\x0b u\xc3\xa9\"}"));
  auto again = Load(text);
  variant_t v{oxa::string8_t()};
  ASSERT_EQ(again->GetValue("k\"", &v, nullptr), 0);
  EXPECT_EQ(std::string(v.get<oxa::string8_t>().view()), raw);

  // A raw line feed and a raw byte 0xC3 inside a string are taken as they are.
  auto rawText = Load("[\"a\nb\xc3\"]");
  variant_t s{oxa::string8_t()};
  ASSERT_EQ(rawText->GetValue("0", &s, nullptr), 0);
  EXPECT_EQ(std::string(s.get<oxa::string8_t>().view()), "a\nb\xc3");
}

TEST_F(JsonStorageTest, ObjectsKeepDuplicateKeysButSetValueReplaces) {
  auto root = Load("{\"a\":1,\"a\":2}");
  std::uint32_t count = 0;
  ASSERT_EQ(root->GetValuesCount(&count), 0);
  EXPECT_EQ(count, 2u);
  variant_t v;
  ASSERT_EQ(root->GetValue("a", &v, nullptr), 0);
  EXPECT_EQ(*v.get_if<std::uint32_t>(), 1u);
  EXPECT_EQ(NameAt(root.get(), 1, false), "a");

  // Setting a name again overwrites what reads find, in place.
  EXPECT_EQ(Set(root.get(), "a", std::uint32_t{7}), 0);
  variant_t w;
  ASSERT_EQ(root->GetValue("a", &w, nullptr), 0);
  EXPECT_EQ(*w.get_if<std::uint32_t>(), 7u);
  ASSERT_EQ(root->GetValuesCount(&count), 0);
  EXPECT_EQ(count, 2u);
}

TEST_F(JsonStorageTest, ListsAreNamedByPositionAndRank) {
  auto root = Load("[1, {\"x\":3}, 2]");
  std::uint32_t nodes = 0, values = 0;
  ASSERT_EQ(root->GetNodesCount(&nodes), 0);
  ASSERT_EQ(root->GetValuesCount(&values), 0);
  EXPECT_EQ(nodes, 1u);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(NameAt(root.get(), 1, false), "0001");
  auto object = OpenChild(root.get(), "0001");
  variant_t x;
  EXPECT_EQ(object->GetValue("x", &x, nullptr), 0);
  variant_t second;
  ASSERT_EQ(root->GetValueByIndex(1, &second, nullptr), 0);
  EXPECT_EQ(*second.get_if<std::uint32_t>(), 2u);
  objptr_t<IStorage> none;
  EXPECT_EQ(root->OpenNode("5", none.receive_typed()), oxa::eNotFound);
  EXPECT_EQ(root->OpenNode("0", none.receive_typed()), oxa::eNotFound);  // a scalar is no node
  EXPECT_EQ(root->DeleteNode("5"), oxa::sFalse);
  EXPECT_EQ(root->OpenNode("x", none.receive_typed()), oxa::eInvalidArgument);

  auto fresh = NewDocument();
  EXPECT_EQ(Set(fresh.get(), "0", std::uint32_t{1}), 0);
  EXPECT_EQ(Set(fresh.get(), "x", std::uint32_t{2}), oxa::eInvalidArgument);
  EXPECT_EQ(Set(fresh.get(), "0002", std::uint32_t{2}), oxa::eInvalidArgument);
  EXPECT_EQ(Set(fresh.get(), "0001", std::uint32_t{2}), 0);
  EXPECT_EQ(Set(fresh.get(), "", std::uint32_t{2}), oxa::eInvalidArgument);
}

TEST_F(JsonStorageTest, LongListsReadInAnyOrderAfterChanges) {
  // Every third element is an object; the others are the numbers 0, 1, 2, ...
  std::string text = "[";
  std::uint32_t scalars = 0;
  for (int i = 0; i < 3000; ++i) {
    if (i) text += ",";
    text += i % 3 == 2 ? "{}" : std::to_string(scalars++);
  }
  text += "]";
  auto root = Load(text);
  const auto valueAt = [&](std::uint32_t index) {
    variant_t v;
    EXPECT_EQ(root->GetValueByIndex(index, &v, nullptr), 0) << index;
    return v.get_if<std::uint32_t>() ? *v.get_if<std::uint32_t>() : 0xFFFFFFFFu;
  };
  for (std::uint32_t i = 0; i < scalars; ++i) ASSERT_EQ(valueAt(i), i);
  for (std::uint32_t i = scalars; i-- > 0;) ASSERT_EQ(valueAt(i), i);
  for (std::uint32_t i = 0; i < 3000; i += 7) {
    char name[16];
    std::snprintf(name, sizeof name, "%04u", i);
    variant_t v;
    const result_t r = root->GetValue(name, &v, nullptr);
    if (i % 3 == 2) {
      EXPECT_EQ(r, oxa::eNotFound) << i;
    } else {
      ASSERT_EQ(r, 0) << i;
      EXPECT_EQ(*v.get_if<std::uint32_t>(), i - i / 3) << i;
    }
  }
  // Removing the first element shifts every position and rank by one.
  EXPECT_EQ(valueAt(100), 100u);
  ASSERT_EQ(root->DeleteNode("0"), 0);
  EXPECT_EQ(valueAt(100), 101u);
  EXPECT_EQ(valueAt(0), 1u);
  std::uint32_t nodes = 0;
  ASSERT_EQ(root->GetNodesCount(&nodes), 0);
  EXPECT_EQ(nodes, 1000u);
  EXPECT_EQ(NameAt(root.get(), 999, true), "0999");
  objptr_t<IStorage> last;
  EXPECT_EQ(root->OpenNodeByIndex(999, last.receive_typed()), 0);
  EXPECT_EQ(root->OpenNodeByIndex(1000, last.receive_typed()), oxa::eNotFound);
}

// Writes a uint32 as "#" and that many 'x' characters; parses the count back.
class TallyFormatter : public oxa::IStoredValueFormatter {
 public:
  result_t Format(const variant_t* value, char* buffer, std::uint32_t* size) override {
    ++formats;
    const std::uint32_t n = *value->get_if<std::uint32_t>();
    if (*size < n + 1) {
      *size = n + 1;
      return oxa::eBufferTooSmall;
    }
    buffer[0] = '#';
    std::memset(buffer + 1, 'x', n);
    *size = n + 1;
    return oxa::sOk;
  }
  result_t Parse(const char* text, std::uint32_t length, variant_t* value) override {
    if (length == 0 || text[0] != '#' || text[length] != '\0') return oxa::eUnexpected;
    value->set(length - 1);
    return oxa::sOk;
  }
  int formats = 0;
};

TEST_F(JsonStorageTest, FormattersWriteStringsAndParseTheirText) {
  oxa::JsonStorageSettings compact;
  compact.blockIndent = compact.itemIndent = -1;
  auto root = NewDocument(&compact);
  TallyFormatter formatter;
  variant_t v(std::uint32_t{40});  // longer than the scalar's first buffer
  ASSERT_EQ(root->SetValue("t", &v, &formatter), 0);
  EXPECT_EQ(formatter.formats, 2);
  EXPECT_EQ(Written(root.get()), "{\"t\":\"#" + std::string(40, 'x') + "\"}");
  variant_t back;
  ASSERT_EQ(root->GetValue("t", &back, &formatter), 0);
  EXPECT_EQ(*back.get_if<std::uint32_t>(), 40u);
}

TEST_F(JsonStorageTest, NullsAreNodesAndUnsupportedKindsAreRefused) {
  auto root = Load("{\"n\":null,\"v\":1}");
  std::uint32_t nodes = 0;
  ASSERT_EQ(root->GetNodesCount(&nodes), 0);
  EXPECT_EQ(nodes, 1u);
  auto n = OpenChild(root.get(), "n");
  std::uint32_t inside = 9;
  ASSERT_EQ(n->GetValuesCount(&inside), 0);
  EXPECT_EQ(inside, 0u);
  variant_t v;
  EXPECT_EQ(root->GetValue("n", &v, nullptr), oxa::eNotFound);
  EXPECT_EQ(root->GetValue("missing", &v, nullptr), oxa::eNotFound);

  variant_t empty;
  EXPECT_EQ(root->SetValue("e", &empty, nullptr), oxa::eNotInitialized);
  variant_t object(static_cast<oxa::IObject*>(nullptr));
  EXPECT_EQ(root->SetValue("o", &object, nullptr), oxa::eNotInitialized);
  std::uint32_t values = 0;
  ASSERT_EQ(root->GetValuesCount(&values), 0);
  EXPECT_EQ(values, 1u);
}

TEST_F(JsonStorageTest, NameBuffersAndSkippedIdentity) {
  oxa::JsonStorageSettings settings;
  settings.skipUniqueId = true;
  auto root = Load("{\"name\":{}}", nullptr, &settings);
  auto child = OpenChild(root.get(), "name");
  std::uint32_t size = 0;
  ASSERT_EQ(child->GetName(nullptr, &size), 0);
  EXPECT_EQ(size, 5u);
  char small[4];
  size = sizeof small;
  EXPECT_EQ(child->GetName(small, &size), oxa::eBufferTooSmall);
  EXPECT_EQ(size, 5u);
  char exact[5];
  ASSERT_EQ(child->GetName(exact, &size), 0);
  EXPECT_EQ(size, 4u);
  EXPECT_STREQ(exact, "name");

  EXPECT_EQ(Set(root.get(), "unique_id", std::uint32_t{5}), 0);
  variant_t v;
  EXPECT_EQ(root->GetValue("unique_id", &v, nullptr), oxa::eNotFound);
}

TEST_F(JsonStorageTest, FactoryDocumentsOverIO) {
  objptr_t<oxa::Object<oxa::services::JsonStorageFactory, oxa::LocatorObjectFactory>> factory;
  ASSERT_EQ(oxa::CreateObject(&locator, factory), 0);
  objptr_t<oxa::IJsonStorageFactory2> factory2;
  ASSERT_EQ(factory->QueryInterface(oxa::iid_of<oxa::IJsonStorageFactory2>, factory2.receive()), 0);

  // A document longer than one read block, with an escaped quote across a block edge.
  JsonMemoryIO io;
  std::string padding(509, 'p');
  io.data = "{\"pad\":\"" + padding + "\\\"q\",\"n\":{\"v\":42}}";
  io.readLimit = 7;  // many short reads
  objptr_t<IStorage> doc;
  ASSERT_EQ(factory2->OpenJsonStorage(&io, false, nullptr, true, doc.receive_typed()), 0);
  variant_t pad{oxa::string8_t()};
  ASSERT_EQ(doc->GetValue("pad", &pad, nullptr), 0);
  EXPECT_EQ(std::string(pad.get<oxa::string8_t>().view()), padding + "\"q");
  auto n = OpenChild(doc.get(), "n");
  EXPECT_EQ(Set(n.get(), "w", std::uint32_t{1}), 0);
  n = nullptr;
  doc = nullptr;  // the last release writes the modified document
  EXPECT_NE(io.data.find("\"w\": 1"), std::string::npos) << io.data;
  EXPECT_EQ(io.flushes, 1);

  // Read-only: no output.
  io.position = 0;
  objptr_t<IStorage> ro;
  ASSERT_EQ(factory->OpenJsonStorage(&io, true, nullptr, ro.receive_typed()), 0);
  EXPECT_EQ(ro->Flush(), oxa::eInvalidState);

  // A read error is returned and no document is made.
  JsonMemoryIO failing;
  failing.data = "{}";
  failing.failRead = oxa::eMediaError;
  objptr_t<IStorage> none;
  EXPECT_EQ(factory->OpenJsonStorage(&failing, false, nullptr, none.receive_typed()), oxa::eMediaError);
  EXPECT_FALSE(none);
  EXPECT_EQ(factory->OpenJsonStorage(nullptr, false, nullptr, none.receive_typed()), oxa::eInvalidArgument);

  // Text after the root value of an IO is not read.
  JsonMemoryIO trailing;
  trailing.data = "[1] trailing";
  EXPECT_EQ(factory->OpenJsonStorage(&trailing, true, nullptr, none.receive_typed()), 0);

  // A new document starts empty and modified.
  JsonMemoryIO fresh;
  fresh.data = "old content";
  objptr_t<IStorage> created;
  ASSERT_EQ(factory->CreateJsonStorage(&fresh, nullptr, created.receive_typed()), 0);
  ASSERT_EQ(created->Flush(), 0);
  EXPECT_EQ(fresh.data, "{\n\n}");
}

TEST_F(JsonStorageTest, AFailedWriteLeavesTheIOAsItWas) {
  JsonMemoryIO io;
  io.data = "{\"keep\":\"me\"}";
  JsonRoot* raw = nullptr;
  ASSERT_EQ(JsonRoot::Create(&locator, &raw), 0);
  objptr_t<JsonRoot> root = objptr_t<JsonRoot>::adopt(raw);
  root->Init(&io, nullptr, false);
  ASSERT_EQ(root->Load(&io), 0);
  EXPECT_EQ(Set(root.get(), "more", std::string_view("text").data()), 0);

  allocator.failAllocations = true;  // composing the text fails
  EXPECT_EQ(root->Flush(), oxa::eOutOfMemory);
  allocator.failAllocations = false;
  EXPECT_EQ(io.data, "{\"keep\":\"me\"}");
  EXPECT_EQ(io.flushes, 0);
  EXPECT_TRUE(root->IsModified());
  EXPECT_EQ(root->Flush(), 0);
  EXPECT_FALSE(root->IsModified());
}

TEST_F(JsonStorageTest, WideOutputDecodesUtf8) {
  JsonRoot* raw = nullptr;
  ASSERT_EQ(JsonRoot::Create(&locator, &raw), 0);
  objptr_t<JsonRoot> root = objptr_t<JsonRoot>::adopt(raw);
  oxa::string16_t wide;
  oxa::JsonStorageSettings compact;
  compact.blockIndent = compact.itemIndent = -1;
  root->Init(&compact, &wide);
  EXPECT_EQ(Set(root.get(), "k", oxa::string16_t(u"\u00e9\U0001F600")), 0);
  ASSERT_EQ(root->Flush(), 0);
  EXPECT_EQ(std::u16string(wide.view()), std::u16string(u"{\"k\":\"\u00e9\U0001F600\"}"));
}

}  // namespace
