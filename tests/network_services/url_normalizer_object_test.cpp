// The URL normalizer object through its class factory: its three facets, the option
// presets of each operation, the failure codes that leave the interfaces and their traces.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "network_services/iurl_normalizer.h"
#include "network_services/source/url_normalizer/normalizer.h"
#include "oxa/rtl/module_counter.h"
#include "oxa/rtl/object_client.h"
#include "support/service_locator.h"

namespace network_services::url_normalizer {
namespace {

class UrlNormalizerObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oxa::objptr_t<oxa::IObjectFactory> factory;
    ASSERT_EQ(GetUrlNormalizerFactory(&locator, kUrlNormalizerClassId, factory.receive_typed()), oxa::sOk);
    ASSERT_EQ(factory->CreateInstance(&locator, oxa::iid_of<IUrlNormalizer>, normalizer.receive()),
              oxa::sOk);
    ASSERT_EQ(normalizer->QueryInterface(oxa::iid_of<IUrlNormalizer2>, normalizer2.receive()),
              oxa::sOk);
    ASSERT_EQ(normalizer->QueryInterface(oxa::iid_of<IUrlTransformer>, transformer.receive()),
              oxa::sOk);
  }

  std::string Normalize(const std::string& url, std::uint32_t mode, oxa::result_t* result = nullptr) {
    oxa::string8_t out;
    const oxa::result_t r = normalizer->Normalize(url.data(), url.size(), &mode, out);
    if (result) *result = r;
    return std::string(out.data(), out.size());
  }
  std::string Normalize2(const std::string& url, std::uint32_t mode, std::uint32_t flags) {
    oxa::string8_t out;
    EXPECT_EQ(normalizer2->Normalize(url.data(), url.size(), &mode, flags, out), oxa::sOk) << url;
    return std::string(out.data(), out.size());
  }

  oxa::test::ServiceLocator locator;
  oxa::objptr_t<IUrlNormalizer> normalizer;
  oxa::objptr_t<IUrlNormalizer2> normalizer2;
  oxa::objptr_t<IUrlTransformer> transformer;
};

TEST_F(UrlNormalizerObjectTest, ModesOfTheDefaultOptions) {
  EXPECT_EQ(Normalize("HTTP://Usr:Pw@HOST:8080/a/./b/../c/?x=1#top", Technical), "http://host:8080/a/c?x=1");
  EXPECT_EQ(Normalize("http://xn--bcher-kva.example/a%20b", UserFriendly), "http://b\xC3\xBC" "cher.example/a b");
  EXPECT_EQ(Normalize("HTTP://WWW.Host.TEST:80/A/./b/../C%2Fd?B=2&A=%41+x#frag", Canonical),
            "http://host.test:80/a/c%2fd?b=2&a=a%20x");
  const std::string zeroEnded = "http://host/";
  std::uint32_t mode = Technical;
  oxa::string8_t out;
  EXPECT_EQ(normalizer->Normalize(zeroEnded.c_str(), kTextUntilZero, &mode, out), oxa::sOk);
  EXPECT_EQ(std::string(out.data(), out.size()), "http://host");
}

TEST_F(UrlNormalizerObjectTest, PublicOptionsChooseTheComponents) {
  EXPECT_EQ(Normalize2("HTTP://Usr:Pw@Host.Test:81/A/B/?q#f", Technical, 0x47), "HTTP://Usr:@Host.Test:81");
  EXPECT_EQ(Normalize2("HTTP://Usr:Pw@Host.Test:81/A/B/?q#f", Technical, 0x6f), "HTTP://Usr:@Host.Test:81/A/B/");
  EXPECT_EQ(Normalize2("HTTP://Usr:Pw@Host.Test:81/A/B/?q#f", Technical, 0), "host.test");
  // The second form reads the scheme leniently.
  oxa::string8_t out;
  std::uint32_t mode = Technical;
  EXPECT_EQ(normalizer->Normalize("1ttp://x", 8, &mode, out), oxa::eUnexpected);
  EXPECT_EQ(normalizer->Normalize("1ttp://x", 8, 0, &mode, out), oxa::eFail);
}

TEST_F(UrlNormalizerObjectTest, FailureCodesAndTraces) {
  const struct {
    const char* url;
    std::size_t length;
    std::uint32_t mode;
    oxa::result_t code;
    const char* trace;
  } cases[] = {
      {"http://x", 0, 3, oxa::eUnknownException, "Normalize: "},
      {"http://x", 8, 3, oxa::eUnknownException, "Normalize: "},
      {"a b", 3, Technical, oxa::eUnexpected, "Normalize: urlStorage.Parse failed"},
      {"#top", 4, Technical, oxa::eInvalidArgument, "Normalize: urlStorage.IsUrlValid returned false"},
      {"http://\xC3", 8, Technical, oxa::eInvalidArgument, "Normalize: "},
      {"a b", 3, Canonical, oxa::eUnexpected, nullptr},
      {"http://a%FF/", 12, Canonical, oxa::eInvalidArgument, nullptr},
  };
  for (const auto& c : cases) {
    locator.tracer.Clear();
    oxa::string8_t out;
    EXPECT_EQ(normalizer->Normalize(c.url, c.length, &c.mode, out), c.code) << c.url;
    if (c.trace) {
      EXPECT_EQ(locator.tracer.Count(c.trace), 1) << c.url;
    }
  }
  oxa::string8_t out;
  EXPECT_EQ(normalizer->Normalize("http://x", 8, nullptr, out), oxa::eUnknownException);
}

TEST_F(UrlNormalizerObjectTest, Transforms) {
  const std::string url = "HTTP://xn--bcher-kva.Example/A/../B/?Q=a+b";
  const IUrlTransformer::Utf8Range range8(url.data(), url.data() + url.size());
  const std::u16string url16(url.begin(), url.end());
  const IUrlTransformer::Utf16Range range16(url16.data(), url16.data() + url16.size());

  oxa::string8_t technical;
  EXPECT_EQ(transformer->TransformToTechnical8(0, 0, 1, &range8, technical), oxa::sOk);
  EXPECT_EQ(std::string(technical.data(), technical.size()), "http://xn--bcher-kva.example/b?q=a%20b");
  EXPECT_EQ(transformer->TransformToTechnical16(0, 0, 0, &range16, technical), oxa::sOk);
  EXPECT_EQ(std::string(technical.data(), technical.size()), "HTTP://xn--bcher-kva.Example/A/../B/?Q=a%20b");

  oxa::string16_t friendly;
  EXPECT_EQ(transformer->TransformToUserFriendly8(0, 0, 1, &range8, friendly), oxa::sOk);
  EXPECT_EQ(std::u16string(friendly.data(), friendly.size()), u"http://b\u00FCcher.example/b?q=a b");
  EXPECT_EQ(transformer->TransformToUserFriendly16(0, 0, 1, &range16, friendly), oxa::sOk);
  EXPECT_EQ(std::u16string(friendly.data(), friendly.size()), u"http://b\u00FCcher.example/b?q=a b");

  // A non-zero selector is refused before anything else, even an empty input.
  const IUrlTransformer::Utf8Range empty8(url.data(), url.data());
  EXPECT_EQ(transformer->TransformToTechnical8(1, 0, 1, &empty8, technical), oxa::eNotSupported);
  EXPECT_EQ(transformer->TransformToTechnical8(0, 0, 1, &empty8, technical), oxa::eUnknownException);
  EXPECT_EQ(transformer->TransformToTechnical8(0, 0, 1, nullptr, technical), oxa::eUnknownException);

  const char16_t highAlone[] = {u'h', 0xD800, u'x'};
  const IUrlTransformer::Utf16Range bad(highAlone, highAlone + 3);
  EXPECT_EQ(transformer->TransformToUserFriendly16(0, 0, 1, &bad, friendly), oxa::eInvalidArgument);
  EXPECT_EQ(locator.tracer.Count("TransformToUserFriendly16: "), 1);
}

TEST_F(UrlNormalizerObjectTest, FacetsAndFactory) {
  oxa::objptr_t<IUrlNormalizer> fromTransformer;
  EXPECT_EQ(transformer->QueryInterface(oxa::iid_of<IUrlNormalizer>, fromTransformer.receive()),
            oxa::sOk);
  EXPECT_EQ(fromTransformer.get(), normalizer.get());
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(normalizer->QueryInterface(0x12345678u, &none), oxa::eNoInterface);
  EXPECT_EQ(none, nullptr);

  oxa::IObjectFactory* factory = reinterpret_cast<oxa::IObjectFactory*>(1);
  EXPECT_EQ(GetUrlNormalizerFactory(&locator, 0x2bceb3aau, &factory), oxa::eNotImplemented);
  EXPECT_EQ(factory, nullptr);

  // The object's memory comes from the locator's allocator and goes back to it.
  const int live = locator.allocator.live.load();
  normalizer.reset();
  normalizer2.reset();
  transformer.reset();
  fromTransformer.reset();
  EXPECT_EQ(locator.allocator.live.load(), live - 1);
}

}  // namespace
}  // namespace network_services::url_normalizer
