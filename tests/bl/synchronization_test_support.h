#pragma once

// Helpers of the synchronization-context and database-object tests: a synchronizer double
// whose answers the test sets and whose calls it records, a sink of the synchronization
// events, and the services those objects find in a process (settings over a file, the
// synchronization-status sink).

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "bl/synchronization_impl.h"
#include "bl/vault_events.h"
#include "code_contracts/boolean_contracts.h"
#include "database_context_test_support.h"
#include "settings_test_support.h"
#include "support/counted.h"
#include "synchronizer/isynchronizer.h"

namespace bl_test {

inline std::string Text(const vlt::crypto::SafeString8_t& secret) { return std::string(secret.begin(), secret.end()); }

// A synchronizer double. Its answers are fields; each call is recorded by name (with the
// password where one is given).
class FakeSynchronizer : public vlt::sync_db::ISynchronizer {
public:
    void Shutdown() override { Record("Shutdown"); }
    void SetKey(const boost::shared_ptr<vlt::crypto::IKey>&) override { Record("SetKey"); }
    boost::shared_ptr<vlt::crypto::IKey> GetKey() override { return {}; }
    std::uint32_t DownloadCloudChanges() override {
        Record("DownloadCloudChanges");
        return downloadFails ? 1u : 0u;
    }
    vlt::sync_db::decryption_cloud_changes_result::Type CheckCloudChangesPassword(
        const vlt::crypto::SafeString8_t& password) override {
        Record("CheckCloudChangesPassword " + Text(password));
        if (!cloudChanges) return vlt::sync_db::decryption_cloud_changes_result::NoCloudChanges;
        if (checkAnswer) return static_cast<vlt::sync_db::decryption_cloud_changes_result::Type>(*checkAnswer);
        return Text(password) == cloudPassword ? vlt::sync_db::decryption_cloud_changes_result::Success
                                               : vlt::sync_db::decryption_cloud_changes_result::DecryptionFailed;
    }
    void SetPassword(const vlt::crypto::SafeString8_t& password) override {
        Record("SetPassword " + Text(password));
        std::lock_guard<std::mutex> lock(m_mutex);
        key = Text(password);
    }
    void ResetKey() override {
        Record("ResetKey");
        std::lock_guard<std::mutex> lock(m_mutex);
        key.clear();
    }
    // Refuses to start without a key, as the synchronizer does.
    void Start() override {
        Record("Start");
        std::lock_guard<std::mutex> lock(m_mutex);
        CODE_CONTRACTS_IS_FALSE(key.empty(), code_contracts::RequireViolationException);
    }
    void Stop() override { Record("Stop"); }
    void Synchronize() override { Record("Synchronize"); }
    void OverwriteCloudDatabase() override {
        Record("OverwriteCloudDatabase");
        cloudPassword = Key();
    }
    void OverwriteLocalDatabase() override { Record("OverwriteLocalDatabase"); }
    bool IsCloudChangesExists() override {
        Record("IsCloudChangesExists");
        return cloudChanges;
    }
    void SetFullUploadMode() override { Record("SetFullUploadMode"); }
    void SetFullDownloadCloudDatabaseMode() override { Record("SetFullDownloadCloudDatabaseMode"); }
    bool ChangePassword(const vlt::crypto::SafeString8_t& password) override {
        Record("ChangePassword " + Text(password));
        if (!changePasswordSucceeds) return false;
        cloudPassword = Text(password);
        return true;
    }
    bool DeleteAllCloudRecords() override {
        Record("DeleteAllCloudRecords");
        if (!deleteSucceeds) return false;
        cloudChanges = false;
        return true;
    }
    bool IsLocalChangesExists() override {
        Record("IsLocalChangesExists");
        return localChanges;
    }
    bool GetLastSuccessfulSyncTime(oxa::datetime_t& time) override {
        Record("GetLastSuccessfulSyncTime");
        time = lastSyncTime;
        return lastSyncTime != 0;
    }
    void MarkDatabaseAsNotSynchronized() override { Record("MarkDatabaseAsNotSynchronized"); }

    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return calls;
    }
    int Count(const std::string& call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const std::string& c : calls) n += c == call ? 1 : 0;
        return n;
    }
    void ClearCalls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        calls.clear();
    }
    std::string Key() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return key;
    }

    // Whether cloud records with data are pending, and the password they open.
    bool cloudChanges = false;
    std::string cloudPassword;
    // When set, CheckCloudChangesPassword answers this while cloud changes are pending.
    std::optional<std::uint32_t> checkAnswer;
    bool localChanges = false;
    bool downloadFails = false;
    bool changePasswordSucceeds = true;
    bool deleteSucceeds = true;
    oxa::datetime_t lastSyncTime = 0;
    std::string key;
    std::vector<std::string> calls;

    // What the factory was given.
    vlt::sync_db::ISynchronizationCallback* callback = nullptr;
    boost::shared_ptr<vlt::sync_db::IDatabaseProvider> databaseProvider;

private:
    void Record(const std::string& call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        calls.push_back(call);
    }
    std::mutex m_mutex;
};

// A factory of synchronizers that hands out synchronizer and remembers what it was given.
inline vlt::bl::SynchronizerFactory FactoryOf(const boost::shared_ptr<FakeSynchronizer>& synchronizer) {
    return [synchronizer](oxa::IServiceLocator*, vlt::sync_db::ISynchronizationCallback* callback,
                          const boost::shared_ptr<vlt::sync_db::IDatabaseProvider>& provider) {
        synchronizer->callback = callback;
        synchronizer->databaseProvider = provider;
        return boost::shared_ptr<vlt::sync_db::ISynchronizer>(synchronizer);
    };
}

// Records the synchronization events it hears.
class SynchronizationSink : public oxa::test::Counted<vlt::bl::ISynchronizationStatusEvent>, public EventRecord {
public:
    oxa::result_t OnSynchronizationStarted() override {
        Add("started");
        return 0;
    }
    oxa::result_t OnSynchronizationFinished(vlt::bl::synchronization_status::Type status,
                                            bool cloudChangesApplied) override {
        Add("finished " + std::to_string(status.value()) + (cloudChangesApplied ? " applied" : ""));
        return 0;
    }
    oxa::result_t OnDownloadFailed() override {
        Add("download failed");
        return 0;
    }
};

// The settings of a process, the synchronization-status sink and the local-database-state
// sinks of the database context.
class SynchronizationServices : public vlt::bl::test::SettingsServices {
public:
    SynchronizationServices() {
        Put(oxa::iid_of<vlt::bl::ISynchronizationStatusEvent>, &sink);
        Put(oxa::iid_of<vlt::bl::ILocalDatabaseStateEvent>, &state);
        Put(oxa::iid_of<vlt::bl::IDatabaseLockEvent>, &lock);
        Put(oxa::iid_of<vlt::bl::IDataChangedEvents>, &changed);
        Put(oxa::iid_of<oxa::ITimer>, &timer);
    }
    ~SynchronizationServices() { locator.services.clear(); }

    // The text stored under key ("" when nothing is).
    std::string Stored(const char* key) {
        oxa::string16_t value;
        EXPECT_EQ(keyValueStorage->GetValue(oxa::string8_t(key), value), oxa::sOk);
        return oxa::text::Cast<std::string>(value);
    }
    void Store(const char* key, const std::string& text) {
        ASSERT_EQ(keyValueStorage->SetValue(oxa::string8_t(key), oxa::text::Cast<oxa::string16_t>(text)), oxa::sOk);
    }

    SynchronizationSink sink;
    StateSink state;
    LockSink lock;
    DataChangedSink changed;
    QueueTimer timer;
};

}  // namespace bl_test
