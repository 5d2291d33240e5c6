#include <gtest/gtest.h>

#include <string>

#include <map>

#include "oxa/istorage.h"
#include "oxa/serialization/field_serializer.h"
#include "oxa/serialization/ip_address_descriptors.h"
#include "oxa/util/ip_address_codec.h"
#include "serialization_test_support.h"

namespace {

using oxa_test::Bytes;
using oxa_test::Hex;

oxa::ipv6_t V6(std::uint64_t high, std::uint64_t low) { return oxa::ipv6_t{low, high}; }

template <class T>
std::string Text(const T& value) {
  char out[oxa::ip::kMaxTextLength];
  const std::uint32_t n = oxa::ip::Format(value, out);
  EXPECT_EQ(n, std::strlen(out));
  return out;
}

template <class T>
std::string BinaryHex(const T& value) {
  oxa::types::vector_t<std::uint8_t> bytes;
  EXPECT_EQ(oxa::ip::WriteBinary(value, &bytes), 0);
  return Hex(Bytes(bytes.begin(), bytes.end()));
}

TEST(IpAddressText, Ipv6Compression) {
  struct Case {
    oxa::ipv6_t address;
    std::uint32_t scope;
    std::uint16_t port;
    const char* text;
  };
  const Case cases[] = {
      {V6(0, 0), 0, 0, "::"},
      {V6(0, 0), 0, 443, "[::]:443"},
      {V6(0, 1), 0, 0, "::1"},
      {V6(0x0001000000000000ull, 0), 0, 0, "1::"},
      {V6(0x0001000000020000ull, 0), 0, 0, "1:0:2::"},
      {V6(0x20010db800000000ull, 0x0001000000000001ull), 0, 0, "2001:db8::1:0:0:1"},
      {V6(0x0001000000020003ull, 0x0004000500060007ull), 0, 0, "1:0:2:3:4:5:6:7"},
      {V6(0x0001000000000002ull, 0x0000000000030004ull), 0, 0, "1::2:0:0:3:4"},
      {V6(0x0001000000000002ull, 0x0000000000000003ull), 0, 0, "1::2:0:0:0:3"},
      {V6(0x0001000200030004ull, 0x0005000600070000ull), 0, 0, "1:2:3:4:5:6:7:0"},
      {V6(0, 0x0000ffffc0000201ull), 0, 0, "::ffff:192.0.2.1"},
      {V6(0, 0x0000ffff01020304ull), 0, 0, "::ffff:1.2.3.4"},
      {V6(0, 0x0000000001020304ull), 0, 0, "::1.2.3.4"},
      {V6(0, 0x000000000000ffffull), 0, 0, "::ffff"},
      {V6(0xfe80000000000000ull, 0x00005efe01020304ull), 0, 0, "fe80::5efe:1.2.3.4"},
      {V6(0xfe80000000000000ull, 1), 4, 8080, "[fe80::1%4]:8080"},
      {V6(0xfe80000000000000ull, 1), 4, 0, "fe80::1%4"},
  };
  for (const Case& c : cases) {
    char out[oxa::ip::kMaxTextLength];
    oxa::ip::FormatIpv6(c.address, c.scope, c.port, out);
    EXPECT_EQ(std::string(out), c.text);
    // Every text written reads back as the same value.
    oxa::ipv6_endpoint_t back;
    back.address = V6(7, 7);
    const std::string text = out;
    ASSERT_EQ(oxa::ip::Parse(text.c_str(), nullptr, &back), 0) << text;
    EXPECT_EQ(back.address, c.address) << text;
    EXPECT_EQ(back.scopeId, c.scope) << text;
    EXPECT_EQ(back.port, c.port) << text;
  }
}

TEST(IpAddressText, Ipv4AndEndpoints) {
  EXPECT_EQ(Text(oxa::ipv4_t{0xc0a8010a}), "192.168.1.10");
  EXPECT_EQ(Text(oxa::ipv4_endpoint_t{{0x0a000001}, 0}), "10.0.0.1");
  EXPECT_EQ(Text(oxa::ipv4_endpoint_t{{0x0a000001}, 80}), "10.0.0.1:80");
  oxa::ip_endpoint_t e;
  EXPECT_EQ(Text(e), "");
  e.set(oxa::ipv4_endpoint_t{{0x01020304}, 80});
  EXPECT_EQ(Text(e), "1.2.3.4:80");
  oxa::ip_t a;
  a.set(V6(0, 1));
  EXPECT_EQ(Text(a), "::1");
  a.family = 5;
  EXPECT_EQ(Text(a), "");
}

TEST(IpAddressText, ParsingIpv4) {
  struct Case {
    const char* text;
    oxa::result_t result;
    std::uint32_t address;
    std::uint16_t port;
  };
  const Case cases[] = {
      {"192.168.1.10", 0, 0xc0a8010a, 0},
      {"0x0a.010.0.1", 0, 0x0a080001, 0},
      {"010.0x10.1.1", 0, 0x08100101, 0},
      {"0.0.0.0", 0, 0, 0},
      {"0XfF.0.0.0", 0, 0xff000000, 0},
      {"10.0.0.1:65535", 0, 0x0a000001, 65535},
      {"10.0.0.1:", oxa::eFail, 0, 0},
      {"10.0.0.1:65536", oxa::eFail, 0, 0},
      {"256.1.1.1", oxa::eFail, 0, 0},
      {"1.2.3.256", oxa::eFail, 0, 0},
      {"1.2.3", oxa::eFail, 0, 0},
      {"1.2.3.4.5", oxa::eFail, 0, 0},
      {"08.1.1.1", oxa::eFail, 0, 0},
      {"0x.1.1.1", oxa::eFail, 0, 0},
      {"0400.1.1.1", oxa::eFail, 0, 0},
      {"1.2.3.4 ", oxa::eFail, 0, 0},
      {"", oxa::eFail, 0, 0},
  };
  for (const Case& c : cases) {
    oxa::ipv4_endpoint_t e{{0x11111111}, 9};
    EXPECT_EQ(oxa::ip::Parse(c.text, nullptr, &e), c.result) << c.text;
    if (c.result == 0) {
      EXPECT_EQ(e.address.address, c.address) << c.text;
      EXPECT_EQ(e.port, c.port) << c.text;
    }
  }
  // The address type accepts and drops the port; text ends at a NUL.
  oxa::ipv4_t a;
  const char withNul[] = "1.2.3.4:80\0junk";
  EXPECT_EQ(oxa::ip::Parse(withNul, withNul + sizeof withNul - 1, &a), 0);
  EXPECT_EQ(a.address, 0x01020304u);
}

TEST(IpAddressText, ParsingIpv6) {
  struct Case {
    const char* text;
    oxa::result_t result;
    oxa::ipv6_t address;
    std::uint32_t scope;
    std::uint16_t port;
  };
  const Case cases[] = {
      {"::", 0, V6(0, 0), 0, 0},
      {"::1", 0, V6(0, 1), 0, 0},
      {"1::", 0, V6(0x0001000000000000ull, 0), 0, 0},
      {"1:2:3:4:5:6:7:8", 0, V6(0x0001000200030004ull, 0x0005000600070008ull), 0, 0},
      {"FE80::ABCD", 0, V6(0xfe80000000000000ull, 0xabcd), 0, 0},
      {"::ffff:1.2.3.4", 0, V6(0, 0x0000ffff01020304ull), 0, 0},
      {"1:2:3:4:5:6:1.2.3.4", 0, V6(0x0001000200030004ull, 0x0005000601020304ull), 0, 0},
      {"fe80::1%4", 0, V6(0xfe80000000000000ull, 1), 4, 0},
      {"[fe80::1]:80", 0, V6(0xfe80000000000000ull, 1), 0, 80},
      {"[::1]", 0, V6(0, 1), 0, 0},
      {"[fe80::1%4294967295]:65535", 0, V6(0xfe80000000000000ull, 1), 0xffffffffu, 65535},
      {"fe80::1%4:80", oxa::eFail, {}, 0, 0},
      {"fe80::1%", oxa::eFail, {}, 0, 0},
      {"fe80::1%4294967296", oxa::eFail, {}, 0, 0},
      {"[fe80::1]:65536", oxa::eFail, {}, 0, 0},
      {"[fe80::1", oxa::eFail, {}, 0, 0},
      {"1:2:3:4:5:6:7:8:9", oxa::eFail, {}, 0, 0},
      {"1:2:3:4:5:6:7", oxa::eFail, {}, 0, 0},
      {"1:2:3:4:5:6:7:1.2.3.4", oxa::eFail, {}, 0, 0},
      {"1::2::3", oxa::eFail, {}, 0, 0},
      {":1::", oxa::eFail, {}, 0, 0},
      {"1:", oxa::eFail, {}, 0, 0},
      {"12345::", oxa::eFail, {}, 0, 0},
      {"::g", oxa::eFail, {}, 0, 0},
      {"::1.2.3", oxa::eFail, {}, 0, 0},
      {"", oxa::eFail, {}, 0, 0},
  };
  for (const Case& c : cases) {
    oxa::ipv6_endpoint_t e;
    e.address = V6(9, 9);
    EXPECT_EQ(oxa::ip::Parse(c.text, nullptr, &e), c.result) << c.text;
    if (c.result == 0) {
      EXPECT_EQ(e.address, c.address) << c.text;
      EXPECT_EQ(e.scopeId, c.scope) << c.text;
      EXPECT_EQ(e.port, c.port) << c.text;
    }
  }
}

TEST(IpAddressText, FamilyOfGenericTypes) {
  struct Case {
    const char* text;
    std::uint32_t family;
    std::uint16_t port;  // of ip_endpoint_t
  };
  const Case cases[] = {
      {"", oxa::kIpFamilyNone, 0},       {"::1", oxa::kIpFamilyV6, 0},       {"fe80::1", oxa::kIpFamilyV6, 0},
      {"1.2.3.4:80", oxa::kIpFamilyV4, 80}, {"[::1]:443", oxa::kIpFamilyV6, 443}, {"::1:443", oxa::kIpFamilyV6, 0},
  };
  for (const Case& c : cases) {
    oxa::ip_t a;
    a.set(oxa::ipv4_t{7});
    ASSERT_EQ(oxa::ip::Parse(c.text, nullptr, &a), 0) << c.text;
    EXPECT_EQ(a.family, c.family) << c.text;
    oxa::ip_endpoint_t e;
    ASSERT_EQ(oxa::ip::Parse(c.text, nullptr, &e), 0) << c.text;
    EXPECT_EQ(e.family, c.family) << c.text;
    if (c.family == oxa::kIpFamilyV4) EXPECT_EQ(e.v4().port, c.port);
    if (c.family == oxa::kIpFamilyV6) EXPECT_EQ(e.v6().port, c.port);
  }
  oxa::ip_t a;
  a.set(oxa::ipv4_t{0x01020304});
  ASSERT_EQ(oxa::ip::Parse("1.2.3.4:80", nullptr, &a), 0);
  EXPECT_EQ(a.v4().address, 0x01020304u);
  // A text that does not parse leaves the generic types unchanged.
  EXPECT_EQ(oxa::ip::Parse("1.2.3.999", nullptr, &a), oxa::eFail);
  EXPECT_EQ(a.family, oxa::kIpFamilyV4);
  EXPECT_EQ(a.v4().address, 0x01020304u);
}

TEST(IpAddressBinary, FormsAndShortInput) {
  EXPECT_EQ(BinaryHex(oxa::ipv4_t{0xc0a8010a}), "0a 01 a8 c0");
  EXPECT_EQ(BinaryHex(oxa::ipv4_endpoint_t{{0x01020304}, 80}), "04 03 02 01 50 00");
  oxa::ip_endpoint_t e;
  EXPECT_EQ(BinaryHex(e), "00");
  e.set(oxa::ipv4_endpoint_t{{0x01020304}, 80});
  EXPECT_EQ(BinaryHex(e), "04 04 03 02 01 50 00");
  oxa::ipv6_endpoint_t v6;
  v6.address = V6(0xfe80000000000000ull, 1);
  v6.port = 443;
  v6.scopeId = 4;
  EXPECT_EQ(BinaryHex(v6), "01 00 00 00 00 00 00 00 00 00 00 00 00 00 80 fe bb 01 04 00 00 00");
  oxa::ip_t a;
  a.set(V6(0, 1));
  EXPECT_EQ(BinaryHex(a), "06 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  a.family = 5;
  oxa::types::vector_t<std::uint8_t> bytes;
  EXPECT_EQ(oxa::ip::WriteBinary(a, &bytes), oxa::eNotSupported);

  struct ReadCase {
    Bytes input;
    oxa::result_t result;
    std::size_t consumed;
  };
  const ReadCase cases[] = {
      {{}, oxa::eInvalidSize, 0},
      {{0x06}, oxa::eInvalidSize, 1},
      {{0x07}, oxa::eNotSupported, 1},
      {{0x04, 1, 2, 3, 4, 5}, oxa::eInvalidSize, 1},
      {{0x04, 1, 2, 3, 4, 5, 6, 0xee}, 0, 7},
      {{0x00, 0xee}, 0, 1},
  };
  for (const ReadCase& c : cases) {
    oxa::ip_endpoint_t read;
    const std::uint8_t* cursor = c.input.data();
    EXPECT_EQ(oxa::ip::ReadBinary(&cursor, c.input.data() + c.input.size(), &read), c.result);
    EXPECT_EQ(static_cast<std::size_t>(cursor - c.input.data()), c.consumed);
  }
  // Round trips of every type through their binary forms.
  oxa::ipv6_endpoint_t v6back;
  oxa::types::vector_t<std::uint8_t> v6bytes;
  ASSERT_EQ(oxa::ip::WriteBinary(v6, &v6bytes), 0);
  const std::uint8_t* cursor = v6bytes.data();
  ASSERT_EQ(oxa::ip::ReadBinary(&cursor, v6bytes.data() + v6bytes.size(), &v6back), 0);
  EXPECT_EQ(v6back, v6);
}

// The address types as fields of a described structure through the binary serializer.
TEST(IpAddressSerializer, NestedInBinaryStreams) {
  oxa_test::SerializerEnvironment env;
  oxa::ip_endpoint_t e;
  e.set(oxa::ipv4_endpoint_t{{0x01020304}, 80});
  const Bytes bytes = env.Write(&e, oxa::GetSerDescriptor<oxa::ip_endpoint_t>());
  // Header, "unique_id" 0x0202d02f, then the custom form with no length.
  EXPECT_EQ(Hex(bytes), "01 00 00 00 90 8b a0 2f 04 04 03 02 01 50 00");
  oxa::ip_endpoint_t back;
  ASSERT_EQ(env.Read(bytes, &back, oxa::GetSerDescriptor<oxa::ip_endpoint_t>()), 0);
  EXPECT_EQ(back.family, oxa::kIpFamilyV4);
  EXPECT_EQ(back.v4(), e.v4());
}

// A storage node that keeps its values as texts.
class TextNode : public oxa_test::StackObject<oxa::IStorage> {
 public:
  oxa::result_t CreateNode(const char*, oxa::IStorage**) override { return oxa::eNotImplemented; }
  oxa::result_t DeleteNode(const char*) override { return oxa::eNotImplemented; }
  oxa::result_t OpenNode(const char*, oxa::IStorage**) override { return oxa::eNotImplemented; }
  oxa::result_t GetName(char*, std::uint32_t*) override { return oxa::eNotImplemented; }
  oxa::result_t GetNodesCount(std::uint32_t*) override { return oxa::eNotImplemented; }
  oxa::result_t GetNodeName(std::uint32_t, char*, std::uint32_t*) override { return oxa::eNotImplemented; }
  oxa::result_t OpenNodeByIndex(std::uint32_t, oxa::IStorage**) override { return oxa::eNotImplemented; }
  oxa::result_t GetValuesCount(std::uint32_t*) override { return oxa::eNotImplemented; }
  oxa::result_t GetValueName(std::uint32_t, char*, std::uint32_t*) override { return oxa::eNotImplemented; }
  oxa::result_t SetValue(const char* name, const oxa::types::variant_t* value, oxa::IStoredValueFormatter*) override {
    const oxa::string8_t* text = value->get_if<oxa::string8_t>();
    if (!text) return oxa::eInvalidType;
    values[name] = std::string(text->data(), text->size());
    return oxa::sOk;
  }
  oxa::result_t GetValue(const char* name, oxa::types::variant_t* value, oxa::IStoredValueFormatter*) override {
    auto it = values.find(name);
    if (it == values.end()) return oxa::eFileNotFound;
    value->set(oxa::string8_t(it->second.data(), static_cast<std::uint32_t>(it->second.size())));
    return oxa::sOk;
  }
  oxa::result_t GetValueByIndex(std::uint32_t, oxa::types::variant_t*, oxa::IStoredValueFormatter*) override {
    return oxa::eNotImplemented;
  }
  oxa::result_t Flush() override { return oxa::sOk; }
  std::map<std::string, std::string> values;
};

TEST(IpAddressSerializer, StorageFormIsTheTextUnderValue) {
  oxa::FieldSerializer* serializer = oxa::GetSerDescriptor<oxa::ipv6_endpoint_t>()->fields[0].serializer;
  ASSERT_NE(serializer, nullptr);
  oxa::ipv6_endpoint_t e;
  e.address = V6(0xfe80000000000000ull, 1);
  e.scopeId = 4;
  e.port = 8080;
  TextNode node;
  ASSERT_EQ(serializer->SerializeToStorage(&e, &node), 0);
  EXPECT_EQ(node.values["value"], "[fe80::1%4]:8080");

  oxa::ipv6_endpoint_t back;
  void* target = &back;
  ASSERT_EQ(serializer->DeserializeFromStorage(&target, &node), 0);
  EXPECT_EQ(back, e);

  node.values["value"] = "fe80::1%4:80";
  EXPECT_EQ(serializer->DeserializeFromStorage(&target, &node), oxa::eFail);
  TextNode empty;
  EXPECT_EQ(serializer->DeserializeFromStorage(&target, &empty), oxa::eFileNotFound);
  EXPECT_EQ(static_cast<oxa::FieldSerializer2*>(serializer)->GetVersion(), 2u);
}

}  // namespace
