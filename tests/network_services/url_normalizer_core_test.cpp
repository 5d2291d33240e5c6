// The URL normalizer's building blocks: the parser's events, punycode and the host
// conversions, and the normalisation core and canonical form over the documented examples.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "network_services/source/url_normalizer/canonical_url.h"
#include "network_services/source/url_normalizer/idna.h"
#include "network_services/source/url_normalizer/punycode.h"
#include "network_services/source/url_normalizer/url_parser.h"
#include "network_services/source/url_normalizer/urlnorm.h"
#include "network_services/source/url_normalizer/vector_cache.h"
#include "oxa/rtl/exception.h"

namespace network_services::url_normalizer {
namespace {

// Records events as "name=text" lines (separators as "sep=text").
struct EventLog {
  std::vector<std::string> events;
  void OnUrlPart(UrlPart part, const char* text, std::size_t length) {
    static const char* const kNames[] = {"", "scheme", "user", "password", "host", "port", "path",
                                         "query", "fragment", "sep", "sep", "sep"};
    if (length == 0) return;
    events.push_back(std::string(kNames[static_cast<int>(part)]) + "=" + std::string(text, length));
  }
};

std::vector<std::string> Parse(const std::string& url, bool skipSlashes = false, bool lenient = false,
                               bool* ok = nullptr) {
  EventLog log;
  const UrlParser<EventLog> parser{log, false, skipSlashes};
  const bool parsed = ParseUrl(parser, url.data(), url.size(), lenient);
  if (ok) *ok = parsed;
  if (!parsed) return {"FAIL"};
  return log.events;
}

using Events = std::vector<std::string>;

TEST(UrlParserTest, ReportsComponentsInTextOrder) {
  const struct {
    const char* url;
    Events events;
  } cases[] = {
      {"host.test", {"host=host.test"}},
      {"host.test/a?b#c", {"host=host.test", "path=/a", "query=?b", "fragment=#c"}},
      {"http://user:pw@host:81/p",
       {"scheme=http", "sep=://", "user=user", "sep=:", "password=pw", "sep=@", "host=host", "sep=:", "port=81",
        "path=/p"}},
      {"http://user:@host/", {"scheme=http", "sep=://", "user=user", "sep=:", "sep=@", "host=host", "path=/"}},
      {"mailto:x@y?s=1", {"scheme=mailto", "sep=:", "query=x@y?s=1"}},
      {"news:comp.lang", {"scheme=news", "sep=:", "path=comp.lang"}},
      {"http://[::1]:8080/", {"scheme=http", "sep=://", "host=[::1]", "sep=:", "port=8080", "path=/"}},
      {"http://a b/", {"scheme=http", "sep=://", "host=a b", "path=/"}},
      {"http://host:", {"scheme=http", "sep=://", "host=host"}},
      {"http:h:80/x", {"scheme=http", "sep=:", "host=h", "sep=:", "port=80", "path=/x"}},
      {"host.test:8080/x", {"host=host.test", "sep=:", "port=8080", "path=/x"}},
      {"http:host.test/x", {"scheme=http", "sep=:", "host=host.test", "path=/x"}},
      {"localhost:abc/x", {"scheme=localhost", "sep=:", "host=abc", "path=/x"}},
      {"localhost:8080", {"host=localhost", "sep=:", "port=8080"}},
      {"#top", {"fragment=#top"}},
      {"http:////host/p", {"scheme=http", "sep=://", "path=//host/p"}},
      {"1abc://x", {"FAIL"}},
      {"http://[]/", {"FAIL"}},
      {"a b", {"FAIL"}},
      {"user@host:", {"FAIL"}},
      {"a:b:", {"FAIL"}},
      {":x", {"FAIL"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.url), c.events) << c.url;
}

TEST(UrlParserTest, SwitchesChangeSchemeAndSlashReading) {
  EXPECT_EQ(Parse("http:////host/p", true), (Events{"scheme=http", "sep=://", "host=host", "path=/p"}));
  EXPECT_EQ(Parse("1abc://x", false, true), (Events{"scheme=1abc", "sep=://", "host=x"}));
}

TEST(UrlParserTest, NeverReadsPastTheGivenLength) {
  // Every prefix of a URL is parsed on its own heap copy, so ASan sees a read past it.
  const std::string url = "http://us:pw@[::1]:80/a/b?q=1#f";
  for (std::size_t n = 1; n <= url.size(); ++n) {
    std::vector<char> copy(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(n));
    EventLog log;
    const UrlParser<EventLog> parser{log, true, true};
    ParseUrl(parser, copy.data(), copy.size(), false);
  }
}

std::u32string U32(const std::string& utf8) {
  oxa::types::vector_t<char32_t> cps;
  EXPECT_EQ(DecodeUtf8(utf8.data(), utf8.size(), cps), oxa::sOk);
  return std::u32string(cps.begin(), cps.end());
}

TEST(PunycodeTest, RfcSamplesRoundTrip) {
  const struct {
    std::u32string unicode;
    std::string punycode;
  } cases[] = {
      // RFC 3492 7.1 (A) Arabic, (B) Chinese, (L) Japanese, (S) "-> $1.00 <-".
      {U"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648\u0634\u0639\u0631\u0628\u064A\u061F",
       "egbpdaj6bu4bxfgehfvwxn"},
      {U"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587", "ihqwcrb4cv8a8dqg056pqjye"},
      {U"\u3072\u3068\u3064\u5C4B\u6839\u306E\u4E0B\u0032", "2-u9tlzr9756bt3uc0v"},
      {U"-> $1.00 <-", "-> $1.00 <--"},
      {U"b\u00FCcher", "bcher-kva"},
  };
  for (const auto& c : cases) {
    char encoded[256];
    std::size_t length = sizeof encoded;
    ASSERT_EQ(PunycodeEncode(c.unicode.size(), c.unicode.data(), nullptr, &length, encoded), PunycodeStatus::Success);
    EXPECT_EQ(std::string(encoded, length), c.punycode);
    char32_t decoded[256];
    std::size_t decodedLength = 256;
    ASSERT_EQ(PunycodeDecode(c.punycode.size(), c.punycode.data(), &decodedLength, decoded, nullptr),
              PunycodeStatus::Success);
    EXPECT_EQ(std::u32string(decoded, decodedLength), c.unicode);
  }
}

TEST(PunycodeTest, RefusesWhatDoesNotFitOrOverflows) {
  const std::u32string text = U"b\u00FCcher";
  // "bcher-kva" has 9 characters: every smaller room is refused without writing past it.
  for (std::size_t room = 0; room < 9; ++room) {
    std::vector<char> out(room);
    std::size_t length = room;
    EXPECT_EQ(PunycodeEncode(text.size(), text.data(), nullptr, &length, out.data()), PunycodeStatus::BigOutput)
        << room;
  }
  char32_t decoded[4];
  std::size_t length = 4;
  EXPECT_EQ(PunycodeDecode(9, "bcher-kva", &length, decoded, nullptr), PunycodeStatus::BigOutput);
  length = 16;
  char32_t wide[16];
  EXPECT_EQ(PunycodeDecode(3, "a-!", &length, wide, nullptr), PunycodeStatus::BadInput);
  // Digits that never end a delta, and deltas that leave 32 bits.
  length = 16;
  EXPECT_EQ(PunycodeDecode(1, "9", &length, wide, nullptr), PunycodeStatus::BadInput);
  length = 16;
  EXPECT_EQ(PunycodeDecode(12, "99999999999a", &length, wide, nullptr), PunycodeStatus::Overflow);
  const char32_t huge[] = {0x7FFFFFFF, 0xFFFFFFFF, 0x80};
  char out[64];
  std::size_t outLength = sizeof out;
  EXPECT_EQ(PunycodeEncode(3, huge, nullptr, &outLength, out), PunycodeStatus::Overflow);
}

std::u32string ToAscii(const std::u32string& host, bool* ok) {
  std::vector<char32_t> out(EstimateAsciiHostSize(host.data(), host.size()));
  std::size_t capacity = out.size();
  *ok = HostToAsciiForm(host.data(), host.size(), &capacity, out.data());
  return *ok ? std::u32string(out.data(), capacity - 1) : std::u32string();
}

std::u32string ToUnicode(const std::u32string& host, bool* ok) {
  std::vector<char32_t> out(host.size());
  std::size_t capacity = out.size();
  *ok = HostToUnicodeForm(host.data(), host.size(), &capacity, out.data());
  return *ok ? std::u32string(out.data(), capacity - 1) : std::u32string();
}

TEST(HostConversionTest, ConvertsLabelByLabel) {
  bool ok = false;
  EXPECT_EQ(ToAscii(U"b\u00FCcher.example", &ok), U"xn--bcher-kva.example");
  EXPECT_TRUE(ok);
  EXPECT_EQ(ToUnicode(U"xn--bcher-kva.example", &ok), U"b\u00FCcher.example");
  EXPECT_TRUE(ok);
  EXPECT_EQ(ToAscii(U"a\u3002b", &ok), U"a.b");
  EXPECT_EQ(ToUnicode(U"XN--bcher-kva", &ok), U"b\u00FCcher");
  EXPECT_EQ(ToUnicode(U"xn--a-", &ok), U"a");
  ToUnicode(U"xn--a-!", &ok);
  EXPECT_FALSE(ok);
  // Not ASCII after the prefix: no punycode.
  ToUnicode(U"xn--\u00FCa-kva.example", &ok);
  EXPECT_FALSE(ok);
  const std::u32string longLabel(257, U'a');
  ToAscii(longLabel, &ok);
  EXPECT_FALSE(ok);
  std::vector<char32_t> out(300);
  std::size_t capacity = out.size();
  EXPECT_FALSE(HostToUnicodeForm(longLabel.data(), longLabel.size(), &capacity, out.data()));
  EXPECT_TRUE(HasAcePrefix(U"axn--b", 6));
  EXPECT_FALSE(HasAcePrefix(U"xn-", 3));
}

std::string Normalize(const std::string& url, std::uint32_t options, OutputForm form = OutputForm::Technical,
                      oxa::result_t* result = nullptr) {
  const std::u32string cps = U32(url);
  oxa::string8_t out;
  const oxa::result_t r = NormalizeUrl(cps.data(), cps.size(), options, form, nullptr, out);
  if (result) *result = r;
  return std::string(out.data(), out.size());
}

constexpr std::uint32_t kMode0 = 0x60773;
constexpr std::uint32_t kMode1 = 0xab73;

TEST(UrlNormalizeCoreTest, DocumentedExamples) {
  const struct {
    const char* url;
    std::uint32_t options;
    OutputForm form;
    const char* expected;
  } cases[] = {
      {"HTTP://WWW.Host.TEST/Path/../A%2fB%41?Q=1+2", kMode0, OutputForm::Technical, "http://www.host.test/a%2fba?q=1%202"},
      {"HTTP://WWW.Host.TEST/Path/../A%2fB%41?Q=1+2", kMode1, OutputForm::Plain, "http://www.host.test/a/ba?q=1 2"},
      {"http://host/", kMode0, OutputForm::Technical, "http://host"},
      {"http://host/?x", kMode0, OutputForm::Technical, "http://host/?x"},
      {"http://host/a/", kMode0 | KeepTrailingSlash, OutputForm::Technical, "http://host/a/"},
      {"http://0x7f.1/", kMode0, OutputForm::Technical, "http://127.0.0.1"},
      {"http://010.0.0.1/", kMode0, OutputForm::Technical, "http://8.0.0.1"},
      {"http://1.2.3.256/", kMode0, OutputForm::Technical, "http://1.2.3.256"},
      {"http://4294967295/", kMode0, OutputForm::Technical, "http://255.255.255.255"},
      {"http://123/", kMode0, OutputForm::Technical, "http://0.0.0.123"},
      {"http://host:*/x", kMode0, OutputForm::Technical, "http://host*/x"},
      {"http://a/b/../../../c", kMode0, OutputForm::Technical, "http://a/c"},
      {"http://a//b///c/./d/.", kMode0, OutputForm::Technical, "http://a/b/c/d"},
      {"http://h/%C3%A9", kMode0, OutputForm::Technical, "http://h/%C3%A9"},
      {"http://h/%C3%A9", kMode1, OutputForm::Plain, "http://h/\xC3\xA9"},
      {"http://h/%F0%9F%98%80", kMode0, OutputForm::Technical, "http://h/%f0%9f%98%80"},
      {"http://h/x%E9", kMode0, OutputForm::Technical, "http://h/x%e9"},
      {"HTTP://Usr:Pw@HOST:8080/a/./b/../c/?x=1#top", kMode0, OutputForm::Technical, "http://host:8080/a/c?x=1"},
      {"http://b\xC3\xBC" "cher.example/", kMode0, OutputForm::Technical, "http://xn--bcher-kva.example"},
      {"http://xn--bcher-kva.example/", kMode1, OutputForm::Plain, "http://b\xC3\xBC" "cher.example"},
      {"http://..a..b../", kMode0, OutputForm::Technical, "http://..a..b"},
      // "mailto:" keeps its query in its own letter case, spaces unescaped; "news:" its path.
      {"mailto:Xy@Z?S=1 2", kMode0, OutputForm::Technical, "mailto:Xy@Z?S=1 2"},
      {"news:Comp.Lang", kMode0, OutputForm::Technical, "news:Comp.Lang"},
      {"http://h/caf\xC3\xA9?\xE2\x82\xAC#x", kMode0 | KeepFragment, OutputForm::Technical,
       "http://h/caf%C3%A9?%E2%82%AC#x"},
      // Overlong forms stay encoded: they would bring back "/" or a zero.
      {"http://h/a%C0%AFb", kMode1, OutputForm::Plain, "http://h/a%c0%afb"},
  };
  for (const auto& c : cases) {
    oxa::result_t r = -1;
    EXPECT_EQ(Normalize(c.url, c.options, c.form, &r), c.expected) << c.url;
    EXPECT_EQ(r, oxa::sOk) << c.url;
  }
}

TEST(UrlNormalizeCoreTest, Failures) {
  oxa::result_t r = 0;
  Normalize("#top", kMode0, OutputForm::Technical, &r);
  EXPECT_EQ(r, oxa::eInvalidArgument);
  Normalize("a b", kMode0, OutputForm::Technical, &r);
  EXPECT_EQ(r, oxa::eUnexpected);
  Normalize("1ttp://x", kMode0, OutputForm::Technical, &r);
  EXPECT_EQ(r, oxa::eUnexpected);
  EXPECT_THROW(Normalize("1ttp://x", kMode0 | LenientScheme), oxa::ResultCodeException);
}

TEST(UrlNormalizeCoreTest, DecodersValidateTheWholeInput) {
  oxa::types::vector_t<char32_t> cps;
  for (const char* bad : {"\x80", "a\xC3", "\xF8\x80\x80\x80\x80", "\xE2\x82"})
    EXPECT_EQ(DecodeUtf8(bad, std::strlen(bad), cps), oxa::eInvalidArgument) << bad;
  EXPECT_EQ(DecodeUtf8("\xC0\xAF", 2, cps), oxa::sOk);  // overlong forms are taken as decoded
  ASSERT_EQ(cps.size(), 1u);
  EXPECT_EQ(cps[0], U'/');
  const char16_t highAlone[] = {u'a', 0xD800, u'b'};
  EXPECT_EQ(DecodeUtf16(highAlone, 3, cps), oxa::eInvalidArgument);
  const char16_t lowAlone[] = {0xDC00, 0xD83D, 0xDE00};
  ASSERT_EQ(DecodeUtf16(lowAlone, 3, cps), oxa::sOk);
  ASSERT_EQ(cps.size(), 2u);
  EXPECT_EQ(cps[0], 0xDC00u);
  EXPECT_EQ(cps[1], 0x1F600u);
}

TEST(CanonicalUrlTest, DocumentedExamples) {
  const struct {
    const char* url;
    const char* expected;
  } cases[] = {
      {"Host.Test", "http://host.test"},
      {"HTTP://WWW.Host.TEST:80/A/./b/../C%2Fd?B=2&A=%41+x#frag", "http://host.test:80/a/c%2fd?b=2&a=a%20x"},
      {"http://..a..b../", "http://a.b"},
      {"http://0x0A.1/x", "http://10.0.0.1/x"},
      {"http://3232235777/", "http://192.168.1.1"},
      {"http://[0:0::1]/", "http://[::1]"},
      {"http://host/a/b/../../../c/", "http://host/c"},
      {"http://host/?q", "http://host/?q"},
      {"http://host/", "http://host"},
      {"mailto:Xy@Z?S=1", "mailto:Xy@Z?S=1"},
      {"http://b\xC3\xBC" "cher.example/", "http://xn--bcher-kva.example"},
      {"http://h/a%00b", "http://h/a%00b"},
      {"http://h/a/./../b", "http://h/b"},
      {"http://h/a/b/%2e/./%2E%2e/c", "http://h/a/c"},
      {"http://h/a//../b", "http://h/a/b"},
      {"http://h/a/.?q", "http://h/a/?q"},
      {"http://%5B%3A%3A1%5D%00x/", "http://[::1]%00x"},
      {"0002000000%00", "http://0002000000%00"},
  };
  for (const auto& c : cases) {
    oxa::string8_t out;
    EXPECT_EQ(CanonicalizeUrl(c.url, std::strlen(c.url), out), oxa::sOk) << c.url;
    EXPECT_EQ(std::string(out.data(), out.size()), c.expected) << c.url;
  }
}

TEST(CanonicalUrlTest, FailuresLeaveTheOutputAlone) {
  const struct {
    const char* url;
    oxa::result_t code;
  } cases[] = {
      {"", oxa::eUnexpected},
      {"a b", oxa::eUnexpected},
      {"http://a%FFb/", oxa::eInvalidArgument},
      // Punycode longer than the room that the size estimate gives.
      {"http://\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF/", oxa::eFail},
  };
  for (const auto& c : cases) {
    oxa::string8_t out("kept");
    EXPECT_EQ(CanonicalizeUrl(c.url, std::strlen(c.url), out), c.code) << c.url;
    if (c.code < 0) {
      EXPECT_EQ(std::string(out.data(), out.size()), "kept");
    }
  }
  // A label too long for the ASCII form.
  const std::string longHost = "http://" + std::string(300, 'a') + "\xC3\xBC/";
  oxa::string8_t out;
  EXPECT_EQ(CanonicalizeUrl(longHost.data(), longHost.size(), out), oxa::eFail);
}

TEST(VectorCacheTest, HandsOutEightVectorsInStackOrder) {
  VectorCache<int> cache;
  std::vector<std::unique_ptr<VectorCache<int>::Lease>> leases;
  for (int i = 0; i < 8; ++i) {
    leases.push_back(std::make_unique<VectorCache<int>::Lease>(cache));
    (*leases.back())->push_back(i);
  }
  try {
    VectorCache<int>::Lease ninth(cache);
    FAIL() << "a ninth vector was handed out";
  } catch (const oxa::CheckFailedException& e) {
    EXPECT_STREQ(e.File(), "url_normalizer/vector_cache");
    EXPECT_EQ(e.Line(), 41);
  }
  EXPECT_EQ(cache.InUse(), 8u);
  // A vector given back comes out again empty, with the room it had.
  const auto capacity = (*leases.back())->capacity();
  leases.pop_back();
  VectorCache<int>::Lease again(cache);
  EXPECT_TRUE(again->empty());
  EXPECT_EQ(again->capacity(), capacity);
  EXPECT_EQ(NextPowerOfTwo(5), 8u);
  EXPECT_EQ(NextPowerOfTwo(64), 64u);
}

}  // namespace
}  // namespace network_services::url_normalizer
