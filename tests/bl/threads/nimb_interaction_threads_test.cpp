// The cloud-account facade and its account status keeper used from several threads at once:
// the account id cache read, refreshed by the agent's owner-id event and emptied by
// unregistrations, and the keeper's due time set by not-activated reports while the timer
// fires.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../nimb_interaction_test_support.h"

namespace {

using namespace vlt::bl;
using test::NimbInteractionTest;
using test::Utf16;
using test::Utf8;

constexpr int kRounds = 300;

TEST_F(NimbInteractionTest, TheAccountIdCacheHoldsUnderConcurrentUse) {
    Start();
    client.ownerId = "agent@example.com";
    const std::vector<oxa::string16_t> announced = {Utf16("first@example.com"), Utf16("second@example.com")};

    std::vector<std::string> seen[2];
    std::vector<std::thread> threads;
    for (int reader = 0; reader < 2; ++reader) {
        threads.emplace_back([&, reader] {
            for (int i = 0; i < kRounds; ++i) {
                oxa::string16_t id;
                ASSERT_EQ(facade->GetAccountId(id), oxa::sOk);
                seen[reader].push_back(Utf8(id));
            }
        });
    }
    threads.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i) {
            ownerIdSubscription.Fire(&nimb::facade::INimbOwnerIdChangedEvent::OnNimbOwnerIdChanged,
                                     announced[i % 2]);
        }
    });
    threads.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i) ASSERT_EQ(facade->Unregister(), oxa::sOk);
    });
    for (auto& thread : threads) thread.join();

    const std::set<std::string> known = {"agent@example.com", "first@example.com", "second@example.com"};
    for (const auto& ids : seen) {
        for (const auto& id : ids) EXPECT_TRUE(known.count(id)) << id;
    }

    // Once the threads are done the last event's id is answered without asking.
    ownerIdSubscription.Fire(&nimb::facade::INimbOwnerIdChangedEvent::OnNimbOwnerIdChanged, announced[1]);
    client.Take();
    oxa::string16_t id;
    EXPECT_EQ(facade->GetAccountId(id), oxa::sOk);
    EXPECT_EQ(Utf8(id), "second@example.com");
    EXPECT_TRUE(client.Take().empty());
}

TEST_F(NimbInteractionTest, TheStoredDueTimeAndTheArmedTimerAgreeAfterRacingReports) {
    Start();
    std::thread reports([&] {
        const oxa::datetime_t expiration = 0;
        for (int i = 0; i < kRounds; ++i) {
            accountSubscription.Fire(&nimb::facade::INimbAccountStatusEvent::OnAccountStatusChanged, false,
                                     expiration);
        }
    });
    std::thread timer([&] {
        // Each firing finds the due time passed and plans the next one.
        for (int i = 0; i < kRounds; ++i) FireAt(clock.now + 2 * 86400 * test::kSecond);
    });
    reports.join();
    timer.join();

    const std::int64_t armedAt = ArmedAt();
    ASSERT_NE(armedAt, -1);
    EXPECT_EQ(Stored("accountStatusRequestTimeoutKey"), test::Text(helpers::DueTimeToText(armedAt)));
}

}  // namespace
