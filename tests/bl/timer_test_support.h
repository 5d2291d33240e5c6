// The services that the vault's timers find in a process, for their tests and those of
// their users: the settings services (settings_test_support.h), the framework's scheduler
// over its own file with the scheduler's descriptors registered, a wall clock and a timer
// that the test moves and fires. Restart ends scheduler and settings as the end of a process
// does and opens both anew from their files, as the next run of the agent would.
//
// A fixture calls SetUpTimers in SetUp and TearDownTimers in TearDown.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../oxa/system/scheduler/scheduler_fakes.h"
#include "bl/scheduler_impl.h"
#include "oxa/iglobal_struct_meta_info_registry.h"
#include "oxa/ishutdown.h"
#include "oxa/rtl/datetime.h"
#include "oxa/scheduler/ischeduler.h"
#include "oxa/scheduler/schedule_kinds.h"
#include "oxa/serialization/core_descriptors.h"
#include "settings_test_support.h"

namespace vlt::bl::test {

inline constexpr std::int64_t kSecond = oxa::datetime::kTicksPerSecond;
// 2013-05-07 14:03:09 UTC.
inline constexpr std::int64_t kMay2013 = 1367935389 * kSecond;

inline std::u16string Text(const oxa::string16_t& s) { return std::u16string(s.data(), s.size()); }
inline oxa::string16_t Text16(std::u16string_view s) {
    return oxa::string16_t(s.data(), static_cast<std::uint32_t>(s.size()));
}

class TimerServices {
public:
    void SetUpTimers() {
        clock.now = kMay2013 - 3600 * kSecond;
        // The scheduler's descriptors join the process's registry.
        oxa::objptr_t<oxa::IStructMetaInfoRegistry> schedulerDescriptors =
            services.Make<oxa::IStructMetaInfoRegistry>(oxa::scheduler::kClsidSchedulerMetaInfoDescriptors);
        oxa::objptr_t<oxa::IGlobalStructMetaInfoRegistry> global;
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
    void TearDownTimers() {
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
        oxa::objptr_t<oxa::IObjectFactory> factory;
        ASSERT_EQ(oxa::services::GetModuleObjectFactory(&schedulerLocator, oxa::scheduler::kClsidScheduler,
                                                        factory.receive_typed()),
                  oxa::sOk);
        ASSERT_EQ(factory->CreateInstance(&schedulerLocator, oxa::iid_of<oxa::scheduler::IScheduler>,
                                          scheduler.receive()),
                  oxa::sOk);
        services.Put(oxa::iid_of<oxa::scheduler::IScheduler>, scheduler.get());
    }
    // Ends the scheduler as the end of a process does: it saves its schedules.
    void StopScheduler() {
        if (!scheduler) return;
        services.Put(oxa::iid_of<oxa::scheduler::IScheduler>, nullptr);
        oxa::objptr_t<oxa::IShutdown> shutdown;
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
        if (scheduler->GetSchedule(receivers[0], helpers::OneShotScheduler::kScheduleId, &schedule) != oxa::sOk) {
            return -1;
        }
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
    // The text stored under key in the settings.
    std::u16string Stored(const char* key) {
        oxa::string16_t text;
        EXPECT_EQ(services.keyValueStorage->GetValue(Key(key), text), oxa::sOk);
        return Text(text);
    }
    void Store(const char* key, std::u16string_view text) {
        ASSERT_EQ(services.keyValueStorage->SetValue(Key(key), Text16(text)), oxa::sOk);
    }

    scheduler_test::FakeClock clock;
    oxa::datetime::ScopedClockProvider clockScope{clock};
    oxa::AutoObject<scheduler_test::FakeTimer> fakeTimer;
    SettingsServices services;
    oxa::objptr_t<oxa::IStructMetaInfoRegistry> registry;
    oxa::test::ServiceLocator schedulerLocator;
    std::string schedulerFile = services.folder.File("scheduler.xml");
    oxa::objptr_t<oxa::IPersistentStorage> schedulerStorage;
    oxa::objptr_t<oxa::scheduler::IScheduler> scheduler;
};

}  // namespace vlt::bl::test
