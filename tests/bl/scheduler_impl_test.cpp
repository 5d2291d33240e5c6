// The vault's one-shot and persistent timers on the framework scheduler, with a wall clock
// and a timer that the test moves and fires: the stored text of a due time both ways, the
// receiver's contracts, the schedule a timer sets, replaces and removes, firing, and the
// persistent timer's start-up over settings and a scheduler that were kept in files by the
// run before.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "../oxa/system/scheduler/scheduler_fakes.h"
#include "bl/scheduler_impl.h"
#include "code_contracts/exceptions/invariant_violation_exception.h"
#include "code_contracts/exceptions/require_violation_exception.h"
#include "oxa/iglobal_struct_meta_info_registry.h"
#include "oxa/ishutdown.h"
#include "oxa/rtl/datetime.h"
#include "oxa/scheduler/ischeduler.h"
#include "oxa/scheduler/schedule_kinds.h"
#include "oxa/serialization/core_descriptors.h"
#include "settings_test_support.h"

namespace {

using namespace vlt::bl::helpers;
using oxa::objptr_t;
using oxa::scheduler::IScheduler;
using vlt::bl::test::Key;
using vlt::bl::test::SettingsServices;

constexpr std::int64_t kSecond = oxa::datetime::kTicksPerSecond;
// 2013-05-07 14:03:09 UTC.
constexpr std::int64_t kMay2013 = 1367935389 * kSecond;
const char* const kKey = "accountStatusRequestTimeoutKey";

std::u16string Text(const oxa::string16_t& s) { return std::u16string(s.data(), s.size()); }
oxa::string16_t Text16(std::u16string_view s) {
    return oxa::string16_t(s.data(), static_cast<std::uint32_t>(s.size()));
}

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
class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock.now = kMay2013 - 3600 * kSecond;
        // The scheduler's descriptors join the process's registry.
        objptr_t<oxa::IStructMetaInfoRegistry> schedulerDescriptors =
            services.Make<oxa::IStructMetaInfoRegistry>(oxa::scheduler::kClsidSchedulerMetaInfoDescriptors);
        objptr_t<oxa::IGlobalStructMetaInfoRegistry> global;
        ASSERT_EQ(services.metaInfoProvider->QueryInterface(oxa::iid_of<oxa::IGlobalStructMetaInfoRegistry>,
                                                            global.receive()),
                  oxa::sOk);
        ASSERT_EQ(global->Register(schedulerDescriptors.get()), oxa::sOk);
        ASSERT_EQ(services.metaInfoProvider->QueryInterface(oxa::iid_of<oxa::IStructMetaInfoRegistry>,
                                                            registry.receive()),
                  oxa::sOk);
        services.Put(oxa::iid_of<oxa::IStructMetaInfoRegistry>, registry.get());

        schedulerLocator.services = {{oxa::iid_of<oxa::ITimer>, &fakeTimer},
                                     {oxa::iid_of<oxa::IStorageSerializer>, services.storageSerializer.get()},
                                     {oxa::iid_of<oxa::IMetaInfoProvider>, services.metaInfoProvider.get()}};
        StartScheduler();
    }
    void TearDown() override {
        StopScheduler();
        services.Put(oxa::iid_of<oxa::IStructMetaInfoRegistry>, nullptr);
    }

    void StartScheduler() {
        oxa::string16_t path;
        for (char c : schedulerFile) path.push_back(static_cast<char16_t>(c));
        ASSERT_EQ(oxa::CreateFilePersistentStorage(services.xmlStorageFactory.get(), path,
                                                   schedulerStorage.receive_typed()),
                  oxa::sOk);
        schedulerLocator.services.emplace_back(oxa::iid_of<oxa::IPersistentStorage>, schedulerStorage.get());
        objptr_t<oxa::IObjectFactory> factory;
        ASSERT_EQ(oxa::services::GetModuleObjectFactory(&schedulerLocator, oxa::scheduler::kClsidScheduler,
                                                        factory.receive_typed()),
                  oxa::sOk);
        ASSERT_EQ(factory->CreateInstance(&schedulerLocator, oxa::iid_of<IScheduler>, scheduler.receive()), oxa::sOk);
        services.Put(oxa::iid_of<IScheduler>, scheduler.get());
    }
    // Ends the scheduler as the end of a process does: it saves its schedules.
    void StopScheduler() {
        if (!scheduler) return;
        services.Put(oxa::iid_of<IScheduler>, nullptr);
        objptr_t<oxa::IShutdown> shutdown;
        ASSERT_EQ(scheduler->QueryInterface(oxa::iid_of<oxa::IShutdown>, shutdown.receive()), oxa::sOk);
        EXPECT_EQ(shutdown->Shutdown(), oxa::sOk);
        shutdown.reset();
        scheduler.reset();
        schedulerLocator.services.pop_back();
        schedulerStorage.reset();
    }
    // The next run of the agent: settings and scheduler opened anew from their files.
    void Restart() {
        StopScheduler();
        services.Restart();
        StartScheduler();
    }

    // The receivers attached to the scheduler.
    std::vector<oxa::guid_t> Receivers() {
        oxa::types::vector_t<oxa::guid_t> ids;
        EXPECT_EQ(scheduler->GetReceivers(&ids), oxa::sOk);
        return std::vector<oxa::guid_t>(ids.begin(), ids.end());
    }
    // The exact time (1970-based) of the only receiver's schedule 1, or -1 when it has none.
    std::int64_t ArmedAt() {
        const auto receivers = Receivers();
        EXPECT_EQ(receivers.size(), 1u);
        if (receivers.size() != 1) return -1;
        oxa::anydescrptr_t schedule;
        if (scheduler->GetSchedule(receivers[0], OneShotScheduler::kScheduleId, &schedule) != oxa::sOk) return -1;
        EXPECT_EQ(schedule.descriptor(), oxa::GetSerDescriptor<oxa::scheduler::ExactTimeSchedule>());
        const auto* exact = static_cast<const oxa::scheduler::ExactTimeSchedule*>(schedule.object());
        EXPECT_EQ(exact->flags, 8u);
        EXPECT_EQ(exact->executionCount, 1u);
        return exact->exactTime - oxa::datetime::kEpochDifference;
    }
    // Moves the clock to when and lets the timer run what the scheduler armed.
    void FireAt(std::int64_t when) {
        clock.now = when;
        fakeTimer.Fire();
    }
    std::u16string Stored() {
        oxa::string16_t text;
        EXPECT_EQ(services.keyValueStorage->GetValue(Key(kKey), text), oxa::sOk);
        return Text(text);
    }
    void Store(std::u16string_view text) {
        ASSERT_EQ(services.keyValueStorage->SetValue(Key(kKey), Text16(text)), oxa::sOk);
    }

    scheduler_test::FakeClock clock;
    oxa::datetime::ScopedClockProvider clockScope{clock};
    oxa::AutoObject<scheduler_test::FakeTimer> fakeTimer;
    SettingsServices services;
    objptr_t<oxa::IStructMetaInfoRegistry> registry;
    oxa::test::ServiceLocator schedulerLocator;
    std::string schedulerFile = services.folder.File("scheduler.xml");
    objptr_t<oxa::IPersistentStorage> schedulerStorage;
    objptr_t<IScheduler> scheduler;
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
