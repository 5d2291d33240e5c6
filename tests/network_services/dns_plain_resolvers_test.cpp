// The plain resolvers over the system resolver (only "localhost" and numeric addresses,
// so no network is needed) and the host-name conversions they use.

#include <gtest/gtest.h>

#include <algorithm>

#include "network_services/dns_test_doubles.h"
#include "network_services/source/dns_resolver/host_name_conversion.h"
#include "network_services/source/dns_resolver/plain_resolvers.h"

namespace dns_resolver::test {
namespace {

template <class T>
oxa::objptr_t<oxa::Object<T, oxa::LocatorObjectFactory>> Make(oxa::IServiceLocator* locator) {
  oxa::objptr_t<oxa::Object<T, oxa::LocatorObjectFactory>> object;
  EXPECT_EQ(oxa::CreateObject(locator, object), oxa::sOk);
  return object;
}

bool IsLoopback(const std::string& text) { return text == "::1" || text.rfind("127.", 0) == 0; }

TEST(DnsPlainResolvers, ForwardResolutionOfLocalNames) {
  oxa::test::ServiceLocator locator;
  auto resolver = Make<ForwardResolver>(&locator);
  ASSERT_TRUE(resolver);

  address_list_t list;
  EXPECT_EQ(resolver->Resolve(oxa::string16_t(), nullptr, list), oxa::eInvalidArgument);
  // A non-ASCII label too long to convert fails before the system is asked.
  EXPECT_EQ(resolver->Resolve(oxa::string16_t(257, u'\u00fc'), nullptr, list), oxa::eOutOfSpace);

  list.push_back(oxa::string8_t("caller's"));
  ASSERT_EQ(resolver->Resolve(oxa::string16_t(u"127.0.0.1"), nullptr, list), oxa::sOk);
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(Texts(list)[0], "caller's");  // a plain resolver appends
  for (std::size_t i = 1; i < list.size(); ++i) EXPECT_EQ(Texts(list)[i], "127.0.0.1");

  address_list_t local;
  ASSERT_EQ(resolver->Resolve(oxa::string16_t(u"localhost"), nullptr, local), oxa::sOk);
  ASSERT_FALSE(local.empty());
  for (const auto& text : Texts(local)) EXPECT_TRUE(IsLoopback(text)) << text;

  // The limit counts what the caller had in its list.
  DnsRequestOptions one;
  one.maxResults = 1;
  address_list_t cut;
  ASSERT_EQ(resolver->Resolve(oxa::string16_t(u"localhost"), &one, cut), oxa::sOk);
  EXPECT_EQ(Texts(cut), std::vector<std::string>{Texts(local)[0]});
  ASSERT_EQ(resolver->Resolve(oxa::string16_t(u"localhost"), &one, cut), oxa::sOk);
  EXPECT_EQ(cut.size(), 1u);

  address_list_t v6;
  ASSERT_EQ(resolver->Resolve(oxa::string16_t(u"::1"), nullptr, v6), oxa::sOk);
  ASSERT_FALSE(v6.empty());
  EXPECT_EQ(Texts(v6)[0], "::1");
}

TEST(DnsPlainResolvers, ReverseLookupOfLoopbackAndBadTexts) {
  oxa::test::ServiceLocator locator;
  auto lookuper = Make<ReverseLookuper>(&locator);
  ASSERT_TRUE(lookuper);
  host_name_list_t names;
  for (const char* bad : {"1.2.3", "", "not an address", "::1::2"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(lookuper->Lookup(oxa::string8_t(bad), nullptr, names), oxa::eFail);
  }
  EXPECT_TRUE(names.empty());

  // 127.0.0.1 is registered as localhost on every host this runs on.
  ASSERT_EQ(lookuper->Lookup(oxa::string8_t("127.0.0.1"), nullptr, names), oxa::sOk);
  ASSERT_FALSE(names.empty());
  const auto texts = Texts(names);
  EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                         [](const std::u16string& n) { return n.rfind(u"localhost", 0) == 0; }),
            texts.end());
}

TEST(DnsPlainResolvers, SettingsAndCacheClient) {
  oxa::test::ServiceLocator locator;
  auto resolver = Make<ForwardResolver>(&locator);
  DnsResolverSettings settings{5};
  EXPECT_EQ(resolver->Construct(nullptr), oxa::sOk);
  EXPECT_EQ(resolver->SetSettings(nullptr), oxa::eInvalidArgument);
  EXPECT_EQ(resolver->GetSettings(nullptr), oxa::eInvalidArgument);
  ASSERT_EQ(resolver->GetSettings(&settings), oxa::sOk);
  EXPECT_EQ(settings.waitTimeout, 0u);
  settings.waitTimeout = 42;
  ASSERT_EQ(resolver->Construct(&settings), oxa::sOk);
  settings.waitTimeout = 0;
  ASSERT_EQ(resolver->GetSettings(&settings), oxa::sOk);
  EXPECT_EQ(settings.waitTimeout, 42u);

  auto cache = MakeCache(&locator);
  auto* iface = static_cast<internal::IDnsResolverCacheClientIface*>(cache.get());
  EXPECT_EQ(resolver->DetachCache(iface), oxa::sFalse);
  ASSERT_EQ(resolver->AttachCache(iface), oxa::sOk);
  ASSERT_EQ(resolver->AttachCache(iface), oxa::sOk);
  EXPECT_EQ(resolver->DetachCache(iface), oxa::sOk);
  EXPECT_EQ(resolver->DetachCache(iface), oxa::sOk);
  EXPECT_EQ(resolver->DetachCache(iface), oxa::sFalse);

  // Without an allocator in the locator no resolver is made.
  locator.serveAllocator = false;
  oxa::objptr_t<oxa::Object<ForwardResolver, oxa::LocatorObjectFactory>> none;
  EXPECT_LT(oxa::CreateObject(&locator, none), 0);
  EXPECT_FALSE(none);
}

std::u32string U32(const char16_t* text) { return detail::DecodeUtf16(oxa::string16_t(text)); }

struct ConversionCase {
  std::u32string name;
  oxa::result_t result;
  std::u32string expected;
};

void ExpectConversions(oxa::result_t (*convert)(const std::u32string&, std::u32string&),
                       const std::vector<ConversionCase>& cases) {
  for (const ConversionCase& c : cases) {
    std::u32string out;
    EXPECT_EQ(convert(c.name, out), c.result);
    if (c.result == oxa::sOk) EXPECT_EQ(out, c.expected);
  }
}

TEST(DnsHostNameConversion, ToAsciiForm) {
  ExpectConversions(detail::ToAsciiHostName, {
      {U"www.bücher.de", oxa::sOk, U"www.xn--bcher-kva.de"},
      {U"München.DE", oxa::sOk, U"xn--Mnchen-3ya.DE"},
      {U"bücher\u3002EXAMPLE\uff0eorg\uff61", oxa::sOk, U"xn--bcher-kva.EXAMPLE.org."},
      {U"..bücher", oxa::sOk, U"..xn--bcher-kva"},
      {std::u32string(257, U'ü'), oxa::eOutOfSpace, U""},
      // 256 code points fit as a label, but their punycode does not fit in 256 characters.
      {std::u32string(256, U'\U0001F600'), oxa::eFail, U""},
  });
}

TEST(DnsHostNameConversion, ToUnicodeFormAndUtf16) {
  ExpectConversions(detail::ToUnicodeHostName, {
      {U"xn--bcher-kva.example", oxa::sOk, U"bücher.example"},
      {U"XN--bcher-kva.example", oxa::sOk, U"bücher.example"},
      {U"www.xn--bcher-kva", oxa::sOk, U"www.bücher"},
      {U"xn--.example", oxa::sOk, U"xn--.example"},  // four code points: not decoded
      {U"xn--b!cher", oxa::eFail, U""},
      {U"xn--" + std::u32string(253, U'a'), oxa::eOutOfSpace, U""},
  });

  // Surrogate pairs join; unpaired surrogate units stand for themselves.
  EXPECT_EQ(U32(u"a\U0001F600b"), (std::u32string{U'a', 0x1F600, U'b'}));
  EXPECT_EQ(U32(u"\xd800x\xdc00"), (std::u32string{0xd800, U'x', 0xdc00}));
  oxa::string16_t back;
  ASSERT_EQ(detail::AppendUtf16(std::u32string{U'a', 0x1F600}, back), oxa::sOk);
  EXPECT_EQ(std::u16string(back.data(), back.size()), u"a\U0001F600");
  EXPECT_EQ(detail::AppendUtf16(std::u32string{0x110000}, back), oxa::eFail);
}

}  // namespace
}  // namespace dns_resolver::test
