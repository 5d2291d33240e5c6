// The DNS cache behind cached resolvers over plain resolvers whose answers the test gives,
// on a wall clock that the test moves.

#include <gtest/gtest.h>

#include "network_services/dns_test_doubles.h"
#include "network_services/source/dns_resolver/plain_resolvers.h"
#include "support/manual_clock.h"

namespace dns_resolver::test {
namespace {

constexpr std::int64_t kSecond = 10000000;  // 100 ns units

class DnsCache : public ::testing::Test {
 protected:
  void SetUp() override {
    cache = MakeCache(&locator);
    ASSERT_TRUE(cache);
    forward = Cached(fake);
    ASSERT_TRUE(forward);
  }

  oxa::objptr_t<IForwardResolver> Cached(FakeForwardResolver& resolver) {
    oxa::objptr_t<IForwardResolver> out;
    EXPECT_EQ(cache->CreateCachedForwardResolver(&resolver, out.receive_typed()), oxa::sOk);
    return out;
  }

  oxa::result_t Resolve(const char16_t* host, std::uint32_t maxResults, address_list_t& list) {
    DnsRequestOptions options;
    options.maxResults = maxResults;
    return forward->Resolve(oxa::string16_t(host), &options, list);
  }

  void SetCacheSettings(std::int64_t positive, std::int64_t negative, std::uint32_t maxForward,
                        std::uint32_t maxReverse) {
    DnsResolverCacheSettings settings{positive, negative, maxForward, maxReverse};
    ASSERT_EQ(cache->SetSettings(&settings), oxa::sOk);
  }

  oxa::test::ManualClock clock;
  oxa::datetime::ScopedClockProvider useClock{clock};
  oxa::test::ServiceLocator locator;
  oxa::objptr_t<CacheObject> cache;
  FakeForwardResolver fake;
  oxa::objptr_t<IForwardResolver> forward;
};

TEST_F(DnsCache, AnswersFromTheCacheUntilThePositiveLifeEnds) {
  fake.answer = Addresses({"10.0.0.1", "10.0.0.2"});
  address_list_t first;
  ASSERT_EQ(Resolve(u"example.org", 0, first), oxa::sOk);
  EXPECT_EQ(Texts(first), (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));

  // A cache answer replaces what the caller's list held.
  address_list_t second;
  second.push_back(oxa::string8_t("old"));
  ASSERT_EQ(Resolve(u"example.org", 0, second), oxa::sOk);
  EXPECT_EQ(Texts(second), (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
  EXPECT_EQ(fake.calls.load(), 1);
  EXPECT_TRUE(locator.tracer.Has(oxa::ITracer::kInfo, "dnscache\tforward resolution of example.org"));
  EXPECT_TRUE(locator.tracer.Has(oxa::ITracer::kInfo, "dnscache\tfound in cache"));

  clock.Advance(86400 - 1);
  address_list_t third;
  ASSERT_EQ(Resolve(u"example.org", 0, third), oxa::sOk);
  EXPECT_EQ(fake.calls.load(), 1);
  clock.Advance(2);
  ASSERT_EQ(Resolve(u"example.org", 0, third), oxa::sOk);
  EXPECT_EQ(fake.calls.load(), 2);
}

TEST_F(DnsCache, FailureIsAnsweredNotFoundForTheNegativeLife) {
  fake.answer = [](const oxa::string16_t&, address_list_t&) { return oxa::eAccessDenied; };
  address_list_t list;
  EXPECT_EQ(Resolve(u"nowhere.example", 0, list), oxa::eAccessDenied);
  EXPECT_EQ(Resolve(u"nowhere.example", 0, list), oxa::eNotFound);
  EXPECT_EQ(fake.calls.load(), 1);
  EXPECT_TRUE(locator.tracer.Has(oxa::ITracer::kInfo, "dnscache\tfound in cache - wasn`t resolved"));
  clock.Advance(3600 + 1);
  fake.answer = Addresses({"10.1.1.1"});
  EXPECT_EQ(Resolve(u"nowhere.example", 0, list), oxa::sOk);
  EXPECT_EQ(fake.calls.load(), 2);
}

TEST_F(DnsCache, EntryCutAtItsMaxResultsServesOnlyRequestsThatWantNoMore) {
  struct Case {
    const char* name;
    std::uint32_t fillMax;
    std::vector<std::string> answer;
    std::uint32_t askMax;
    bool fromCache;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"cut at one, then all wanted", 1, {"10.0.0.1"}, 0, false, {"10.0.0.9"}},
      {"cut at one, then one wanted", 1, {"10.0.0.1"}, 1, true, {"10.0.0.1"}},
      {"cut at two, then one wanted", 2, {"10.0.0.1", "10.0.0.2"}, 1, true, {"10.0.0.1", "10.0.0.2"}},
      {"cut at two, then three wanted", 2, {"10.0.0.1", "10.0.0.2"}, 3, false, {"10.0.0.9"}},
      {"fewer than its limit", 2, {"10.0.0.1"}, 0, true, {"10.0.0.1"}},
      {"filled without limit", 0, {"10.0.0.1", "10.0.0.2"}, 1, true, {"10.0.0.1", "10.0.0.2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(cache->Clear(), oxa::sOk);
    fake.calls = 0;
    fake.answer = Addresses(c.answer);
    address_list_t list;
    ASSERT_EQ(Resolve(u"host.example", c.fillMax, list), oxa::sOk);
    fake.answer = Addresses({"10.0.0.9"});
    address_list_t again;
    ASSERT_EQ(Resolve(u"host.example", c.askMax, again), oxa::sOk);
    EXPECT_EQ(fake.calls.load(), c.fromCache ? 1 : 2);
    EXPECT_EQ(Texts(again), c.expected);
  }
}

TEST_F(DnsCache, WhatTheCallerHeldBeforeIsNotCachedAsTheAnswer) {
  fake.answer = Addresses({"10.0.0.1"});
  address_list_t list;
  list.push_back(oxa::string8_t("caller's own"));
  ASSERT_EQ(Resolve(u"example.org", 0, list), oxa::sOk);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"caller's own", "10.0.0.1"}));
  address_list_t again;
  ASSERT_EQ(Resolve(u"example.org", 0, again), oxa::sOk);
  EXPECT_EQ(Texts(again), (std::vector<std::string>{"10.0.0.1"}));
}

TEST_F(DnsCache, LimitEvictsTheEntryThatExpiresFirst) {
  SetCacheSettings(0, 0, 2, 0);
  fake.answer = Addresses({"10.0.0.1"});
  address_list_t list;
  ASSERT_EQ(Resolve(u"a.example", 0, list), oxa::sOk);
  clock.Advance(1);
  ASSERT_EQ(Resolve(u"b.example", 0, list), oxa::sOk);
  clock.Advance(1);
  ASSERT_EQ(Resolve(u"c.example", 0, list), oxa::sOk);
  EXPECT_EQ(fake.calls.load(), 3);
  ASSERT_EQ(Resolve(u"b.example", 0, list), oxa::sOk);
  ASSERT_EQ(Resolve(u"c.example", 0, list), oxa::sOk);
  EXPECT_EQ(fake.calls.load(), 3);
  ASSERT_EQ(Resolve(u"a.example", 0, list), oxa::sOk);  // evicted: asked again
  EXPECT_EQ(fake.calls.load(), 4);

  // Lowering the limit on a full table leaves the entry that expires last.
  SetCacheSettings(0, 0, 3, 0);
  ASSERT_EQ(Resolve(u"d.example", 0, list), oxa::sOk);
  EXPECT_EQ(fake.calls.load(), 5);
  SetCacheSettings(0, 0, 1, 0);
  ASSERT_EQ(Resolve(u"d.example", 0, list), oxa::sOk);
  EXPECT_EQ(fake.calls.load(), 5);
  ASSERT_EQ(Resolve(u"a.example", 0, list), oxa::sOk);
  EXPECT_EQ(fake.calls.load(), 6);
}

TEST_F(DnsCache, KeysAreExactTextAndReverseKeyFlag) {
  fake.answer = Addresses({"10.0.0.1"});
  address_list_t list;
  ASSERT_EQ(Resolve(u"Example.org", 0, list), oxa::sOk);
  ASSERT_EQ(Resolve(u"example.org", 0, list), oxa::sOk);
  EXPECT_EQ(fake.calls.load(), 2);

  FakeReverseLookuper reverseFake;
  reverseFake.answer = [](const oxa::string8_t&, host_name_list_t& names) {
    names.push_back(oxa::string16_t(u"host.example"));
    return oxa::sOk;
  };
  oxa::objptr_t<IReverseLookuper> reverse;
  ASSERT_EQ(cache->CreateCachedReverseLookuper(&reverseFake, reverse.receive_typed()), oxa::sOk);
  DnsRequestOptions plain;
  DnsRequestOptions flagged;
  flagged.keyFlag = true;
  host_name_list_t names;
  for (const DnsRequestOptions* options : {&plain, &flagged, &plain, &flagged})
    ASSERT_EQ(reverse->Lookup(oxa::string8_t("10.0.0.1"), options, names), oxa::sOk);
  EXPECT_EQ(reverseFake.calls.load(), 2);
  EXPECT_EQ(Texts(names), (std::vector<std::u16string>{u"host.example"}));
  reverse.reset();
  EXPECT_EQ(reverseFake.refs.load(), 0);
}

TEST_F(DnsCache, SettingsAfterCreationAndNullRecords) {
  DnsResolverCacheSettings settings{1, 2, 3, 4};
  ASSERT_EQ(cache->GetSettings(&settings), oxa::sOk);
  EXPECT_EQ(settings.positiveTtl, 864000000000);
  EXPECT_EQ(settings.negativeTtl, 36000000000);
  EXPECT_EQ(settings.maxForwardEntries, 0u);
  EXPECT_EQ(settings.maxReverseEntries, 0u);
  EXPECT_EQ(cache->GetSettings(nullptr), oxa::eInvalidArgument);
  EXPECT_EQ(cache->SetSettings(nullptr), oxa::eInvalidArgument);
  EXPECT_EQ(cache->Construct(nullptr), oxa::eInvalidArgument);

  // Shorter lives take effect for the next answers.
  SetCacheSettings(10 * kSecond, 5 * kSecond, 0, 0);
  fake.answer = Addresses({"10.0.0.1"});
  address_list_t list;
  ASSERT_EQ(Resolve(u"short.example", 0, list), oxa::sOk);
  clock.Advance(11);
  ASSERT_EQ(Resolve(u"short.example", 0, list), oxa::sOk);
  EXPECT_EQ(fake.calls.load(), 2);
}

TEST_F(DnsCache, ClearDropsEveryAnswerAndAReportForAGonePlaceholderIsDropped) {
  fake.answer = Addresses({"10.0.0.1"});
  address_list_t list;
  ASSERT_EQ(Resolve(u"example.org", 0, list), oxa::sOk);
  ASSERT_EQ(cache->Clear(), oxa::sOk);
  ASSERT_EQ(Resolve(u"example.org", 0, list), oxa::sOk);
  EXPECT_EQ(fake.calls.load(), 2);

  // The cache's own notification interface: a question, Clear, then its report.
  DnsCacheRequest request;
  address_list_t answer;
  answer.push_back(oxa::string8_t("10.9.9.9"));
  ASSERT_EQ(cache->ForwardResolution(oxa::string16_t(u"late.example"), &request, list), oxa::eNotMatched);
  ASSERT_EQ(cache->Clear(), oxa::sOk);
  ASSERT_EQ(cache->SucceededForwardResolution(oxa::string16_t(u"late.example"), &request, answer), oxa::sOk);
  EXPECT_EQ(cache->ForwardResolution(oxa::string16_t(u"late.example"), &request, list), oxa::eNotMatched);
}

TEST_F(DnsCache, CachedResolverSettingsReachTheWrappedResolver) {
  fake.waitTimeout = 1234;
  oxa::objptr_t<IForwardResolver> other = Cached(fake);
  oxa::objptr_t<IDnsResolverSettings> settings;
  ASSERT_EQ(other->QueryInterface(oxa::iid_of<IDnsResolverSettings>, settings.receive()), oxa::sOk);
  DnsResolverSettings values{99};
  ASSERT_EQ(settings->SetSettings(&values), oxa::sOk);
  EXPECT_EQ(fake.waitTimeout.load(), 99u);
  fake.waitTimeout = 7;
  ASSERT_EQ(settings->GetSettings(&values), oxa::sOk);
  EXPECT_EQ(values.waitTimeout, 7u);
  EXPECT_EQ(settings->SetSettings(nullptr), oxa::eInvalidArgument);
  EXPECT_EQ(settings->GetSettings(nullptr), oxa::eInvalidArgument);
  oxa::objptr_t<oxa::IObject> none;
  EXPECT_EQ(other->QueryInterface(oxa::iid_of<internal::IDnsResolverCacheClient>, none.receive()),
            oxa::eNoInterface);

  // A resolver without settings cannot be wrapped.
  FakeForwardResolver bare;
  bare.answerSettings = false;
  oxa::objptr_t<IForwardResolver> refused;
  EXPECT_EQ(cache->CreateCachedForwardResolver(&bare, refused.receive_typed()), oxa::eNoInterface);
  EXPECT_EQ(cache->CreateCachedForwardResolver(nullptr, refused.receive_typed()), oxa::eInvalidArgument);
  EXPECT_EQ(bare.refs.load(), 0);
}

TEST_F(DnsCache, CachedResolverAttachesToThePlainResolverAndDetachesWhenItGoes) {
  oxa::objptr_t<oxa::Object<ForwardResolver, oxa::LocatorObjectFactory>> plain;
  ASSERT_EQ(oxa::CreateObject(&locator, plain), oxa::sOk);
  oxa::objptr_t<internal::IDnsResolverCacheClient> client;
  ASSERT_EQ(plain->QueryInterface(oxa::iid_of<internal::IDnsResolverCacheClient>, client.receive()), oxa::sOk);
  auto* cacheIface = static_cast<internal::IDnsResolverCacheClientIface*>(cache.get());

  oxa::objptr_t<IForwardResolver> wrapped;
  ASSERT_EQ(cache->CreateCachedForwardResolver(plain.get(), wrapped.receive_typed()), oxa::sOk);
  // Listed once by the cached resolver; attached once more here, so twice in all.
  ASSERT_EQ(client->AttachCache(cacheIface), oxa::sOk);
  EXPECT_EQ(client->DetachCache(cacheIface), oxa::sOk);
  wrapped.reset();  // detaches the last one
  EXPECT_EQ(client->DetachCache(cacheIface), oxa::sFalse);
}

}  // namespace
}  // namespace dns_resolver::test
