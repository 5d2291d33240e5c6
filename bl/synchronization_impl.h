#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include <boost/shared_ptr.hpp>

#include "bl/database_provider_impl.h"
#include "bl/idao_provider.h"
#include "bl/isynchronization_context.h"
#include "bl/isynchronization_context_impl.h"
#include "bl/key_value_storage_manager.h"
#include "bl/vault_events.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/rtl/string.h"
#include "synchronizer/isynchronization_callback.h"
#include "synchronizer/isynchronizer.h"

namespace vlt::bl {

// The key under which the synchronization switch is stored.
inline constexpr const char* kSynchronizationAvailabilityKey = "SynchronizationAvailabilityPersistedKey";

// The switch that turns synchronization on or off, kept in key-value storage under one key
// as "true" or "false" so that it survives restarts. On unless "false" is stored (also when
// the stored value cannot be read).
class PersistedSynchronizationAvailabilityFlag {
public:
    // Reads the stored value. Require violation: an empty key; the storage manager's
    // exceptions when the locator offers no key-value storage.
    PersistedSynchronizationAvailabilityFlag(oxa::IServiceLocator* serviceLocator, const oxa::string8_t& key);

    // Stores value and takes it: true; false when it could not be stored (the old value
    // stays). Two calls never overlap, so the value always matches the last stored one.
    bool SetValue(bool value);
    bool GetValue();

private:
    helpers::KeyValueStorageManager m_keyValueStorageManager;
    oxa::string8_t m_key;
    std::recursive_mutex m_mutex;
    bool m_value = true;
};

// Makes the synchronizer over its owner's callback and database provider
// (vlt::sync_db::CreateSynchronizer in the library; tests give stand-ins).
using SynchronizerFactory = std::function<boost::shared_ptr<vlt::sync_db::ISynchronizer>(
    oxa::IServiceLocator*, vlt::sync_db::ISynchronizationCallback*,
    const boost::shared_ptr<vlt::sync_db::IDatabaseProvider>&)>;

// The vault's business-logic face of the cloud synchronizer: the clients' switch and status
// (ISynchronizationContext), the database object's operations on the cloud side
// (ISynchronizationContextImpl), and the receiver of the synchronizer's reports, which it
// keeps and forwards to the synchronization-status dispatcher.
//
// Built as oxa::Object<SynchronizationImpl, oxa::SimpleObjectFactory> through
// CreateSynchronizationContextImpl only; answers 0 and ISynchronizationContext, and
// ISynchronizationContextImpl. The synchronizer gets the callback face as a plain pointer.
//
// Contract violations and failing framework calls leave the operations as exceptions; only
// the expected outcomes become result codes.
//
// Locking: the status and the cloud state each have a recursive mutex held only to read or
// write that one value, never together and never while the synchronizer, the event sink or
// the storage is called. A sequence such as Unlock is therefore not atomic as a whole.
class SynchronizationImpl : public ISynchronizationContext,
                            public ISynchronizationContextImpl,
                            public vlt::sync_db::ISynchronizationCallback,
                            public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
public:
    using interfaces = oxa::interface_list<ISynchronizationContext, ISynchronizationContextImpl>;

    explicit SynchronizationImpl(oxa::IServiceLocator* serviceLocator);
    // Shuts the synchronizer down and detaches the database provider from the data-access
    // provider (both only when Init made them).
    ~SynchronizationImpl() override;

    // Makes the database provider over daoProvider and the synchronizer over it, once.
    // Require violations: a second Init, a null daoProvider.
    void Init(const boost::shared_ptr<IDaoProvider>& daoProvider, const SynchronizerFactory& makeSynchronizer);

    // ISynchronizationContext
    oxa::result_t GetSynchronizationStatus(synchronization_status::Type& status) override;
    oxa::result_t GetLastSuccessfulSyncTime(oxa::datetime_t& time) override;
    oxa::result_t Sycnhronize() override;
    oxa::result_t EnableSynchronization() override;
    oxa::result_t DisableSynchronization() override;
    oxa::result_t IsSynchronizationEnabled(bool& enabled) override;

    // ISynchronizationContextImpl
    bool IsCloudChangesExists() override;
    bool IsLocalChangesExists() override;
    bool TryLock() override;
    synchronization_key_setting_result::Type Unlock(const vlt::crypto::SafeString8_t& password, bool force) override;
    void OnLocalDatabaseUnlockFailed() override;
    cloud_database_state::Type GetCloudDatabaseState() override;
    bool TryChangePassword(const vlt::crypto::SafeString8_t& newPassword) override;
    bool TryRecreateDatabase(const vlt::crypto::SafeString8_t& password) override;
    bool TryOverwriteLocalDatabase() override;
    bool TryOverwriteCloudDatabase() override;
    void StartSynchronization() override;
    void SetFullDownloadCloudDatabaseMode() override;
    void MarkDatabaseAsNotSynchronized() override;

    // ISynchronizationCallback (the synchronizer's threads). A sink that cannot be obtained
    // throws oxa::CheckResultFailedException back into the synchronizer, after the status
    // was stored.
    void OnSynchronizationStarted() override;
    void OnSynchronizationFinished(vlt::sync_db::synchronization_result::Type result,
                                   bool cloudChangesApplied) override;
    void OnDownloadFailed() override;

private:
    void StopSynchronization();
    void DiscardSycnhronizerCryptoKey();
    void SetSynchronizerPassword(const vlt::crypto::SafeString8_t& password);
    void TryOverwriteLocalDatabaseImpl();
    void TryOverwriteCloudDatabaseImpl();
    bool IsEnabled() { return m_availabilityFlag.GetValue(); }
    void SetStatus(synchronization_status::Type status);
    void SetCloudState(cloud_database_state::Type state);
    // The synchronization-status dispatcher's event face, taken anew for every callback.
    oxa::objptr_t<ISynchronizationStatusEvent> StatusEvents();

    boost::shared_ptr<DatabaseProviderImpl> m_databaseProvider;
    boost::shared_ptr<vlt::sync_db::ISynchronizer> m_synchronizer;
    PersistedSynchronizationAvailabilityFlag m_availabilityFlag;
    std::recursive_mutex m_statusMutex;
    synchronization_status::Type m_synchronizationStatus = synchronization_status::NoError;
    std::recursive_mutex m_stateMutex;
    cloud_database_state::Type m_cloudDatabaseState = cloud_database_state::Locked;
};

// A new synchronization context over serviceLocator whose synchronizer reaches the vault
// through daoProvider, as its ISynchronizationContextImpl face holding one reference. A
// null locator or provider is a require violation; a failed creation throws
// oxa::CheckResultFailedException with its code, and an exception of Init leaves after the
// object was released.
oxa::objptr_t<ISynchronizationContextImpl> CreateSynchronizationContextImpl(
    oxa::IServiceLocator* serviceLocator, const boost::shared_ptr<IDaoProvider>& daoProvider);
// The same with the synchronizer that makeSynchronizer makes.
oxa::objptr_t<ISynchronizationContextImpl> CreateSynchronizationContextImpl(
    oxa::IServiceLocator* serviceLocator, const boost::shared_ptr<IDaoProvider>& daoProvider,
    const SynchronizerFactory& makeSynchronizer);

}  // namespace vlt::bl
