// One URL normalizer object called from several threads at once: every call gets the same
// result as alone (the object keeps no state but its count, the tables are read-only).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network_services/iurl_normalizer.h"
#include "network_services/source/url_normalizer/normalizer.h"
#include "oxa/rtl/object_client.h"
#include "support/run_on_threads.h"
#include "support/service_locator.h"

namespace network_services::url_normalizer {
namespace {

TEST(UrlNormalizerThreads, ConcurrentCallsGiveTheResultsOfSingleCalls) {
  oxa::test::ServiceLocator locator;
  oxa::objptr_t<IUrlNormalizer2> normalizer;
  {
    oxa::objptr_t<oxa::IObjectFactory> factory;
    ASSERT_EQ(GetUrlNormalizerFactory(&locator, kUrlNormalizerClassId, factory.receive_typed()), oxa::sOk);
    ASSERT_EQ(factory->CreateInstance(&locator, oxa::iid_of<IUrlNormalizer2>, normalizer.receive()), oxa::sOk);
  }
  const std::vector<std::string> urls = {
      "HTTP://Usr:Pw@HOST:8080/a/./b/../c/?x=1#top", "http://b\xC3\xBC" "cher.example/%C3%A9?q=1+2",
      "http://xn--bcher-kva.example/", "http://0x7f.1/", "mailto:Xy@Z?S=1", "a b", "#top"};
  struct Expected {
    oxa::result_t code;
    std::string text;
  };
  const auto normalize = [&](const std::string& url, std::uint32_t mode) {
    oxa::string8_t out;
    const oxa::result_t r = normalizer->Normalize(url.data(), url.size(), &mode, 0x7f, out);
    return Expected{r, std::string(out.data(), out.size())};
  };
  std::vector<Expected> expected;
  for (const std::string& url : urls)
    for (std::uint32_t mode = 0; mode < 3; ++mode) expected.push_back(normalize(url, mode));

  std::vector<int> mismatches(8, 0);
  oxa::test::RunOnThreads(8, [&](int t) {
    for (int round = 0; round < 50; ++round) {
      // Each thread also takes and drops its own references.
      oxa::objptr_t<IUrlTransformer> transformer;
      if (normalizer->QueryInterface(oxa::iid_of<IUrlTransformer>, transformer.receive()) != oxa::sOk) ++mismatches[t];
      std::size_t index = 0;
      for (const std::string& url : urls)
        for (std::uint32_t mode = 0; mode < 3; ++mode) {
          const Expected got = normalize(url, mode);
          const Expected& want = expected[index++];
          if (got.code != want.code || got.text != want.text) ++mismatches[t];
        }
    }
  });
  for (int t = 0; t < 8; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
  normalizer.reset();
  EXPECT_EQ(locator.allocator.live.load(), 0);
}

}  // namespace
}  // namespace network_services::url_normalizer
