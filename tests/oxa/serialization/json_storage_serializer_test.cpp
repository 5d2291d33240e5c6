// Described structures written into JSON documents by the storage serializer: the tree
// shape, round trips in every layout, and the text read by an independent JSON parser
// (python3's json module).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "json_test_support.h"
#include "oxa/rtl/ser_descriptor_macros.h"
#include "storage_serializer.h"

namespace jss_test {
struct Pair {
  std::uint32_t a = 0;
  oxa::string16_t b;
};
struct Inner {
  oxa::string8_t label;
  std::int32_t level = 0;
};
struct Outer {
  std::uint32_t count = 0;
  oxa::string16_t title;
  double ratio = 0;
  bool flag = false;
  std::int64_t small = 0;
  std::uint64_t huge = 0;
  oxa::types::vector_t<std::uint32_t> numbers;
  Inner inner;
  oxa::types::byte_vector_t blob;
  oxa::types::vector_t<Inner> items;
};
}  // namespace jss_test

OXA_SER_DECLARE(jss_test::Pair, 0x1234u);
OXA_SER_DEFINE(jss_test::Pair, "Pair", OXA_SER_FIELD(a), OXA_SER_FIELD(b));
OXA_SER_DECLARE(jss_test::Inner, 0x5d5a0101u);
OXA_SER_DEFINE(jss_test::Inner, "Inner", OXA_SER_FIELD(label), OXA_SER_FIELD(level));
OXA_SER_DECLARE(jss_test::Outer, 0x5d5a0102u);
OXA_SER_DEFINE(jss_test::Outer, "Outer", OXA_SER_FIELD(count), OXA_SER_FIELD(title), OXA_SER_FIELD(ratio),
               OXA_SER_FIELD(flag), OXA_SER_FIELD(small), OXA_SER_FIELD(huge), OXA_SER_FIELD(numbers),
               OXA_SER_FIELD(inner), OXA_SER_FIELD(blob), OXA_SER_FIELD(items));

namespace {

using jss_test::Inner;
using jss_test::Outer;
using jss_test::Pair;
using oxa::objptr_t;
using oxa::result_t;
using namespace oxa_test;

template <class T>
const oxa::SerObjDescriptor* DescriptorOf() {
  return &oxa::ser_descriptor_traits<T>::descriptor;
}

class JsonStorageSerializerTest : public JsonFixture {
 protected:
  void SetUp() override {
    JsonFixture::SetUp();
    metaInfo.RegisterMetaInfo(DescriptorOf<Pair>());
    metaInfo.RegisterMetaInfo(DescriptorOf<Inner>());
    metaInfo.RegisterMetaInfo(DescriptorOf<Outer>());
    ASSERT_EQ(oxa::CreateObject(&locator, serializer, static_cast<oxa::IMetaInfoProvider*>(&metaInfo), false), 0);
  }

  static Outer Sample() {
    Outer o;
    o.count = 4000000000u;
    o.title = oxa::string16_t(u"Caf\u00e9 \"quoted\" / back\\slash\ttab\nline \U0001F600");
    o.ratio = 0.1;
    o.flag = true;
    o.small = -9007199254740993LL;
    o.huge = 18446744073709551615ull;
    o.numbers = {1u, 2u, 4294967295u};
    o.inner.label = oxa::string8_t("in\xc3\xa9r");
    o.inner.level = -7;
    o.blob = {0x00, 0x1f, 0xa0};
    Inner a;
    a.label = oxa::string8_t("a");
    a.level = 1;
    Inner b;
    b.label = oxa::string8_t("");
    b.level = -2147483647 - 1;
    o.items = {a, b};
    return o;
  }

  static void ExpectEqual(const Outer& x, const Outer& y) {
    EXPECT_EQ(x.count, y.count);
    EXPECT_EQ(std::u16string(x.title.view()), std::u16string(y.title.view()));
    EXPECT_EQ(x.ratio, y.ratio);
    EXPECT_EQ(x.flag, y.flag);
    EXPECT_EQ(x.small, y.small);
    EXPECT_EQ(x.huge, y.huge);
    ASSERT_EQ(x.numbers.size(), y.numbers.size());
    for (std::uint32_t i = 0; i < x.numbers.size(); ++i) EXPECT_EQ(x.numbers[i], y.numbers[i]);
    EXPECT_EQ(std::string(x.inner.label.view()), std::string(y.inner.label.view()));
    EXPECT_EQ(x.inner.level, y.inner.level);
    EXPECT_EQ(x.blob, y.blob);
    ASSERT_EQ(x.items.size(), y.items.size());
    for (std::uint32_t i = 0; i < x.items.size(); ++i) {
      EXPECT_EQ(std::string(x.items[i].label.view()), std::string(y.items[i].label.view()));
      EXPECT_EQ(x.items[i].level, y.items[i].level);
    }
  }

  // The sample written into a fresh document with the layout; the text is returned.
  std::string WriteSample(const oxa::JsonStorageSettings& settings) {
    auto root = NewDocument(&settings);
    const Outer sample = Sample();
    EXPECT_EQ(serializer->Serialize(root.get(), &sample, DescriptorOf<Outer>()), 0);
    return Written(root.get());
  }

  TestMetaInfo metaInfo;
  objptr_t<oxa::Object<oxa::services::StorageSerializer, oxa::SimpleObjectFactory>> serializer;
};

oxa::JsonStorageSettings Layout(std::int32_t block, std::int32_t item, bool arrow) {
  oxa::JsonStorageSettings s;
  s.blockIndent = block;
  s.itemIndent = item;
  s.arrowSeparator = arrow;
  return s;
}

TEST_F(JsonStorageSerializerTest, IdentityComesFirstThenTheFieldsInOrder) {
  const oxa::JsonStorageSettings compact = Layout(-1, -1, false);
  auto root = NewDocument(&compact);
  Pair p;
  p.a = 5;
  p.b = oxa::string16_t(u"x");
  ASSERT_EQ(serializer->Serialize(root.get(), &p, DescriptorOf<Pair>()), 0);
  EXPECT_EQ(Written(root.get()), "{\"unique_id\":4660,\"a\":5,\"b\":\"x\"}");
}

TEST_F(JsonStorageSerializerTest, RoundTripsInEveryLayout) {
  // The arrow separator is for writing only: the reader takes ':' alone.
  const oxa::JsonStorageSettings layouts[] = {Layout(4, 2, false), Layout(-1, -1, false), Layout(-1, 0, false),
                                              Layout(0, 0, false), Layout(8, 1, false)};
  for (const auto& layout : layouts) {
    const std::string text = WriteSample(layout);
    auto back = Load(text, nullptr, &layout);
    void* object = nullptr;
    const oxa::SerObjDescriptor* descriptor = nullptr;
    ASSERT_EQ(serializer->Deserialize(back.get(), &object, &descriptor), 0) << text;
    ASSERT_EQ(descriptor, DescriptorOf<Outer>());
    oxa::anydescrptr_t owned(object, descriptor, &allocator);
    ExpectEqual(*static_cast<Outer*>(object), Sample());
    // Written again, the text is the same bytes.
    auto again = NewDocument(&layout);
    ASSERT_EQ(serializer->Serialize(again.get(), object, descriptor), 0);
    EXPECT_EQ(Written(again.get()), text);
  }
}

TEST_F(JsonStorageSerializerTest, ArraysComeOutAsJsonArrays) {
  const std::string text = WriteSample(Layout(-1, -1, false));
  EXPECT_NE(text.find("\"numbers\":[1,2,4294967295]"), std::string::npos) << text;
  EXPECT_NE(text.find("\"items\":[{\"unique_id\":1566179585,\"label\":\"a\",\"level\":1},"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\"blob\":\"00 1f a0\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"ratio\":1.0000000000000001e-01"), std::string::npos) << text;
}

// Runs python3 on a file and returns what it printed; *status receives its exit status.
std::string RunPython(const std::string& script, const std::string& file, int* status) {
  const std::string command = "python3 -c '" + script + "' " + file + " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    *status = -1;
    return output;
  }
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  *status = pclose(pipe);
  return output;
}

TEST_F(JsonStorageSerializerTest, StandardLayoutsParseWithAnIndependentParser) {
  // What python3's json module reads, printed canonically (sorted keys, ASCII escapes).
  const std::string script =
      "import json,sys\n"
      "d=json.load(open(sys.argv[1],encoding=\"utf-8\"))\n"
      "print(json.dumps(d,sort_keys=True,separators=(\",\",\":\")))";
  const std::string expected =
      "{\"blob\":\"00 1f a0\",\"count\":4000000000,\"flag\":true,\"huge\":18446744073709551615,"
      "\"inner\":{\"label\":\"in\\u00e9r\",\"level\":-7,\"unique_id\":1566179585},"
      "\"items\":[{\"label\":\"a\",\"level\":1,\"unique_id\":1566179585},"
      "{\"label\":\"\",\"level\":-2147483648,\"unique_id\":1566179585}],"
      "\"numbers\":[1,2,4294967295],\"ratio\":0.1,\"small\":-9007199254740993,"
      "\"title\":\"Caf\\u00e9 \\\"quoted\\\" / back\\\\slash\\ttab\\nline \\ud83d\\ude00\","
      "\"unique_id\":1566179586}\n";

  char path[] = "/tmp/json_storage_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  for (const auto& layout : {Layout(4, 2, false), Layout(-1, -1, false), Layout(-1, 0, false), Layout(0, -1, false)}) {
    const std::string text = WriteSample(layout);
    {
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      file << text;
    }
    int status = 0;
    const std::string printed = RunPython(script, path, &status);
    EXPECT_EQ(status, 0) << printed;
    EXPECT_EQ(printed, expected) << text;
  }
  std::remove(path);
}

}  // namespace
