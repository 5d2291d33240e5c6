#include "bl/synchronization_impl.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "bl/dao_provider_exceptions.h"
#include "bl/dao_provider_impl.h"
#include "bl/database_provider_impl.h"
#include "bl_test_support.h"
#include "code_contracts/exceptions/not_null_pointer_exception.h"
#include "code_contracts/exceptions/null_pointer_exception.h"
#include "code_contracts/exceptions/require_violation_exception.h"
#include "dao/dao_accessor.h"
#include "dao/dao_exceptions.h"
#include "oxa/rtl/module_counter.h"
#include "synchronization_test_support.h"

namespace {

using bl_test::FakeSynchronizer;
using bl_test::Password;
using vlt::bl::ISynchronizationContext;
using vlt::bl::ISynchronizationContextImpl;
namespace key_setting = vlt::bl::synchronization_key_setting_result;
namespace cloud_state = vlt::bl::cloud_database_state;
namespace decryption = vlt::sync_db::decryption_cloud_changes_result;
namespace update_result = vlt::sync_db::database_update_result;
using Status = vlt::bl::synchronization_status;

const char* const kSwitchKey = "SynchronizationAvailabilityPersistedKey";

// A data-access provider double: ExecuteAction runs the action on no data-access object,
// or throws what the test asks for; the listener calls are recorded.
class FakeDaoProvider : public vlt::bl::IDaoProvider {
public:
    void ExecuteAction(const Action& action) override {
        if (raise) raise();
        action(boost::shared_ptr<vlt::dao::IDao>());
    }
    void SetDataChangeListener(const boost::weak_ptr<vlt::bl::IDataChangeEvent>& l) override { listener = l; }
    void ResetDataChangeListener() override {
        ++resets;
        listener.reset();
    }

    std::function<void()> raise;
    boost::weak_ptr<vlt::bl::IDataChangeEvent> listener;
    int resets = 0;
};

class ChangeHandler : public vlt::sync_db::IDatabaseChangeEvent {
public:
    void OnDatabaseChanged() override { ++changes; }
    int changes = 0;
};

class SynchronizationContext : public ::testing::Test {
protected:
    void SetUp() override { Make(); }

    // A new context over the services (after a restart, say), with a new synchronizer.
    void Make() {
        m_context.reset();
        m_synchronizer = boost::make_shared<FakeSynchronizer>();
        m_context = vlt::bl::CreateSynchronizationContextImpl(&m_services.locator, m_daoProvider,
                                                              bl_test::FactoryOf(m_synchronizer));
        m_context->QueryInterface(oxa::iid_of<ISynchronizationContext>, m_public.receive());
    }
    void Restart() {
        m_public.reset();
        m_context.reset();
        m_services.Restart();
        Make();
    }

    ISynchronizationContextImpl& Impl() { return *m_context; }
    ISynchronizationContext& Public() { return *m_public; }
    bool Enabled() {
        bool enabled = false;
        EXPECT_EQ(Public().IsSynchronizationEnabled(enabled), oxa::sOk);
        return enabled;
    }
    Status::Type StatusNow() {
        Status::Type status = Status::CloudUnavailable;
        EXPECT_EQ(Public().GetSynchronizationStatus(status), oxa::sOk);
        return status;
    }
    // Unlocks the cloud copy with a password that opens its pending changes.
    void UnlockCloud() {
        m_synchronizer->cloudChanges = true;
        m_synchronizer->cloudPassword = "cloud";
        m_synchronizer->checkAnswer.reset();
        ASSERT_EQ(Impl().Unlock(Password("cloud"), false), key_setting::KeySet);
    }

    bl_test::SynchronizationServices m_services;
    boost::shared_ptr<vlt::bl::DaoProviderImpl> m_daoProvider = boost::make_shared<vlt::bl::DaoProviderImpl>();
    boost::shared_ptr<FakeSynchronizer> m_synchronizer;
    oxa::objptr_t<ISynchronizationContextImpl> m_context;
    oxa::objptr_t<ISynchronizationContext> m_public;
};

// Nothing stored: synchronization is on. Off is stored, survives a restart and keeps the
// synchronizer from starting; on again starts it.
TEST_F(SynchronizationContext, TheSwitchIsOnUntilStoredOffAndSurvivesRestarts) {
    EXPECT_EQ(m_services.Stored(kSwitchKey), "");
    EXPECT_TRUE(Enabled());
    UnlockCloud();
    Impl().StartSynchronization();
    EXPECT_EQ(m_synchronizer->Count("Start"), 1);

    EXPECT_EQ(Public().DisableSynchronization(), oxa::sOk);
    EXPECT_EQ(m_services.Stored(kSwitchKey), "false");
    EXPECT_EQ(m_synchronizer->Count("Stop"), 1);
    EXPECT_EQ(Impl().GetCloudDatabaseState(), cloud_state::Unlocked) << "the cloud state is left alone";

    Restart();
    EXPECT_FALSE(Enabled());
    Impl().StartSynchronization();
    EXPECT_FALSE(Impl().IsCloudChangesExists());
    EXPECT_TRUE(m_synchronizer->Calls().empty()) << "nothing reaches the synchronizer while off";

    m_synchronizer->SetPassword(Password("key"));
    EXPECT_EQ(Public().EnableSynchronization(), oxa::sOk);
    EXPECT_EQ(m_services.Stored(kSwitchKey), "true");
    EXPECT_EQ(m_synchronizer->Count("Start"), 1);
    EXPECT_TRUE(Enabled());
}

// A switch that cannot be stored answers 0x8000004b and changes nothing; an unreadable
// stored value leaves synchronization on; a start that the synchronizer refuses for want of
// a key reaches the caller with the switch on.
TEST_F(SynchronizationContext, SwitchFailures) {
    bl_test::SynchronizationServices& services = m_services;
    vlt::bl::test::FailingKeyValueStorage failing;
    services.Put(oxa::iid_of<vlt::IKeyValueStorage>, &failing);
    m_public.reset();
    Make();
    EXPECT_TRUE(Enabled()) << "a failed read leaves synchronization on";
    EXPECT_EQ(Public().DisableSynchronization(), oxa::eFail);
    EXPECT_EQ(Public().EnableSynchronization(), oxa::eFail);
    EXPECT_TRUE(Enabled());
    EXPECT_TRUE(m_synchronizer->Calls().empty());

    services.Put(oxa::iid_of<vlt::IKeyValueStorage>, services.keyValueStorage.get());
    services.Store(kSwitchKey, "maybe");
    m_public.reset();
    Make();
    EXPECT_TRUE(Enabled());

    EXPECT_THROW(Public().EnableSynchronization(), code_contracts::RequireViolationException);
    EXPECT_EQ(m_services.Stored(kSwitchKey), "true");
}

// Unlock checks the password against the pending cloud changes and sets the key when it
// fits (or when forced); the cloud state and the status follow the answer.
TEST_F(SynchronizationContext, UnlockFollowsThePasswordCheck) {
    struct Case {
        const char* name;
        bool cloudChanges;
        std::uint32_t answer;
        bool force;
        bool enabled;
        key_setting::Type result;
        cloud_state::Type state;
        Status::Enum status;
        bool keySet;
    };
    const Case cases[] = {
        {"decrypts", true, decryption::Success, false, true, key_setting::KeySet, cloud_state::Unlocked, Status::NoError,
         true},
        {"nothing pending", false, 0, false, true, key_setting::NothingToCheck, cloud_state::NothingToUnlock,
         Status::NoError, true},
        {"wrong password", true, decryption::DecryptionFailed, false, true, key_setting::WrongPassword,
         cloud_state::Locked, Status::InvalidPassword, false},
        {"wrong password, forced", true, decryption::DecryptionFailed, true, true, key_setting::WrongPassword,
         cloud_state::Locked, Status::InvalidPassword, true},
        {"unreadable format", true, decryption::UnsupportedVersion, false, true, key_setting::UnsupportedFormat,
         cloud_state::Locked, Status::UnsupportedFormat, false},
        {"damaged", true, decryption::InvalidData, true, true, key_setting::DamagedChanges, cloud_state::Locked,
         Status::InvalidCloudData, true},
        {"off: nothing to check", true, decryption::DecryptionFailed, false, false, key_setting::NothingToCheck,
         cloud_state::NothingToUnlock, Status::NoError, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_synchronizer->SetPassword(Password("start"));
        ASSERT_EQ(Public().EnableSynchronization(), oxa::sOk);
        if (!c.enabled) {
            ASSERT_EQ(Public().DisableSynchronization(), oxa::sOk);
        }
        Impl().TryLock();
        m_synchronizer->ClearCalls();
        m_synchronizer->cloudChanges = c.cloudChanges;
        m_synchronizer->checkAnswer = c.answer;

        EXPECT_EQ(Impl().Unlock(Password("pw"), c.force), c.result);
        EXPECT_EQ(Impl().GetCloudDatabaseState(), c.state);
        EXPECT_EQ(StatusNow(), c.status);
        EXPECT_EQ(m_synchronizer->Key(), c.keySet ? "pw" : "");
    }

    // Unlocked already: nothing is asked.
    m_synchronizer->SetPassword(Password("start"));
    ASSERT_EQ(Public().EnableSynchronization(), oxa::sOk);
    Impl().TryLock();
    UnlockCloud();
    m_synchronizer->ClearCalls();
    EXPECT_EQ(Impl().Unlock(Password("other"), true), key_setting::AlreadyUnlocked);
    EXPECT_TRUE(m_synchronizer->Calls().empty());

    // An answer outside the known ones is a contract violation, after the state was set.
    Impl().TryLock();
    m_synchronizer->checkAnswer = 7;
    EXPECT_THROW(Impl().Unlock(Password("pw"), false), code_contracts::RequireViolationException);
    EXPECT_EQ(Impl().GetCloudDatabaseState(), cloud_state::Locked);
}

// TryLock stops the synchronizer, forgets the key and locks the cloud copy, every time; the
// status stays for the clients to read.
TEST_F(SynchronizationContext, TryLock) {
    m_synchronizer->checkAnswer = decryption::DecryptionFailed;
    m_synchronizer->cloudChanges = true;
    Impl().Unlock(Password("pw"), true);
    ASSERT_EQ(StatusNow(), Status::InvalidPassword);
    m_synchronizer->ClearCalls();
    EXPECT_TRUE(Impl().TryLock());
    EXPECT_TRUE(Impl().TryLock());
    EXPECT_EQ(m_synchronizer->Calls(), (std::vector<std::string>{"Stop", "ResetKey", "Stop", "ResetKey"}));
    EXPECT_EQ(m_synchronizer->Key(), "");
    EXPECT_EQ(Impl().GetCloudDatabaseState(), cloud_state::Locked);
    EXPECT_EQ(StatusNow(), Status::InvalidPassword);
}

// The synchronizer's reports: the status is stored and the sink hears it with the flag as
// given; a run without key locks the cloud copy.
TEST_F(SynchronizationContext, RunReportsReachTheSink) {
    vlt::sync_db::ISynchronizationCallback& callback = *m_synchronizer->callback;
    const Status::Enum statuses[] = {Status::NoError,          Status::InvalidPassword,  Status::UnsupportedFormat,
                                     Status::InvalidCloudData, Status::CloudUnavailable, Status::DatabaseFailure,
                                     Status::DatabaseFailure};
    for (std::uint32_t result = 0; result <= 6; ++result) {
        SCOPED_TRACE(result);
        UnlockCloud();
        m_services.sink.Clear();
        callback.OnSynchronizationStarted();
        callback.OnSynchronizationFinished(static_cast<vlt::sync_db::synchronization_result::Type>(result),
                                           result % 2 == 0);
        EXPECT_EQ(StatusNow(), statuses[result]);
        const std::string finished = "finished " + std::to_string(static_cast<unsigned>(statuses[result]));
        EXPECT_EQ(m_services.sink.Events(),
                  (std::vector<std::string>{"started", result % 2 == 0 ? finished + " applied" : finished}));
        EXPECT_EQ(Impl().GetCloudDatabaseState(), result == 1 ? cloud_state::Locked : cloud_state::Unlocked);
        Impl().TryLock();
    }

    m_services.sink.Clear();
    callback.OnDownloadFailed();
    EXPECT_EQ(StatusNow(), Status::CloudUnavailable);
    EXPECT_EQ(m_services.sink.Events(), std::vector<std::string>{"download failed"});

    // An unknown result: a contract violation and no event.
    m_services.sink.Clear();
    EXPECT_THROW(callback.OnSynchronizationFinished(static_cast<vlt::sync_db::synchronization_result::Type>(9), false),
                 code_contracts::RequireViolationException);
    EXPECT_TRUE(m_services.sink.Events().empty());

    // Without a sink the callback fails back into the synchronizer, the status stored.
    m_services.Put(oxa::iid_of<vlt::bl::ISynchronizationStatusEvent>, nullptr);
    try {
        callback.OnSynchronizationFinished(vlt::sync_db::synchronization_result::Successful, false);
        ADD_FAILURE() << "no exception";
    } catch (const oxa::CheckResultFailedException& e) {
        EXPECT_EQ(e.Code(), oxa::eNoInterface);
    }
    EXPECT_EQ(StatusNow(), Status::NoError);
    EXPECT_THROW(callback.OnSynchronizationStarted(), oxa::CheckResultFailedException);
    EXPECT_EQ(m_services.sink.refs.load(), 0) << "every sink reference given back";
}

// When the local vault refuses the password, a download is tried while synchronization is
// on; a failed one is status 4.
TEST_F(SynchronizationContext, LocalUnlockFailureTriesADownload) {
    Impl().OnLocalDatabaseUnlockFailed();
    EXPECT_EQ(StatusNow(), Status::NoError);
    m_synchronizer->downloadFails = true;
    Impl().OnLocalDatabaseUnlockFailed();
    EXPECT_EQ(StatusNow(), Status::CloudUnavailable);
    EXPECT_EQ(m_synchronizer->Count("DownloadCloudChanges"), 2);

    ASSERT_EQ(Public().DisableSynchronization(), oxa::sOk);
    Impl().OnLocalDatabaseUnlockFailed();
    EXPECT_EQ(m_synchronizer->Count("DownloadCloudChanges"), 2);
}

// The operations that replace or re-key one side depend on the cloud state and the switch.
TEST_F(SynchronizationContext, OverwritesRecreationAndPasswordChangeFollowTheCloudState) {
    // Locked cloud copy.
    EXPECT_FALSE(Impl().TryOverwriteLocalDatabase());
    EXPECT_FALSE(Impl().TryChangePassword(Password("new")));
    Impl().Unlock(Password("local"), true);  // nothing pending: cloud state 2
    ASSERT_EQ(Impl().GetCloudDatabaseState(), cloud_state::NothingToUnlock);
    EXPECT_FALSE(Impl().TryOverwriteCloudDatabase());
    EXPECT_FALSE(Impl().TryRecreateDatabase(Password("new")));
    EXPECT_EQ(m_synchronizer->Count("OverwriteCloudDatabase") + m_synchronizer->Count("DeleteAllCloudRecords"), 0);

    // A cloud copy under another password: the forced key replaces it.
    Impl().TryLock();
    m_synchronizer->cloudChanges = true;
    m_synchronizer->cloudPassword = "cloud";
    EXPECT_EQ(Impl().Unlock(Password("local"), true), key_setting::WrongPassword);
    EXPECT_TRUE(Impl().TryOverwriteCloudDatabase());
    EXPECT_EQ(m_synchronizer->cloudPassword, "local");
    EXPECT_EQ(Impl().GetCloudDatabaseState(), cloud_state::Unlocked);
    EXPECT_TRUE(Impl().TryOverwriteLocalDatabase());
    EXPECT_EQ(m_synchronizer->Count("OverwriteLocalDatabase"), 1);
    EXPECT_TRUE(Impl().TryChangePassword(Password("new")));
    EXPECT_EQ(m_synchronizer->cloudPassword, "new");
    m_synchronizer->changePasswordSucceeds = false;
    EXPECT_FALSE(Impl().TryChangePassword(Password("newer")));

    // Recreation deletes the cloud records first; a failed deletion sets no key.
    Impl().TryLock();
    m_synchronizer->deleteSucceeds = false;
    EXPECT_FALSE(Impl().TryRecreateDatabase(Password("fresh")));
    EXPECT_EQ(m_synchronizer->Key(), "");
    m_synchronizer->deleteSucceeds = true;
    EXPECT_TRUE(Impl().TryRecreateDatabase(Password("fresh")));
    EXPECT_EQ(m_synchronizer->Key(), "fresh");
    EXPECT_EQ(Impl().GetCloudDatabaseState(), cloud_state::NothingToUnlock);

    // Off: no overwrite and no change; recreation only sets the key.
    ASSERT_EQ(Public().DisableSynchronization(), oxa::sOk);
    Impl().TryLock();
    EXPECT_FALSE(Impl().TryOverwriteCloudDatabase());
    m_synchronizer->ClearCalls();
    EXPECT_TRUE(Impl().TryRecreateDatabase(Password("off")));
    EXPECT_EQ(m_synchronizer->Count("DeleteAllCloudRecords"), 0);
    EXPECT_FALSE(Impl().TryOverwriteLocalDatabase());
    EXPECT_FALSE(Impl().TryChangePassword(Password("new")));
}

// Queries and requests that go to the synchronizer whatever the switch says.
TEST_F(SynchronizationContext, QueriesAndRequests) {
    oxa::datetime_t time = 5;
    EXPECT_EQ(Public().GetLastSuccessfulSyncTime(time), oxa::eFail);
    EXPECT_EQ(time, 0);
    m_synchronizer->lastSyncTime = 133000000000000000;
    EXPECT_EQ(Public().GetLastSuccessfulSyncTime(time), oxa::sOk);
    EXPECT_EQ(time, 133000000000000000);

    ASSERT_EQ(Public().DisableSynchronization(), oxa::sOk);
    EXPECT_EQ(Public().Sycnhronize(), oxa::sOk);
    m_synchronizer->localChanges = true;
    EXPECT_TRUE(Impl().IsLocalChangesExists());
    Impl().SetFullDownloadCloudDatabaseMode();
    Impl().MarkDatabaseAsNotSynchronized();
    for (const char* call : {"Synchronize", "IsLocalChangesExists", "SetFullDownloadCloudDatabaseMode",
                             "MarkDatabaseAsNotSynchronized"}) {
        EXPECT_EQ(m_synchronizer->Count(call), 1) << call;
    }
}

// Creation: the faces, the synchronizer made once over this object and its database
// provider, contracts on a second Init and missing arguments; the destruction shuts the
// synchronizer down and detaches from the data-access provider; a failing synchronizer
// factory leaves nothing behind.
TEST_F(SynchronizationContext, CreationAndDestruction) {
    void* face = nullptr;
    EXPECT_EQ(m_context->QueryInterface(0, &face), oxa::sOk);
    EXPECT_EQ(face, static_cast<ISynchronizationContext*>(m_public.get()));
    static_cast<oxa::IObject*>(face)->Release();
    face = &face;
    EXPECT_EQ(m_public->QueryInterface(0x13c744b2u, &face), oxa::eNoInterface);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(m_synchronizer->callback, dynamic_cast<vlt::sync_db::ISynchronizationCallback*>(m_context.get()));
    ASSERT_NE(m_synchronizer->databaseProvider, nullptr);

    auto* impl = static_cast<vlt::bl::SynchronizationImpl*>(m_context.get());
    EXPECT_THROW(impl->Init(m_daoProvider, bl_test::FactoryOf(m_synchronizer)),
                 code_contracts::NotNullPointerException<code_contracts::RequireViolationException>);
    EXPECT_THROW(vlt::bl::CreateSynchronizationContextImpl(&m_services.locator, nullptr,
                                                           bl_test::FactoryOf(m_synchronizer)),
                 code_contracts::NullPointerException<code_contracts::RequireViolationException>);
    EXPECT_THROW(vlt::bl::CreateSynchronizationContextImpl(nullptr, m_daoProvider, bl_test::FactoryOf(m_synchronizer)),
                 code_contracts::NullPointerException<code_contracts::RequireViolationException>);

    const std::int32_t objects = oxa::detail::ModuleObjectCount();
    const auto daoProvider = boost::make_shared<FakeDaoProvider>();
    const auto synchronizer = boost::make_shared<FakeSynchronizer>();
    auto context = vlt::bl::CreateSynchronizationContextImpl(&m_services.locator, daoProvider,
                                                            bl_test::FactoryOf(synchronizer));
    EXPECT_FALSE(daoProvider->listener.expired());
    context.reset();
    EXPECT_EQ(synchronizer->Calls(), std::vector<std::string>{"Shutdown"});
    EXPECT_EQ(daoProvider->resets, 1);
    synchronizer->databaseProvider.reset();
    EXPECT_EQ(daoProvider->resets, 2) << "the database provider detaches again when it goes";

    // The library's own factory: no synchronizer is built yet, and the context goes again.
    EXPECT_THROW(vlt::bl::CreateSynchronizationContextImpl(&m_services.locator, daoProvider),
                 oxa::CheckResultFailedException);
    EXPECT_TRUE(daoProvider->listener.expired());
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), objects);
}

// The synchronizer's changes run through the data-access provider with the four results;
// its exceptions of its own reach the synchronizer.
TEST(DatabaseProvider, UpdateResults) {
    const auto daoProvider = boost::make_shared<FakeDaoProvider>();
    const auto provider = boost::make_shared<vlt::bl::DatabaseProviderImpl>();
    EXPECT_THROW(provider->Update([](const bl_test::DaoPtr&) {}),
                 code_contracts::NullPointerException<code_contracts::RequireViolationException>);
    provider->Init(daoProvider);
    struct Case {
        const char* name;
        std::function<void()> raise;
        update_result::Type result;
    };
    const std::vector<Case> cases = {
        {"ran", nullptr, update_result::Succeeded},
        {"vault locked", [] { throw vlt::bl::DaoInaccessibleException(); }, update_result::DatabaseInaccessible},
        {"lock refused", [] { throw vlt::bl::DaoLockException(); }, update_result::DatabaseLocked},
        {"data access failed", [] { throw vlt::bl::DaoProviderException("x"); }, update_result::DatabaseError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        daoProvider->raise = c.raise;
        int runs = 0;
        EXPECT_EQ(provider->Update([&](const bl_test::DaoPtr&) { ++runs; }), c.result);
        EXPECT_EQ(runs, c.raise ? 0 : 1);
    }
    daoProvider->raise = nullptr;
    EXPECT_THROW(provider->Update([](const bl_test::DaoPtr&) { throw std::runtime_error("merge"); }),
                 std::runtime_error);

    EXPECT_THROW(provider->Init(daoProvider),
                 code_contracts::NotNullPointerException<code_contracts::RequireViolationException>);
    vlt::bl::DatabaseProviderImpl unowned;
    EXPECT_THROW(unowned.Init(daoProvider), boost::bad_weak_ptr);
}

// Over a vault file: the function runs on the accessor's data-access object under the
// data-access lock; a locked vault or a business-logic transaction refuse it.
TEST(DatabaseProvider, UpdateOverAVaultFile) {
    vault_test::TempFolder folder;
    const bl_test::DaoPtr file = dao_test::OpenDao(folder.File("vault.db"), "pw");
    const auto daoProvider = boost::make_shared<vlt::bl::DaoProviderImpl>();
    const auto provider = boost::make_shared<vlt::bl::DatabaseProviderImpl>();
    provider->Init(daoProvider);
    const auto addMemo = [](const bl_test::DaoPtr& dao) { bl_test::AddMemo(dao, "cloud"); };

    EXPECT_EQ(provider->Update(addMemo), update_result::DatabaseInaccessible);
    daoProvider->SetDaoAccessor(vlt::dao::CreateDaoAccessor(file));
    EXPECT_EQ(provider->Update([&](const bl_test::DaoPtr& dao) {
                  EXPECT_TRUE(file->IsLocked());
                  addMemo(dao);
              }),
              update_result::Succeeded);
    EXPECT_EQ(bl_test::Memos(file), 1u);

    vlt::bl::helpers::DaoKeeper keeper;
    keeper.SetDao(file);
    ASSERT_EQ(keeper.BeginTransaction(), 0);
    EXPECT_EQ(provider->Update(addMemo), update_result::DatabaseLocked);
    keeper.Rollback();
    EXPECT_EQ(bl_test::Memos(file), 1u);
}

// Changes made by others reach the change handler while it is subscribed; the data-access
// provider's reference to a gone database provider is weak.
TEST(DatabaseProvider, ChangeNotices) {
    vault_test::TempFolder folder;
    const bl_test::DaoPtr file = dao_test::OpenDao(folder.File("vault.db"), "pw");
    const auto daoProvider = boost::make_shared<vlt::bl::DaoProviderImpl>();
    daoProvider->SetDaoAccessor(vlt::dao::CreateDaoAccessor(file));
    auto provider = boost::make_shared<vlt::bl::DatabaseProviderImpl>();
    provider->Init(daoProvider);
    const auto changeByOther = [&] {
        vlt::dao::CreateDaoAccessor(file)->Access([](const bl_test::DaoPtr& dao) { bl_test::AddMemo(dao, "x"); });
    };

    ChangeHandler handler;
    changeByOther();
    provider->Subscribe(&handler);
    changeByOther();
    EXPECT_EQ(handler.changes, 1);
    provider->Update([](const bl_test::DaoPtr& dao) { bl_test::AddMemo(dao, "own"); });
    EXPECT_EQ(handler.changes, 1) << "the synchronizer's own changes are not reported back";
    provider->Unsubscribe();
    changeByOther();
    EXPECT_EQ(handler.changes, 1);

    provider->Subscribe(&handler);
    provider.reset();
    changeByOther();
    EXPECT_EQ(handler.changes, 1);
}

}  // namespace
