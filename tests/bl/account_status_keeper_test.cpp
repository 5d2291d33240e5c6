// The account status keeper over the framework's scheduler and the vault's settings (kept in
// files across restarts of the agent), a wall clock and a timer that the test moves and
// fires, and stand-ins of the portal agent's client and account-status subscription.
#include "bl/account_status_keeper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oxa/rtl/object.h"
#include "portal_fakes.h"
#include "timer_test_support.h"

namespace {

using vlt::bl::helpers::AccountStatusKeeper;
using vlt::bl::test::kMay2013;
using vlt::bl::test::kSecond;
using AccountActivationStatus = nimb::facade::AccountActivationStatus;
using Events = nimb::facade::INimbAccountStatusEvent;

constexpr const char* kKey = "accountStatusRequestTimeoutKey";
constexpr std::int64_t kDay = 86400 * kSecond;
const std::vector<std::string> kRequest = {"RequestAccountStatusUpdate()"};
const std::vector<std::string> kNothing;

class AccountStatusKeeperTest : public ::testing::Test, protected vlt::bl::test::TimerServices {
protected:
    using KeeperObject = oxa::Object<AccountStatusKeeper, oxa::SimpleObjectFactory>;

    void SetUp() override {
        SetUpTimers();
        OfferClient(true);
        services.Put(oxa::iid_of<nimb::facade::INimbAccountStatusEventSubscription>, &subscription);
    }
    void TearDown() override {
        StopKeeper();
        TearDownTimers();
        EXPECT_EQ(subscription.refs, 0);
        EXPECT_EQ(client.refs, 0);
    }

    void OfferClient(bool offered) {
        services.Put(oxa::iid_of<nimb::facade::INimbClient>, offered ? &client : nullptr);
    }
    // As the cloud-account facade starts the keeper.
    void StartKeeper() {
        ASSERT_EQ(KeeperObject::Create(&services.locator, keeper.receive_typed()), oxa::sOk);
        keeper->Subscribe();
        keeper->StartAccountStatusRequestTimer();
    }
    void StopKeeper() {
        if (!keeper) return;
        keeper->Unsubscribe();
        keeper.reset();
    }
    // The next run of the agent.
    void RestartAgent() {
        StopKeeper();
        Restart();
        StartKeeper();
    }
    oxa::result_t ReportActivated(bool activated) {
        const oxa::datetime_t expiration = 0;
        return subscription.Fire(&Events::OnAccountStatusChanged, activated, expiration);
    }

    vlt::bl::test::FakeNimbClient client;
    vlt::bl::test::FakeAccountStatusSubscription subscription;
    oxa::objptr_t<KeeperObject> keeper;
};

TEST_F(AccountStatusKeeperTest, WhileNotActivatedTheStatusIsRequestedOnceADay) {
    StartKeeper();
    EXPECT_EQ(client.Take(), kNothing) << "nothing stored: no request at start";
    EXPECT_EQ(Stored(kKey), u"");

    // Not activated at 10:00:00: the request is due at 10:00:00 the next day.
    clock.now = kMay2013;
    EXPECT_EQ(ReportActivated(false), oxa::sOk);
    EXPECT_EQ(Stored(kKey), u"20130508T140309");
    EXPECT_EQ(ArmedAt(), kMay2013 + kDay);
    FireAt(kMay2013 + kDay - kSecond);
    EXPECT_EQ(client.Take(), kNothing);

    // Due: the request goes out and the next one follows a day later, answer or not.
    FireAt(kMay2013 + kDay + kSecond);
    EXPECT_EQ(client.Take(), kRequest);
    EXPECT_EQ(Stored(kKey), u"20130509T140310");
    EXPECT_EQ(ArmedAt(), kMay2013 + 2 * kDay + kSecond);

    // The failure events change nothing.
    EXPECT_EQ(subscription.Fire(&Events::OnAccountCreationFailed, oxa::MakeResult(0xa2ce0007u)), oxa::sOk);
    EXPECT_EQ(subscription.Fire(&Events::OnRegistrationFailed, oxa::MakeResult(0xa2ce0003u)), oxa::sOk);
    EXPECT_EQ(ArmedAt(), kMay2013 + 2 * kDay + kSecond);

    // Activated: no request any more, in this run or the next.
    EXPECT_EQ(ReportActivated(true), oxa::sOk);
    EXPECT_EQ(Stored(kKey), u"");
    EXPECT_EQ(ArmedAt(), -1);
    FireAt(kMay2013 + 10 * kDay);
    RestartAgent();
    EXPECT_EQ(client.Take(), kNothing);
    EXPECT_EQ(ArmedAt(), -1);
}

TEST_F(AccountStatusKeeperTest, TheDueTimeSurvivesARestart) {
    struct Case {
        const char* name;
        std::int64_t restartAt;
        std::vector<std::string> requestsAtStart;
        std::int64_t armedAt;  // -1: no schedule
        std::u16string stored;
    };
    const Case cases[] = {
        {"still ahead", kMay2013 + kDay - 3600 * kSecond, kNothing, kMay2013 + kDay, u"20130508T140309"},
        // Owed: made during the start, the next one planned from that moment.
        {"passed while the agent was down", kMay2013 + 3 * kDay, kRequest, kMay2013 + 4 * kDay, u"20130511T140309"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartKeeper();
        clock.now = kMay2013 + 7 * kSecond / 10;
        ReportActivated(false);
        StopKeeper();

        clock.now = c.restartAt;
        Restart();
        StartKeeper();
        EXPECT_EQ(client.Take(), c.requestsAtStart);
        EXPECT_EQ(ArmedAt(), c.armedAt);
        EXPECT_EQ(Stored(kKey), c.stored);
        StopKeeper();
    }
}

TEST_F(AccountStatusKeeperTest, AFailedRequestIsMadeAgainAtTheNextStart) {
    Store(kKey, u"20130507T140309");
    clock.now = kMay2013 + kDay;

    // The agent's client is missing, then refuses: nothing new is planned.
    OfferClient(false);
    StartKeeper();
    EXPECT_EQ(services.locator.tracer.Count("AccountStatusRequestScheduler::OnTimeoutCallback: obtaining INimbClient "
                                            "failed"),
              1);
    EXPECT_EQ(Stored(kKey), u"20130507T140309");
    EXPECT_EQ(ArmedAt(), -1);
    OfferClient(true);
    client.results["RequestAccountStatusUpdate"] = oxa::eFail;
    RestartAgent();
    EXPECT_EQ(client.Take(), kRequest);
    EXPECT_EQ(Stored(kKey), u"20130507T140309");
    EXPECT_EQ(ArmedAt(), -1);

    // A not-activated report plans it anew before any restart.
    ReportActivated(false);
    EXPECT_EQ(ArmedAt(), kMay2013 + 2 * kDay);

    client.results.clear();
    Store(kKey, u"20130507T140309");
    RestartAgent();
    EXPECT_EQ(client.Take(), kRequest);
    EXPECT_EQ(Stored(kKey), u"20130509T140309");
}

TEST_F(AccountStatusKeeperTest, OnlyAnActivatedAccountCountsAsActivated) {
    StartKeeper();
    const struct {
        AccountActivationStatus::Enum agent;
        bool activated;
    } cases[] = {
        {AccountActivationStatus::Unactivated, false},
        {AccountActivationStatus::Activated, true},
        {AccountActivationStatus::Unknown, false},
    };
    for (const auto& c : cases) {
        client.activation = c.agent;
        bool activated = !c.activated;
        EXPECT_EQ(keeper->GetAccountStatus(activated), oxa::sOk);
        EXPECT_EQ(activated, c.activated) << c.agent;
    }

    // Failures leave the answer untouched.
    bool activated = true;
    client.results["GetAccountActivationStatus"] = oxa::eNotFound;
    EXPECT_EQ(keeper->GetAccountStatus(activated), oxa::eFail);
    OfferClient(false);
    EXPECT_EQ(keeper->GetAccountStatus(activated), oxa::eFail);
    EXPECT_TRUE(activated);
    EXPECT_EQ(services.locator.tracer.Count("AccountStatusRequestScheduler::GetAccountStatus: getting account status "
                                            "from nimb client failed"),
              1);
    EXPECT_EQ(services.locator.tracer.Count("AccountStatusRequestScheduler::GetAccountStatus: obtaining INimbClient "
                                            "failed"),
              1);
}

TEST_F(AccountStatusKeeperTest, ASubscriptionThatCannotBeMadeFailsTheSubscribe) {
    subscription.subscribeResult = oxa::eOutOfMemory;
    ASSERT_EQ(KeeperObject::Create(&services.locator, keeper.receive_typed()), oxa::sOk);
    try {
        keeper->Subscribe();
        ADD_FAILURE() << "subscribed";
    } catch (const oxa::CheckResultFailedException& e) {
        EXPECT_EQ(e.Code(), oxa::eOutOfMemory);
    }
    EXPECT_EQ(subscription.refs, 0);
}

}  // namespace
