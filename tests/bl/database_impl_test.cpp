#include "bl/database_impl.h"

#include <optional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "bl/dao_provider_impl.h"
#include "bl/database_context_impl.h"
#include "bl/synchronization_impl.h"
#include "code_contracts/boolean_contracts.h"
#include "code_contracts/exceptions/require_violation_exception.h"
#include "synchronization_test_support.h"

namespace {

using bl_test::FakeSynchronizer;
using bl_test::Password;
using bl_test::Text;
using vlt::bl::DatabaseImpl;
using vlt::bl::UnlockingResult;
using Availability = vlt::bl::database_availability;
using State = vlt::bl::unlocking_state;
namespace local_result = vlt::bl::database_unlocking_result;
namespace decryption = vlt::sync_db::decryption_cloud_changes_result;
using DatabaseObject = oxa::Object<DatabaseImpl, oxa::LocatorObjectFactory>;

const char* const kFlagKey = "IncompleteChangingPasswordFlagKey";

// The local vault's context as a double: a vault file that exists or not, with one
// password; Unlock opens it with that password (or makes it when there is no file), unless
// the test fixes the answer.
class FakeDatabaseContext : public oxa::test::Counted<vlt::bl::IDatabaseContextImpl> {
public:
    void SetDatabasePath(const oxa::string16_t& p) override { path = p; }
    bool IsDatabaseFileExists() override {
        CODE_CONTRACTS_IS_FALSE(path.empty(), code_contracts::RequireViolationException);
        return fileExists;
    }
    bool TryLock() override {
        ++locks;
        if (refuseLock) return false;
        unlocked = false;
        return true;
    }
    bool CanUnlock(const vlt::crypto::SafeString8_t& p) override { return fileExists && Text(p) == password; }
    local_result::Type Unlock(const vlt::crypto::SafeString8_t& p) override {
        ++unlocks;
        if (unlocked) return local_result::AlreadyUnlocked;
        if (answer) return *answer;
        if (fileExists && Text(p) != password) return local_result::WrongPassword;
        fileExists = true;
        unlocked = true;
        password = Text(p);
        return local_result::Unlocked;
    }
    std::uint32_t GetContextState() override { return unlocked ? 1 : 0; }
    bool TryChangePassword(const vlt::crypto::SafeString8_t& p) override {
        ++passwordChanges;
        if (refuseChange || !unlocked) return false;
        password = Text(p);
        return true;
    }
    bool TryRecreateDatabase(const vlt::crypto::SafeString8_t& p) override {
        ++recreations;
        if (refuseRecreate || unlocked) return false;
        fileExists = true;
        unlocked = true;
        password = Text(p);
        return true;
    }
    boost::shared_ptr<vlt::bl::IDaoProvider> GetDaoProvider() override { return daoProvider; }

    oxa::string16_t path;
    bool fileExists = false;
    bool unlocked = false;
    std::string password;
    std::optional<local_result::Type> answer;
    bool refuseLock = false;
    bool refuseChange = false;
    bool refuseRecreate = false;
    int locks = 0;
    int unlocks = 0;
    int passwordChanges = 0;
    int recreations = 0;
    boost::shared_ptr<vlt::bl::DaoProviderImpl> daoProvider = boost::make_shared<vlt::bl::DaoProviderImpl>();
};

// The vault's key-value storage whose writes can be made to fail.
class FlakyKeyValueStorage : public oxa::test::Counted<vlt::IKeyValueStorage> {
public:
    explicit FlakyKeyValueStorage(vlt::IKeyValueStorage* inner) : m_inner(inner) {}
    oxa::result_t SetValue(const oxa::string8_t& key, const oxa::string16_t& value) override {
        return failWrites ? oxa::eFail : m_inner->SetValue(key, value);
    }
    oxa::result_t GetValue(const oxa::string8_t& key, oxa::string16_t& value) override {
        return m_inner->GetValue(key, value);
    }
    bool failWrites = false;

private:
    vlt::IKeyValueStorage* m_inner;
};

struct Unlocked {
    oxa::result_t code;
    std::uint32_t local;
    std::uint32_t cloud;
};

class DatabaseObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_services.Put(oxa::iid_of<vlt::IKeyValueStorage>, &m_storage);
        m_synchronizer = boost::make_shared<FakeSynchronizer>();
    }
    void TearDown() override {
        m_database.reset();
        m_cloud.reset();
    }

    // The database object over the local double and a synchronization context over the
    // synchronizer double.
    oxa::result_t Create() {
        m_database.reset();
        m_cloud.reset();
        vlt::bl::DatabaseHalvesMakers makers;
        makers.makeDatabaseContext = [this](oxa::IServiceLocator*) {
            return oxa::objptr_t<vlt::bl::IDatabaseContextImpl>(&m_local);
        };
        makers.makeSynchronizationContext = [this](oxa::IServiceLocator* locator,
                                                   const boost::shared_ptr<vlt::bl::IDaoProvider>& provider) {
            m_cloud = vlt::bl::CreateSynchronizationContextImpl(locator, provider, bl_test::FactoryOf(m_synchronizer));
            return m_cloud;
        };
        return oxa::CreateObject(&m_services.locator, m_database, makers);
    }
    // Created, the flag of an earlier run cleared, the path given.
    void Start() {
        m_services.Store(kFlagKey, "false");
        ASSERT_EQ(Create(), oxa::sOk);
        ASSERT_EQ(Db().Initialize(u"/vault"), oxa::sOk);
        m_synchronizer->ClearCalls();
    }

    DatabaseImpl& Db() { return *m_database; }
    Unlocked Unlock(const std::string& password) {
        UnlockingResult result{9, 9};
        const oxa::result_t code = Db().Unlock(Password(password), result);
        return {code, result.localDatabaseUnlockingResult, result.cloudDatabaseUnlockingResult};
    }
    // Unlock answers 0 with these two fields.
    void ExpectUnlock(const std::string& password, std::uint32_t local, std::uint32_t cloud) {
        const Unlocked result = Unlock(password);
        EXPECT_EQ(result.code, oxa::sOk);
        EXPECT_EQ(result.local, local);
        EXPECT_EQ(result.cloud, cloud);
    }
    State::Enum UnlockingState() {
        State::Type state = State::AllUnlocked;
        EXPECT_EQ(Db().GetDatabaseUnlockingState(state), oxa::sOk);
        return state;
    }
    Availability::Enum Available() {
        Availability::Type availability = Availability::Both;
        EXPECT_EQ(Db().GetDatabaseAvailability(availability), oxa::sOk);
        return availability;
    }
    void SetSynchronization(bool on) {
        oxa::objptr_t<vlt::bl::ISynchronizationContext> context;
        ASSERT_EQ(Db().GetSynchronizationContext(context.receive_typed()), oxa::sOk);
        // Switching on starts the synchronizer, which wants a key.
        if (on && m_synchronizer->Key().empty()) m_synchronizer->SetPassword(Password("any"));
        ASSERT_EQ(on ? context->EnableSynchronization() : context->DisableSynchronization(), oxa::sOk);
    }
    // The local vault file under localPassword, cloud changes under cloudPassword ("" for
    // none).
    void Halves(const std::string& localPassword, const std::string& cloudPassword) {
        m_local.fileExists = !localPassword.empty();
        m_local.password = localPassword;
        m_synchronizer->cloudChanges = !cloudPassword.empty();
        m_synchronizer->cloudPassword = cloudPassword;
    }

    bl_test::SynchronizationServices m_services;
    FlakyKeyValueStorage m_storage{m_services.keyValueStorage.get()};
    FakeDatabaseContext m_local;
    boost::shared_ptr<FakeSynchronizer> m_synchronizer;
    oxa::objptr_t<vlt::bl::ISynchronizationContextImpl> m_cloud;
    oxa::objptr_t<DatabaseObject> m_database;
};

// The flag of an interrupted password change: absent, empty or "true" make the first Unlock
// ask for a full download of the cloud copy and store "false"; "false" does not; anything
// else keeps the object from being made.
TEST_F(DatabaseObjectTest, TheFirstUnlockAfterAnInterruptedPasswordChangeDownloadsTheWholeCloudCopy) {
    struct Case {
        std::optional<std::string> stored;
        bool fullDownload;
    };
    const Case cases[] = {{std::nullopt, true}, {"", true}, {"true", true}, {"false", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(none)"));
        m_services.Store(kFlagKey, c.stored.value_or(""));
        ASSERT_EQ(Create(), oxa::sOk);
        ASSERT_EQ(Db().Initialize(u"/vault"), oxa::sOk);
        EXPECT_EQ(Unlock("pw").code, oxa::sOk);
        EXPECT_EQ(m_synchronizer->Count("SetFullDownloadCloudDatabaseMode"), c.fullDownload ? 1 : 0);
        EXPECT_EQ(m_services.Stored(kFlagKey), c.fullDownload ? "false" : c.stored.value_or(""));
        ASSERT_EQ(Db().Lock(), oxa::sOk);
        EXPECT_EQ(Unlock("pw").code, oxa::sOk);
        EXPECT_EQ(m_synchronizer->Count("SetFullDownloadCloudDatabaseMode"), c.fullDownload ? 1 : 0);
        Db().Lock();
        m_synchronizer->ClearCalls();
    }

    m_services.Store(kFlagKey, "maybe");
    m_services.locator.tracer.Clear();
    EXPECT_EQ(Create(), oxa::eFail);
    EXPECT_EQ(m_database, nullptr);
    EXPECT_EQ(m_services.locator.tracer.Count("bl\tDatabaseImpl::FinalConstruct() "), 1);
}

// A context that cannot be made, or a key-value storage that cannot be reached, keeps the
// object from being made.
TEST_F(DatabaseObjectTest, CreationFailures) {
    vlt::bl::DatabaseHalvesMakers makers = vlt::bl::DatabaseHalvesMakers::Library();
    makers.makeDatabaseContext = [](oxa::IServiceLocator*) { return oxa::objptr_t<vlt::bl::IDatabaseContextImpl>(); };
    EXPECT_EQ(oxa::CreateObject(&m_services.locator, m_database, makers), oxa::eFail);
    // The library's own halves: no synchronizer is built yet.
    EXPECT_EQ(oxa::CreateObject(&m_services.locator, m_database, vlt::bl::DatabaseHalvesMakers::Library()),
              oxa::eFail);
    m_services.Put(oxa::iid_of<vlt::IKeyValueStorage>, nullptr);
    EXPECT_EQ(Create(), oxa::eFail);
    EXPECT_EQ(m_database, nullptr);
}

// Initialize gives the path; a vault that is not there yet counts as never synchronized.
TEST_F(DatabaseObjectTest, InitializeMarksAMissingVaultAsNeverSynchronized) {
    ASSERT_EQ(Create(), oxa::sOk);
    EXPECT_EQ(Db().Initialize(u"/vault"), oxa::sOk);
    EXPECT_EQ(m_local.path, u"/vault");
    EXPECT_EQ(m_synchronizer->Count("MarkDatabaseAsNotSynchronized"), 1);
    m_local.fileExists = true;
    EXPECT_EQ(Db().Initialize(u"/vault"), oxa::sOk);
    EXPECT_EQ(m_synchronizer->Count("MarkDatabaseAsNotSynchronized"), 1);
    // An existence check that fails its contract counts as a missing vault.
    EXPECT_EQ(Db().Initialize(u""), oxa::sOk);
    EXPECT_EQ(m_synchronizer->Count("MarkDatabaseAsNotSynchronized"), 2);
}

// What exists and what is open, computed from the two halves at every call.
TEST_F(DatabaseObjectTest, AvailabilityAndUnlockingStates) {
    Start();
    struct AvailabilityCase {
        bool file;
        bool cloud;
        bool enabled;
        Availability::Enum expected;
    };
    const AvailabilityCase availability[] = {
        {false, false, true, Availability::Nothing},   {true, false, true, Availability::LocalOnly},
        {false, true, true, Availability::CloudOnly},  {true, true, true, Availability::Both},
        {true, true, false, Availability::LocalOnly},  {false, true, false, Availability::Nothing},
    };
    for (const AvailabilityCase& c : availability) {
        SCOPED_TRACE(testing::Message() << c.file << c.cloud << c.enabled);
        SetSynchronization(c.enabled);
        m_local.fileExists = c.file;
        m_synchronizer->cloudChanges = c.cloud;
        m_services.locator.tracer.Clear();
        EXPECT_EQ(Available(), c.expected);
        EXPECT_EQ(m_services.locator.tracer.Count("DatabaseImpl::GetDatabaseAvailability status = " +
                                                  std::to_string(static_cast<unsigned>(c.expected))),
                  1);
    }

    struct StateCase {
        bool local;
        vlt::bl::cloud_database_state::Type cloud;
        bool enabled;
        State::Enum expected;
    };
    const StateCase states[] = {
        {false, vlt::bl::cloud_database_state::Locked, true, State::NothingUnlocked},
        {true, vlt::bl::cloud_database_state::Locked, true, State::LocalUnlocked},
        {false, vlt::bl::cloud_database_state::Unlocked, true, State::CloudUnlocked},
        {true, vlt::bl::cloud_database_state::Unlocked, true, State::AllUnlocked},
        {true, vlt::bl::cloud_database_state::NothingToUnlock, true, State::AllUnlocked},
        {false, vlt::bl::cloud_database_state::NothingToUnlock, true, State::NothingUnlocked},
        {true, vlt::bl::cloud_database_state::Unlocked, false, State::LocalUnlocked},
        {false, vlt::bl::cloud_database_state::Unlocked, false, State::NothingUnlocked},
    };
    for (const StateCase& c : states) {
        SCOPED_TRACE(testing::Message() << c.local << c.cloud << c.enabled);
        SetSynchronization(true);
        m_cloud->TryLock();
        m_synchronizer->cloudChanges = c.cloud == vlt::bl::cloud_database_state::Unlocked;
        m_synchronizer->cloudPassword = "cloud";
        if (c.cloud != vlt::bl::cloud_database_state::Locked) m_cloud->Unlock(Password("cloud"), false);
        ASSERT_EQ(m_cloud->GetCloudDatabaseState(), c.cloud);
        if (!c.enabled) SetSynchronization(false);
        m_local.unlocked = c.local;
        m_services.locator.tracer.Clear();
        EXPECT_EQ(UnlockingState(), c.expected);
        EXPECT_EQ(m_services.locator.tracer.Count("DatabaseImpl::GetDatabaseUnlockingState state = " +
                                                  std::to_string(static_cast<unsigned>(c.expected))),
                  1);
    }
}

// One password opens both halves and starts synchronization; a second Unlock is refused
// with both fields 0; Lock closes both.
TEST_F(DatabaseObjectTest, OnePasswordUnlocksBothHalves) {
    Start();
    Halves("pw", "pw");
    ExpectUnlock("pw", 0, 0);
    EXPECT_EQ(UnlockingState(), State::AllUnlocked);
    EXPECT_EQ(m_synchronizer->Key(), "pw");
    EXPECT_EQ(m_synchronizer->Count("Start"), 1);

    const Unlocked again = Unlock("pw");
    EXPECT_EQ(again.code, oxa::eInvalidState);
    EXPECT_EQ(again.local, 0u);
    EXPECT_EQ(again.cloud, 0u);

    m_synchronizer->ClearCalls();
    EXPECT_EQ(Db().Lock(), oxa::sOk);
    EXPECT_EQ(UnlockingState(), State::NothingUnlocked);
    EXPECT_EQ(m_synchronizer->Count("Stop"), 1);
    EXPECT_EQ(m_synchronizer->Key(), "");

    // A half that refuses to lock: 0x8000004b, and the cloud side is left as it is.
    Unlock("pw");
    m_local.refuseLock = true;
    m_synchronizer->ClearCalls();
    EXPECT_EQ(Db().Lock(), oxa::eFail);
    EXPECT_EQ(m_synchronizer->Count("Stop"), 0);
}

// Each half's answer in UnlockingResult; a damaged local vault counts as never synchronized
// and a refused password has a download of cloud changes tried.
TEST_F(DatabaseObjectTest, UnlockReportsEachHalf) {
    struct Case {
        const char* name;
        std::optional<local_result::Type> local;
        std::optional<std::uint32_t> cloud;  // the password check's answer
        std::uint32_t localField;
        std::uint32_t cloudField;
        const char* sideCall;
    };
    const Case cases[] = {
        {"both refuse", local_result::WrongPassword, decryption::DecryptionFailed, 1, 1, "DownloadCloudChanges"},
        {"local damaged", local_result::DatabaseCorrupted, decryption::Success, 3, 0, "MarkDatabaseAsNotSynchronized"},
        {"local fails", local_result::UnknownError, decryption::DecryptionFailed, 4, 1, "DownloadCloudChanges"},
        {"cloud format", std::nullopt, decryption::UnsupportedVersion, 0, 2, nullptr},
        {"cloud damaged", std::nullopt, decryption::InvalidData, 0, 3, nullptr},
        {"cloud refuses", std::nullopt, decryption::DecryptionFailed, 0, 1, nullptr},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db().Lock();
        Halves("pw", "cloud");
        m_local.answer = c.local;
        m_synchronizer->checkAnswer = c.cloud;
        m_synchronizer->ClearCalls();
        ExpectUnlock("pw", c.localField, c.cloudField);
        if (c.sideCall) {
            EXPECT_EQ(m_synchronizer->Count(c.sideCall), 1);
        }
        EXPECT_EQ(m_synchronizer->Count("Start"), 0);
        EXPECT_EQ(m_local.recreations, 0);
    }
    // The key is set for a password that the local vault took.
    EXPECT_EQ(m_synchronizer->Key(), "pw");
}

// Only cloud changes and a password that they refuse: the local vault is not asked. A
// password that opens them makes the local vault anew under it.
TEST_F(DatabaseObjectTest, CloudOnlyVault) {
    Start();
    Halves("", "cloud");
    ASSERT_EQ(Available(), Availability::CloudOnly);
    ExpectUnlock("other", 1, 1);
    EXPECT_EQ(m_local.unlocks, 0);

    ExpectUnlock("cloud", 0, 0);
    EXPECT_EQ(m_local.password, "cloud");
    EXPECT_EQ(UnlockingState(), State::AllUnlocked);
    EXPECT_EQ(m_synchronizer->Count("Start"), 1);
}

// A password that opens the cloud copy but not the local vault, with nothing of the local
// vault waiting for upload: the local vault is made anew under it and filled from the cloud
// copy within the same call.
TEST_F(DatabaseObjectTest, ConflictWithoutLocalChangesRemakesTheLocalVault) {
    Start();
    Halves("old", "new");
    ExpectUnlock("new", 1, 0);
    EXPECT_EQ(m_local.recreations, 1);
    EXPECT_EQ(m_local.password, "new");
    EXPECT_EQ(m_synchronizer->Count("OverwriteLocalDatabase"), 1);
    EXPECT_EQ(UnlockingState(), State::AllUnlocked);
    EXPECT_GE(m_synchronizer->Count("Start"), 1);
    EXPECT_EQ(Db().ChangePassword(Password("newer")), oxa::sOk) << "no conflict is left open";
}

// The same with local changes waiting: the conflict stays open (state 2) until the local
// password opens the local vault, which is then re-keyed to the cloud password.
TEST_F(DatabaseObjectTest, ConflictWithLocalChangesIsResolvedByTheLocalPassword) {
    Start();
    Halves("old", "new");
    m_synchronizer->localChanges = true;
    ExpectUnlock("new", 1, 0);
    EXPECT_EQ(UnlockingState(), State::CloudUnlocked);
    EXPECT_EQ(m_local.recreations, 0);
    EXPECT_EQ(Db().OverwriteCloudDatabase(), oxa::eInvalidState);
    EXPECT_EQ(Db().ChangePassword(Password("x")), oxa::eInvalidState);
    EXPECT_EQ(m_synchronizer->Count("Start"), 0);

    ExpectUnlock("old", 0, 0);
    EXPECT_EQ(m_local.password, "new");
    EXPECT_EQ(UnlockingState(), State::AllUnlocked);
    EXPECT_EQ(m_synchronizer->Count("Start"), 1);
}

// A conflict that cannot be resolved: 0x8000004b, the conflict stays (no password change,
// no synchronization) until Lock.
TEST_F(DatabaseObjectTest, UnresolvedConflictStaysOpenUntilLock) {
    Start();
    Halves("old", "new");
    m_synchronizer->localChanges = true;
    Unlock("new");
    m_local.refuseChange = true;
    EXPECT_EQ(Unlock("old").code, oxa::eFail);
    EXPECT_EQ(UnlockingState(), State::AllUnlocked);
    EXPECT_EQ(Db().ChangePassword(Password("x")), oxa::eInvalidState);
    EXPECT_EQ(m_synchronizer->Count("Start"), 0);

    ASSERT_EQ(Db().Lock(), oxa::sOk);
    m_local.refuseChange = false;
    // The local password does not open the cloud copy.
    ExpectUnlock("old", 0, 1);
    EXPECT_EQ(m_local.password, "old");
}

// While only the cloud copy is open, the local vault may be made anew from it; a failure to
// make it leaves the cloud side unasked.
TEST_F(DatabaseObjectTest, OverwriteLocalDatabase) {
    Start();
    Halves("old", "new");
    m_synchronizer->localChanges = true;
    EXPECT_EQ(Db().OverwriteLocalDatabase(), oxa::eInvalidState);
    Unlock("new");
    m_local.refuseRecreate = true;
    EXPECT_EQ(Db().OverwriteLocalDatabase(), oxa::eFail);
    EXPECT_EQ(m_synchronizer->Count("OverwriteLocalDatabase"), 0);
    m_local.refuseRecreate = false;
    EXPECT_EQ(Db().OverwriteLocalDatabase(), oxa::sOk);
    EXPECT_EQ(m_local.password, "new");
    EXPECT_EQ(m_synchronizer->Count("OverwriteLocalDatabase"), 1);
    EXPECT_EQ(UnlockingState(), State::AllUnlocked);
    EXPECT_EQ(m_synchronizer->Count("Start"), 1);
}

// A password that opens the local vault but not the cloud copy: state 1, and the cloud copy
// may be replaced by the local vault (not while synchronization is off).
TEST_F(DatabaseObjectTest, OverwriteCloudDatabase) {
    Start();
    Halves("local", "cloud");
    ExpectUnlock("local", 0, 1);
    EXPECT_EQ(UnlockingState(), State::LocalUnlocked);
    EXPECT_EQ(Db().OverwriteLocalDatabase(), oxa::eInvalidState);

    SetSynchronization(false);
    EXPECT_EQ(Db().OverwriteCloudDatabase(), oxa::eFail);
    SetSynchronization(true);
    m_synchronizer->ClearCalls();
    EXPECT_EQ(Db().OverwriteCloudDatabase(), oxa::sOk);
    EXPECT_EQ(m_synchronizer->cloudPassword, "local");
    EXPECT_EQ(UnlockingState(), State::AllUnlocked);
    EXPECT_EQ(m_synchronizer->Count("Start"), 1);
}

// A password change runs on the cloud side first, then on the local vault, with the flag of
// an interrupted change stored around it.
TEST_F(DatabaseObjectTest, ChangePassword) {
    Start();
    EXPECT_EQ(Db().ChangePassword(Password("new")), oxa::eInvalidState) << "locked";
    Halves("pw", "pw");
    Unlock("pw");

    m_storage.failWrites = true;
    EXPECT_EQ(Db().ChangePassword(Password("new")), oxa::eFail);
    m_storage.failWrites = false;
    EXPECT_EQ(m_synchronizer->Count("ChangePassword new"), 0);

    m_synchronizer->changePasswordSucceeds = false;
    EXPECT_EQ(Db().ChangePassword(Password("new")), vlt::bl::eCloudPasswordNotChanged);
    EXPECT_EQ(m_local.passwordChanges, 0);
    EXPECT_EQ(m_services.Stored(kFlagKey), "false");

    m_synchronizer->changePasswordSucceeds = true;
    m_local.refuseChange = true;
    m_synchronizer->ClearCalls();
    EXPECT_EQ(Db().ChangePassword(Password("new")), vlt::bl::eLocalPasswordNotChanged);
    EXPECT_EQ(m_synchronizer->Count("SetFullDownloadCloudDatabaseMode"), 1);
    EXPECT_EQ(m_services.Stored(kFlagKey), "false");

    m_local.refuseChange = false;
    EXPECT_EQ(Db().ChangePassword(Password("newer")), oxa::sOk);
    EXPECT_EQ(m_local.password, "newer");
    EXPECT_EQ(m_synchronizer->cloudPassword, "newer");
    EXPECT_EQ(m_services.Stored(kFlagKey), "false");

    SetSynchronization(false);
    EXPECT_EQ(Db().ChangePassword(Password("newest")), oxa::eInvalidState) << "synchronization off";
}

// A change whose flag could not be stored stays noted in memory: the next Unlock asks for a
// full download.
TEST_F(DatabaseObjectTest, AFailedFlagWriteIsNotedForTheNextUnlock) {
    Start();
    Halves("pw", "pw");
    Unlock("pw");
    m_storage.failWrites = true;
    ASSERT_EQ(Db().ChangePassword(Password("new")), oxa::eFail);
    m_storage.failWrites = false;
    Db().Lock();
    m_synchronizer->ClearCalls();
    Unlock("pw");
    EXPECT_EQ(m_synchronizer->Count("SetFullDownloadCloudDatabaseMode"), 1);
}

// RecreateDatabases locks the vault, marks it never synchronized and makes both halves anew.
TEST_F(DatabaseObjectTest, RecreateDatabases) {
    Start();
    Halves("pw", "pw");
    Unlock("pw");
    m_local.refuseLock = true;
    EXPECT_EQ(Db().RecreateDatabases(Password("fresh")), oxa::eInvalidState);
    EXPECT_EQ(m_local.recreations, 0);
    m_local.refuseLock = false;

    m_local.refuseRecreate = true;
    m_synchronizer->ClearCalls();
    EXPECT_EQ(Db().RecreateDatabases(Password("fresh")), oxa::eFail);
    EXPECT_EQ(m_synchronizer->Count("MarkDatabaseAsNotSynchronized"), 1);
    EXPECT_EQ(m_synchronizer->Count("DeleteAllCloudRecords"), 0) << "the cloud side is not asked";
    m_local.refuseRecreate = false;

    m_synchronizer->ClearCalls();
    EXPECT_EQ(Db().RecreateDatabases(Password("fresh")), oxa::sOk);
    EXPECT_EQ(m_local.password, "fresh");
    EXPECT_EQ(m_synchronizer->Count("DeleteAllCloudRecords"), 1);
    EXPECT_EQ(m_synchronizer->Key(), "fresh");
    EXPECT_EQ(UnlockingState(), State::AllUnlocked);
    EXPECT_EQ(m_synchronizer->Count("Start"), 1);
}

// With synchronization off only the local vault counts: Unlock can be repeated and never
// starts synchronization.
TEST_F(DatabaseObjectTest, SynchronizationOff) {
    Start();
    SetSynchronization(false);
    Halves("pw", "pw");
    m_synchronizer->ClearCalls();
    ExpectUnlock("pw", 0, 0);
    EXPECT_EQ(UnlockingState(), State::LocalUnlocked);
    ExpectUnlock("pw", 0, 0);
    EXPECT_EQ(m_synchronizer->Count("Start"), 0);
    EXPECT_EQ(Db().ChangePassword(Password("new")), oxa::eInvalidState);
}

// The faces, the two contexts, the password check and the mark of a locked vault.
TEST_F(DatabaseObjectTest, FacesContextsAndChecks) {
    Start();
    void* face = nullptr;
    EXPECT_EQ(m_database->QueryInterface(oxa::iid_of<vlt::bl::IDatabaseImpl>, &face), oxa::sOk);
    EXPECT_EQ(face, static_cast<vlt::bl::IDatabaseImpl*>(m_database.get()));
    static_cast<oxa::IObject*>(face)->Release();
    EXPECT_EQ(m_database->QueryInterface(0, &face), oxa::sOk);
    EXPECT_EQ(face, static_cast<vlt::bl::IDatabase*>(m_database.get()));
    static_cast<oxa::IObject*>(face)->Release();
    EXPECT_EQ(m_database->QueryInterface(0x5a658bfcu, &face), oxa::eNoInterface);
    EXPECT_EQ(face, nullptr);

    oxa::objptr_t<vlt::bl::ISynchronizationContext> synchronization;
    EXPECT_EQ(Db().GetSynchronizationContext(synchronization.receive_typed()), oxa::sOk);
    oxa::objptr_t<vlt::bl::ISynchronizationContext> expected;
    m_cloud->QueryInterface(oxa::iid_of<vlt::bl::ISynchronizationContext>, expected.receive());
    EXPECT_EQ(synchronization, expected);
    // The double offers no IDatabaseContext.
    vlt::bl::IDatabaseContext* context = nullptr;
    m_services.locator.tracer.Clear();
    EXPECT_EQ(Db().GetDatabaseContext(&context), oxa::eFail);
    EXPECT_EQ(m_services.locator.tracer.Count("bl\tDatabaseImpl::GetDatabaseContext() "), 1);

    Halves("pw", "");
    EXPECT_EQ(Db().CheckLocalDatabasePassword(Password("pw")), oxa::sOk);
    EXPECT_EQ(Db().CheckLocalDatabasePassword(Password("other")), oxa::sFalse);
    EXPECT_EQ(UnlockingState(), State::NothingUnlocked);

    EXPECT_TRUE(Db().TryMarkDatabaseAsNotSynchronized());
    EXPECT_EQ(m_synchronizer->Count("MarkDatabaseAsNotSynchronized"), 1);
    Unlock("pw");
    EXPECT_FALSE(Db().TryMarkDatabaseAsNotSynchronized());
    EXPECT_EQ(m_synchronizer->Count("MarkDatabaseAsNotSynchronized"), 1);
}

// Over a vault file: the library's database context with the synchronization context over
// a synchronizer double; the synchronizer's changes reach the vault only while it is open.
TEST(DatabaseObjectOverAVault, Lifecycle) {
    bl_test::SynchronizationServices services;
    vault_test::TempFolder folder;
    const auto synchronizer = boost::make_shared<FakeSynchronizer>();
    vlt::bl::DatabaseHalvesMakers makers = vlt::bl::DatabaseHalvesMakers::Library();
    makers.makeSynchronizationContext = [&](oxa::IServiceLocator* locator,
                                            const boost::shared_ptr<vlt::bl::IDaoProvider>& provider) {
        return vlt::bl::CreateSynchronizationContextImpl(locator, provider, bl_test::FactoryOf(synchronizer));
    };
    oxa::objptr_t<DatabaseObject> database;
    ASSERT_EQ(oxa::CreateObject(&services.locator, database, makers), oxa::sOk);
    ASSERT_EQ(database->Initialize(bl_test::Utf16(folder.File("vault.db"))), oxa::sOk);
    EXPECT_EQ(synchronizer->Count("MarkDatabaseAsNotSynchronized"), 1);
    Availability::Type availability;
    ASSERT_EQ(database->GetDatabaseAvailability(availability), oxa::sOk);
    EXPECT_EQ(availability, Availability::Nothing);

    UnlockingResult result{9, 9};
    ASSERT_EQ(database->Unlock(Password("pw"), result), oxa::sOk);
    EXPECT_EQ(result.localDatabaseUnlockingResult, 0u);
    EXPECT_EQ(result.cloudDatabaseUnlockingResult, 0u);
    State::Type state;
    ASSERT_EQ(database->GetDatabaseUnlockingState(state), oxa::sOk);
    EXPECT_EQ(state, State::AllUnlocked);
    EXPECT_EQ(synchronizer->Count("Start"), 1);
    EXPECT_EQ(services.state.Events(), std::vector<std::string>{"unlocked"});

    const auto update = [&] {
        return synchronizer->databaseProvider->Update(
            [](const bl_test::DaoPtr& dao) { bl_test::AddMemo(dao, "from the cloud"); });
    };
    EXPECT_EQ(update(), vlt::sync_db::database_update_result::Succeeded);
    oxa::objptr_t<vlt::bl::IDatabaseContext> context;
    ASSERT_EQ(database->GetDatabaseContext(context.receive_typed()), oxa::sOk);
    ASSERT_EQ(context->BeginTransaction(), oxa::sOk);
    EXPECT_EQ(update(), vlt::sync_db::database_update_result::DatabaseLocked);
    context->Rollback();

    ASSERT_EQ(database->ChangePassword(Password("pw2")), oxa::sOk);
    ASSERT_EQ(database->Lock(), oxa::sOk);
    EXPECT_EQ(update(), vlt::sync_db::database_update_result::DatabaseInaccessible);
    ASSERT_EQ(database->GetDatabaseAvailability(availability), oxa::sOk);
    EXPECT_EQ(availability, Availability::LocalOnly);
    EXPECT_EQ(database->CheckLocalDatabasePassword(Password("pw2")), oxa::sOk);
    EXPECT_EQ(database->CheckLocalDatabasePassword(Password("pw")), oxa::sFalse);

    ASSERT_EQ(database->Unlock(Password("pw"), result), oxa::sOk);
    EXPECT_EQ(result.localDatabaseUnlockingResult, 1u);
    ASSERT_EQ(database->Unlock(Password("pw2"), result), oxa::sOk);
    EXPECT_EQ(result.localDatabaseUnlockingResult, 0u);
    vlt::bl::ActiveEntitiesNumber number;
    EXPECT_EQ(context->GetActiveEntitiesNumber(&number), oxa::sOk);

    ASSERT_EQ(database->RecreateDatabases(Password("fresh")), oxa::sOk);
    ASSERT_EQ(database->GetDatabaseUnlockingState(state), oxa::sOk);
    EXPECT_EQ(state, State::AllUnlocked);
    ASSERT_EQ(database->Lock(), oxa::sOk);
    EXPECT_EQ(database->CheckLocalDatabasePassword(Password("fresh")), oxa::sOk);
    context.reset();
    database.reset();
    EXPECT_EQ(synchronizer->Count("Shutdown"), 1);
}

}  // namespace
