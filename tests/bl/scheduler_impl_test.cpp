// The vault's one-shot and persistent timers on the framework scheduler, with a wall clock
// and a timer that the test moves and fires: the stored text of a due time both ways, the
// receiver's contracts, the schedule a timer sets, replaces and removes, firing, and the
// persistent timer's start-up over settings and a scheduler that were kept in files by the
// run before.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "bl/scheduler_impl.h"
#include "code_contracts/exceptions/invariant_violation_exception.h"
#include "code_contracts/exceptions/require_violation_exception.h"
#include "oxa/rtl/datetime.h"
#include "oxa/scheduler/ischeduler.h"
#include "timer_test_support.h"

namespace {

using namespace vlt::bl::helpers;
using oxa::objptr_t;
using oxa::scheduler::IScheduler;
using vlt::bl::test::Key;
using vlt::bl::test::kMay2013;
using vlt::bl::test::kSecond;
using vlt::bl::test::Text;
using vlt::bl::test::Text16;
const char* const kKey = "accountStatusRequestTimeoutKey";

TEST(DueTimeTextTest, DueTimesAreStoredAsWholeSecondsInIsoBasicForm) {
    struct Written {
        std::int64_t dueTime;
        std::u16string text;
    };
    const Written written[] = {
        {kMay2013, u"20130507T140309"},
        {kMay2013 + 7 * kSecond / 10, u"20130507T140309"},  // the fraction is dropped
        {0, u"19700101T000000"},
        {-2147483648LL * kSecond, u"19011213T204552"},
        {2147483647LL * kSecond, u"20380119T031407"},
    };
    for (const Written& w : written) EXPECT_EQ(Text(DueTimeToText(w.dueTime)), w.text) << w.dueTime;

    struct Read {
        std::u16string text;
        std::int64_t dueTime;
    };
    const Read read[] = {
        {u"20130507T140309", kMay2013},
        {u"20130507T140309.7", kMay2013},
        {u"19011213T204552", -2147483648LL * kSecond},
        {u"abc", kUnreadableDueTime},
        {u"20130507", kUnreadableDueTime},          // no time part
        {u"20130230T000000", kUnreadableDueTime},   // no such day
        {u"15000101T000000", kUnreadableDueTime},   // before 1601
        {u"2013O507T140309", kUnreadableDueTime},   // a letter among the digits
        {u"\uff12\uff10\uff11\uff13\uff10\uff15\uff10\uff17T140309", kUnreadableDueTime},
    };
    for (const Read& r : read) {
        EXPECT_EQ(DueTimeFromText(Text16(r.text)), r.dueTime) << std::string(r.text.begin(), r.text.end());
    }
    EXPECT_EQ(kUnreadableDueTime, -oxa::datetime::kEpochDifference - 1);
}

TEST(ScheduleReceiverTest, TheCallbackIsSetOnceAndMustBeSetToFire) {
    oxa::test::ServiceLocator locator;
    objptr_t<oxa::Object<ScheduleReceiverImpl, oxa::SimpleObjectFactory>> receiver;
    ASSERT_EQ((oxa::Object<ScheduleReceiverImpl, oxa::SimpleObjectFactory>::Create(&locator, receiver.receive_typed())),
              oxa::sOk);
    void* face = nullptr;
    ASSERT_EQ(receiver->QueryInterface(oxa::iid_of<oxa::scheduler::IScheduleReceiver>, &face), oxa::sOk);
    static_cast<oxa::IObject*>(face)->Release();
    EXPECT_EQ(receiver->QueryInterface(oxa::iid_of<IScheduler>, &face), oxa::eNoInterface);

    EXPECT_THROW(receiver->ProcessSchedule(1), code_contracts::RequireViolationException);
    EXPECT_THROW(receiver->SetDelegate(boost::function<void()>()), code_contracts::RequireViolationException);
    int calls = 0;
    receiver->SetDelegate([&] { ++calls; });
    EXPECT_THROW(receiver->SetDelegate([] {}), code_contracts::RequireViolationException);
    EXPECT_EQ(receiver->ProcessSchedule(7), oxa::sOk);
    EXPECT_EQ(calls, 1);
}

// The vault's services with a scheduler of the framework over its own file, a wall clock
// and a timer that the test controls.
class TimerTest : public ::testing::Test, protected vlt::bl::test::TimerServices {
protected:
    void SetUp() override { SetUpTimers(); }
    void TearDown() override { TearDownTimers(); }

    std::u16string Stored() { return TimerServices::Stored(kKey); }
    void Store(std::u16string_view text) { TimerServices::Store(kKey, text); }

    int calls = 0;
    boost::function<void()> callback = [this] { ++calls; };
};

TEST_F(TimerTest, AOneShotTimerFiresOnceAtItsDueTimeAndLeavesNothingBehind) {
    {
        OneShotScheduler oneShot(&services.locator, callback);
        ASSERT_EQ(Receivers().size(), 1u);
        EXPECT_EQ(ArmedAt(), -1) << "nothing armed yet";

        oneShot.SetTimer(kMay2013 + 5 * kSecond);
        oneShot.SetTimer(kMay2013);
        EXPECT_EQ(ArmedAt(), kMay2013) << "the second time replaced the first";
        FireAt(kMay2013 - kSecond);
        EXPECT_EQ(calls, 0) << "not due yet";
        FireAt(kMay2013);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(ArmedAt(), -1) << "deleted once it has run";
        FireAt(kMay2013 + 10 * kSecond);
        EXPECT_EQ(calls, 1);

        oneShot.SetTimer(kMay2013 + 60 * kSecond);
        EXPECT_EQ(oneShot.ClearTimer(), oxa::sOk);
        EXPECT_EQ(oneShot.ClearTimer(), oxa::sOk) << "no schedule is no error";
        FireAt(kMay2013 + 61 * kSecond);
        EXPECT_EQ(calls, 1);
        oneShot.SetTimer(kMay2013 + 90 * kSecond);
    }
    // Destruction takes the receiver and its schedule away.
    EXPECT_TRUE(Receivers().empty());
    FireAt(kMay2013 + 91 * kSecond);
    EXPECT_EQ(calls, 1);

    // Each timer attaches under a new id.
    OneShotScheduler first(&services.locator, callback), second(&services.locator, callback);
    const auto receivers = Receivers();
    ASSERT_EQ(receivers.size(), 2u);
    EXPECT_FALSE(receivers[0] == receivers[1]);
}

TEST_F(TimerTest, AOneShotTimerNeedsItsServicesAndOutlivesItsScheduler) {
    services.Put(oxa::iid_of<IScheduler>, nullptr);
    try {
        OneShotScheduler oneShot(&services.locator, callback);
        ADD_FAILURE() << "made without a scheduler";
    } catch (const oxa::CheckResultFailedException& e) {
        EXPECT_EQ(e.Code(), oxa::eNoInterface);
    }
    services.Put(oxa::iid_of<IScheduler>, scheduler.get());
    EXPECT_THROW(OneShotScheduler(&services.locator, boost::function<void()>()),
                 code_contracts::RequireViolationException);

    // A scheduler shut down before the timer refuses its calls; the timer still goes.
    auto oneShot = std::make_unique<OneShotScheduler>(&services.locator, callback);
    oneShot->SetTimer(kMay2013);
    StopScheduler();
    EXPECT_THROW(oneShot->SetTimer(kMay2013), oxa::CheckResultFailedException);
    EXPECT_THROW(oneShot->DetachReceiverFromScheduler(), oxa::CheckResultFailedException);
    oneShot.reset();
}

TEST_F(TimerTest, RestoreTimerArmsAFutureDueTimeAndRunsThePastOnesAtOnce) {
    struct Case {
        const char* name;
        std::u16string stored;  // "-" for a key never written
        std::int64_t now;
        int callsDuringRestore;
        std::int64_t armedAt;  // -1: no schedule
    };
    const Case cases[] = {
        {"never written", u"-", kMay2013, 0, -1},
        {"empty text", u"", kMay2013, 0, -1},
        {"past", u"20130507T140309", kMay2013 + kSecond, 1, -1},
        {"due this very tick", u"20130507T140309", kMay2013, 1, -1},
        {"future", u"20130507T140309", kMay2013 - 1, 0, kMay2013},
        {"no time part", u"20130507", kMay2013 - 3600 * kSecond, 1, -1},
        {"no due time at all", u"abc", kMay2013 - 3600 * kSecond, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        (void)services.persistentStorage->DeleteNode(kKey);
        if (c.stored != u"-") Store(c.stored);
        clock.now = c.now;
        OneShotPersistentScheduler timer(&services.locator, callback, Key(kKey));
        timer.RestoreTimer();
        EXPECT_EQ(calls, c.callsDuringRestore);
        EXPECT_EQ(ArmedAt(), c.armedAt);
        if (c.stored != u"-") EXPECT_EQ(Stored(), c.stored) << "the stored text stays as it was";
        if (c.armedAt != -1) {
            FireAt(c.armedAt);
            EXPECT_EQ(calls, 1);
        }
    }
}

TEST_F(TimerTest, APersistentTimerSurvivesARestartOfTheAgent) {
    clock.now = kMay2013 - 3600 * kSecond;
    {
        OneShotPersistentScheduler timer(&services.locator, callback, Key(kKey));
        timer.RestoreTimer();
        timer.SetTimer(kMay2013 + 7 * kSecond / 10);
        EXPECT_EQ(Stored(), u"20130507T140309");
        EXPECT_EQ(ArmedAt(), kMay2013 + 7 * kSecond / 10);
    }
    EXPECT_TRUE(Receivers().empty()) << "the run's receiver and schedule went with it";

    Restart();
    OneShotPersistentScheduler timer(&services.locator, callback, Key(kKey));
    timer.RestoreTimer();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ArmedAt(), kMay2013) << "armed again at the whole second";
    FireAt(kMay2013);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Stored(), u"20130507T140309") << "firing leaves the text";

    // Fired but neither set again nor cleared: the next start runs the callback at once.
    Restart();
    clock.now = kMay2013 + 3600 * kSecond;
    OneShotPersistentScheduler next(&services.locator, callback, Key(kKey));
    next.RestoreTimer();
    EXPECT_EQ(calls, 2);
    next.ClearTimer();
    EXPECT_EQ(Stored(), u"");
    next.ClearTimer();
    EXPECT_EQ(Stored(), u"") << "clearing an idle timer is no error";
}

TEST_F(TimerTest, TheCallbackMaySetTheTimerFromRestoreTimer) {
    Store(u"20130507T140309");
    clock.now = kMay2013 + kSecond;
    std::unique_ptr<OneShotPersistentScheduler> timer;
    boost::function<void()> rearm = [&] {
        ++calls;
        timer->SetTimer(kMay2013 + 86400 * kSecond);
    };
    timer = std::make_unique<OneShotPersistentScheduler>(&services.locator, rearm, Key(kKey));
    timer->RestoreTimer();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Stored(), u"20130508T140309");
    EXPECT_EQ(ArmedAt(), kMay2013 + 86400 * kSecond);

    // A callback that throws from RestoreTimer: the exception reaches the caller, the lock
    // is given back and the text stays.
    timer.reset();
    Store(u"20130507T140309");
    timer = std::make_unique<OneShotPersistentScheduler>(
        &services.locator, [] { throw std::runtime_error("callback failed"); }, Key(kKey));
    EXPECT_THROW(timer->RestoreTimer(), std::runtime_error);
    EXPECT_EQ(Stored(), u"20130507T140309");
    timer->ClearTimer();
    EXPECT_EQ(Stored(), u"");
}

TEST_F(TimerTest, AFailedWriteOfTheDueTimeLeavesTheScheduleAlone) {
    vlt::bl::test::FailingKeyValueStorage broken;
    services.Put(oxa::iid_of<vlt::IKeyValueStorage>, &broken);
    {
        OneShotPersistentScheduler timer(&services.locator, callback, Key(kKey));
        timer.RestoreTimer();
        EXPECT_EQ(calls, 0) << "a failing read counts as no timer";
        EXPECT_THROW(timer.SetTimer(kMay2013), code_contracts::InvariantViolationException);
        EXPECT_EQ(ArmedAt(), -1);
        EXPECT_THROW(timer.ClearTimer(), code_contracts::InvariantViolationException);
    }
    services.Put(oxa::iid_of<vlt::IKeyValueStorage>, services.keyValueStorage.get());
}

}  // namespace
