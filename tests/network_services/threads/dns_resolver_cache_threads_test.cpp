// Concurrent questions for one name through the DNS cache: one thread asks its resolver,
// the others wait for its answer (or give up at their wait limit).

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "network_services/dns_test_doubles.h"
#include "support/gate.h"

namespace dns_resolver::test {
namespace {

class DnsCacheThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    cache = MakeCache(&locator);
    ASSERT_TRUE(cache);
  }

  oxa::objptr_t<IForwardResolver> Cached() {
    oxa::objptr_t<IForwardResolver> out;
    EXPECT_EQ(cache->CreateCachedForwardResolver(&fake, out.receive_typed()), oxa::sOk);
    return out;
  }

  // Makes the resolver's answer wait at the gate, and tells when it has been entered.
  void BlockAnswer(oxa::result_t result) {
    fake.answer = [this, result](const oxa::string16_t&, address_list_t& list) {
      entered.Open();
      release.Pass();
      list.push_back(oxa::string8_t("10.0.0.1"));
      return result;
    };
  }

  // Waits until every waiting question has looked into the cache and found the question
  // in progress (the cache traces that before it waits).
  void WaitForWaiters(int count) {
    while (locator.tracer.Count("query is in progress - waiting") < count) std::this_thread::yield();
  }

  oxa::test::ServiceLocator locator;
  oxa::objptr_t<CacheObject> cache;
  FakeForwardResolver fake;
  oxa::test::Gate entered;
  oxa::test::Gate release;
};

TEST_F(DnsCacheThreads, ConcurrentQuestionsForOneNameWaitForOneAnswer) {
  BlockAnswer(oxa::sOk);
  constexpr int kWaiters = 4;
  oxa::objptr_t<IForwardResolver> first = Cached();
  std::vector<oxa::objptr_t<IForwardResolver>> others;
  for (int i = 0; i < kWaiters; ++i) others.push_back(Cached());

  oxa::result_t firstResult = oxa::eUnexpected;
  std::thread asker([&] {
    address_list_t list;
    firstResult = first->Resolve(oxa::string16_t(u"shared.example"), nullptr, list);
  });
  entered.Pass();

  std::vector<oxa::result_t> results(kWaiters, oxa::eUnexpected);
  std::vector<address_list_t> lists(kWaiters);
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i)
    waiters.emplace_back([&, i] { results[i] = others[i]->Resolve(oxa::string16_t(u"shared.example"), nullptr, lists[i]); });
  WaitForWaiters(kWaiters);
  release.Open();
  asker.join();
  for (auto& t : waiters) t.join();

  EXPECT_EQ(firstResult, oxa::sOk);
  EXPECT_EQ(fake.calls.load(), 1);
  for (int i = 0; i < kWaiters; ++i) {
    EXPECT_EQ(results[i], oxa::sOk);
    EXPECT_EQ(Texts(lists[i]), (std::vector<std::string>{"10.0.0.1"}));
  }
}

TEST_F(DnsCacheThreads, WaiterOfAFailedQuestionGetsNotFoundWithoutAsking) {
  BlockAnswer(oxa::eAccessDenied);
  oxa::objptr_t<IForwardResolver> first = Cached();
  oxa::objptr_t<IForwardResolver> second = Cached();
  oxa::result_t firstResult = oxa::eUnexpected;
  std::thread asker([&] {
    address_list_t list;
    firstResult = first->Resolve(oxa::string16_t(u"down.example"), nullptr, list);
  });
  entered.Pass();
  oxa::result_t secondResult = oxa::eUnexpected;
  std::thread waiter([&] {
    address_list_t list;
    secondResult = second->Resolve(oxa::string16_t(u"down.example"), nullptr, list);
  });
  WaitForWaiters(1);
  release.Open();
  asker.join();
  waiter.join();
  EXPECT_EQ(firstResult, oxa::eAccessDenied);
  EXPECT_EQ(secondResult, oxa::eNotFound);
  EXPECT_EQ(fake.calls.load(), 1);
}

TEST_F(DnsCacheThreads, WaiterGivesUpAtItsWaitLimit) {
  BlockAnswer(oxa::sOk);
  oxa::objptr_t<IForwardResolver> first = Cached();
  fake.waitTimeout = 50 * 10000;  // 50 ms, copied by the next cached resolver
  oxa::objptr_t<IForwardResolver> impatient = Cached();
  std::thread asker([&] {
    address_list_t list;
    first->Resolve(oxa::string16_t(u"slow.example"), nullptr, list);
  });
  entered.Pass();
  address_list_t list;
  EXPECT_EQ(impatient->Resolve(oxa::string16_t(u"slow.example"), nullptr, list), oxa::eNotFound);
  EXPECT_TRUE(list.empty());
  release.Open();
  asker.join();
  EXPECT_EQ(fake.calls.load(), 1);
}

TEST_F(DnsCacheThreads, SettingsLimitsAndClearWhileQuestionsRun) {
  fake.answer = Addresses({"10.0.0.1"});
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  std::vector<oxa::objptr_t<IForwardResolver>> resolvers;
  for (int i = 0; i < kThreads; ++i) resolvers.push_back(Cached());
  std::vector<int> failures(kThreads, 0);  // answers that are neither the address nor 0x8000004c
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < kRounds; ++round) {
        const char16_t name[] = {u'h', static_cast<char16_t>(u'a' + round % 7), u'.', u'x', 0};
        address_list_t list;
        const oxa::result_t r = resolvers[i]->Resolve(oxa::string16_t(name), nullptr, list);
        const bool answered = r == oxa::sOk && Texts(list) == std::vector<std::string>{"10.0.0.1"};
        if (!answered && !(r == oxa::eNotFound && list.empty())) ++failures[i];
      }
    });
  }
  for (int round = 0; round < kRounds; ++round) {
    DnsResolverCacheSettings settings{0, 0, static_cast<std::uint32_t>(round % 4), 0};
    ASSERT_EQ(cache->SetSettings(&settings), oxa::sOk);
    if (round % 50 == 0) ASSERT_EQ(cache->Clear(), oxa::sOk);
  }
  for (auto& t : threads) t.join();
  // A question in progress that is evicted or cleared leaves its waiters without an
  // answer (0x8000004c); every other question gets the one address.
  for (int f : failures) EXPECT_EQ(f, 0);
  DnsResolverCacheSettings settings;
  ASSERT_EQ(cache->GetSettings(&settings), oxa::sOk);
  EXPECT_EQ(settings.maxForwardEntries, static_cast<std::uint32_t>((kRounds - 1) % 4));
}

}  // namespace
}  // namespace dns_resolver::test
