#include "bl/synchronization_impl.h"

#include <boost/make_shared.hpp>
#include <boost/optional.hpp>

#include "bl/check_result.h"
#include "code_contracts/boolean_contracts.h"
#include "code_contracts/pointer_contracts.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/object.h"
#include "synchronizer/create_synchronizer.h"

namespace vlt::bl {

namespace {

using code_contracts::RequireViolationException;
using Lock = std::lock_guard<std::recursive_mutex>;
namespace key_setting = synchronization_key_setting_result;
namespace decryption = vlt::sync_db::decryption_cloud_changes_result;
namespace run_result = vlt::sync_db::synchronization_result;

// The status that a run's result leaves; a result outside the known ones is a require
// violation.
synchronization_status::Type StatusOfRun(run_result::Type result) {
    switch (result) {
        case run_result::Successful:
            return synchronization_status::NoError;
        case run_result::InvalidKey:
            return synchronization_status::InvalidPassword;
        case run_result::UnsupportedRecordVersion:
            return synchronization_status::UnsupportedFormat;
        case run_result::InvalidCloudData:
            return synchronization_status::InvalidCloudData;
        case run_result::CloudUnavailable:
            return synchronization_status::CloudUnavailable;
        case run_result::DatabaseInaccessible:
        case run_result::DatabaseError:
            return synchronization_status::DatabaseFailure;
    }
    CODE_CONTRACTS_IS_TRUE(!"Invalid Synchronization Status", RequireViolationException);
    return synchronization_status::NoError;
}

// The cloud state that a check of the password against the pending cloud changes leaves.
cloud_database_state::Type CloudStateOfPasswordCheck(decryption::Type checked) {
    switch (checked) {
        case decryption::Success:
            return cloud_database_state::Unlocked;
        case decryption::NoCloudChanges:
            return cloud_database_state::NothingToUnlock;
        default:
            return cloud_database_state::Locked;
    }
}

// The status that such a check leaves.
synchronization_status::Type StatusOfPasswordCheck(decryption::Type checked) {
    switch (checked) {
        case decryption::DecryptionFailed:
            return synchronization_status::InvalidPassword;
        case decryption::UnsupportedVersion:
            return synchronization_status::UnsupportedFormat;
        case decryption::InvalidData:
            return synchronization_status::InvalidCloudData;
        default:
            return synchronization_status::NoError;
    }
}

}  // namespace

// ---- PersistedSynchronizationAvailabilityFlag ----

PersistedSynchronizationAvailabilityFlag::PersistedSynchronizationAvailabilityFlag(
    oxa::IServiceLocator* serviceLocator, const oxa::string8_t& key)
    : m_keyValueStorageManager(serviceLocator), m_key(key) {
    CODE_CONTRACTS_IS_FALSE(key.empty(), RequireViolationException);
    // Nothing stored, or a value that cannot be read, leaves synchronization on.
    boost::optional<bool> stored;
    if (m_keyValueStorageManager.TryRead(m_key, stored) && stored) m_value = *stored;
}

bool PersistedSynchronizationAvailabilityFlag::SetValue(bool value) {
    Lock lock(m_mutex);
    if (!m_keyValueStorageManager.TryWrite(m_key, value)) return false;
    m_value = value;
    return true;
}

bool PersistedSynchronizationAvailabilityFlag::GetValue() {
    Lock lock(m_mutex);
    return m_value;
}

// ---- SynchronizationImpl ----

SynchronizationImpl::SynchronizationImpl(oxa::IServiceLocator* serviceLocator)
    : ObjectRootEx(serviceLocator),
      m_availabilityFlag(serviceLocator, oxa::string8_t(kSynchronizationAvailabilityKey)) {}

// Init may not have run to its end (the object is released when it fails): the synchronizer
// and the provider are shut down only when they exist.
SynchronizationImpl::~SynchronizationImpl() {
    if (m_synchronizer) m_synchronizer->Shutdown();
    if (m_databaseProvider) m_databaseProvider->Deinit();
}

void SynchronizationImpl::Init(const boost::shared_ptr<IDaoProvider>& daoProvider,
                               const SynchronizerFactory& makeSynchronizer) {
    CODE_CONTRACTS_IS_NULL(m_databaseProvider, RequireViolationException);
    CODE_CONTRACTS_IS_NULL(m_synchronizer, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(daoProvider, RequireViolationException);
    m_databaseProvider = boost::make_shared<DatabaseProviderImpl>();
    m_databaseProvider->Init(daoProvider);
    // The synchronizer is not started here; StartSynchronization does that.
    m_synchronizer = makeSynchronizer(GetServiceLocator(), this,
                                      boost::shared_ptr<vlt::sync_db::IDatabaseProvider>(m_databaseProvider));
}

// ---- ISynchronizationContext ----

oxa::result_t SynchronizationImpl::GetSynchronizationStatus(synchronization_status::Type& status) {
    Lock lock(m_statusMutex);
    status = m_synchronizationStatus;
    return oxa::sOk;
}

oxa::result_t SynchronizationImpl::GetLastSuccessfulSyncTime(oxa::datetime_t& time) {
    return CODE_CONTRACTS_NOT_NULL(m_synchronizer, RequireViolationException)->GetLastSuccessfulSyncTime(time)
               ? oxa::sOk
               : oxa::eFail;
}

// Neither the switch nor the cloud state is looked at: with the cycle stopped the
// synchronizer only tries a download.
oxa::result_t SynchronizationImpl::Sycnhronize() {
    CODE_CONTRACTS_NOT_NULL(m_synchronizer, RequireViolationException)->Synchronize();
    return oxa::sOk;
}

oxa::result_t SynchronizationImpl::EnableSynchronization() {
    if (!m_availabilityFlag.SetValue(true)) return oxa::eFail;
    StartSynchronization();
    return oxa::sOk;
}

oxa::result_t SynchronizationImpl::DisableSynchronization() {
    if (!m_availabilityFlag.SetValue(false)) return oxa::eFail;
    StopSynchronization();
    return oxa::sOk;
}

oxa::result_t SynchronizationImpl::IsSynchronizationEnabled(bool& enabled) {
    enabled = IsEnabled();
    return oxa::sOk;
}

// ---- ISynchronizationContextImpl ----

bool SynchronizationImpl::IsCloudChangesExists() {
    CODE_CONTRACTS_NOT_NULL(m_synchronizer, RequireViolationException);
    return IsEnabled() && m_synchronizer->IsCloudChangesExists();
}

bool SynchronizationImpl::IsLocalChangesExists() {
    return CODE_CONTRACTS_NOT_NULL(m_synchronizer, RequireViolationException)->IsLocalChangesExists();
}

bool SynchronizationImpl::TryLock() {
    StopSynchronization();
    DiscardSycnhronizerCryptoKey();
    SetCloudState(cloud_database_state::Locked);
    return true;
}

void SynchronizationImpl::StopSynchronization() {
    CODE_CONTRACTS_NOT_NULL(m_synchronizer, RequireViolationException)->Stop();
}

void SynchronizationImpl::DiscardSycnhronizerCryptoKey() {
    CODE_CONTRACTS_NOT_NULL(m_synchronizer, RequireViolationException)->ResetKey();
}

// The password is already in page-locked memory that is wiped when freed, so it is handed
// on as it is, without a further copy.
void SynchronizationImpl::SetSynchronizerPassword(const vlt::crypto::SafeString8_t& password) {
    CODE_CONTRACTS_NOT_NULL(m_synchronizer, RequireViolationException)->SetPassword(password);
}

synchronization_key_setting_result::Type SynchronizationImpl::Unlock(const vlt::crypto::SafeString8_t& password,
                                                                     bool force) {
    if (GetCloudDatabaseState() == cloud_database_state::Unlocked) return key_setting::AlreadyUnlocked;
    decryption::Type checked =
        CODE_CONTRACTS_NOT_NULL(m_synchronizer, RequireViolationException)->CheckCloudChangesPassword(password);
    if (checked == decryption::Success || checked == decryption::NoCloudChanges || force) {
        SetSynchronizerPassword(password);
    }
    if (!IsEnabled()) checked = decryption::NoCloudChanges;
    SetCloudState(CloudStateOfPasswordCheck(checked));
    SetStatus(StatusOfPasswordCheck(checked));
    switch (checked) {
        case decryption::Success:
            return key_setting::KeySet;
        case decryption::NoCloudChanges:
            return key_setting::NothingToCheck;
        case decryption::DecryptionFailed:
            return key_setting::WrongPassword;
        case decryption::UnsupportedVersion:
            return key_setting::UnsupportedFormat;
        case decryption::InvalidData:
            return key_setting::DamagedChanges;
    }
    CODE_CONTRACTS_IS_TRUE(!"Invalid unlocking cloud changes result", RequireViolationException);
    return key_setting::WrongPassword;
}

void SynchronizationImpl::OnLocalDatabaseUnlockFailed() {
    if (!IsEnabled()) return;
    if (CODE_CONTRACTS_NOT_NULL(m_synchronizer, RequireViolationException)->DownloadCloudChanges() != 0) {
        SetStatus(synchronization_status::CloudUnavailable);
    }
}

cloud_database_state::Type SynchronizationImpl::GetCloudDatabaseState() {
    Lock lock(m_stateMutex);
    return m_cloudDatabaseState;
}

bool SynchronizationImpl::TryChangePassword(const vlt::crypto::SafeString8_t& newPassword) {
    CODE_CONTRACTS_NOT_NULL(m_synchronizer, RequireViolationException);
    if (GetCloudDatabaseState() == cloud_database_state::Locked || !IsEnabled()) return false;
    return m_synchronizer->ChangePassword(newPassword);
}

bool SynchronizationImpl::TryRecreateDatabase(const vlt::crypto::SafeString8_t& password) {
    CODE_CONTRACTS_NOT_NULL(m_synchronizer, RequireViolationException);
    if (GetCloudDatabaseState() != cloud_database_state::Locked) return false;
    if (IsEnabled() && !m_synchronizer->DeleteAllCloudRecords()) return false;
    // Forced, so that the key is set in any case.
    Unlock(password, true);
    return GetCloudDatabaseState() != cloud_database_state::Locked;
}

bool SynchronizationImpl::TryOverwriteLocalDatabase() {
    if (GetCloudDatabaseState() == cloud_database_state::Locked || !IsEnabled()) return false;
    TryOverwriteLocalDatabaseImpl();
    return true;
}

void SynchronizationImpl::TryOverwriteLocalDatabaseImpl() {
    CODE_CONTRACTS_NOT_NULL(m_synchronizer, RequireViolationException)->OverwriteLocalDatabase();
}

// The way out of a cloud copy under another password: Unlock with force set the key from
// the local password while the cloud copy stayed locked.
bool SynchronizationImpl::TryOverwriteCloudDatabase() {
    if (GetCloudDatabaseState() != cloud_database_state::Locked || !IsEnabled()) return false;
    TryOverwriteCloudDatabaseImpl();
    SetCloudState(cloud_database_state::Unlocked);
    return true;
}

void SynchronizationImpl::TryOverwriteCloudDatabaseImpl() {
    CODE_CONTRACTS_NOT_NULL(m_synchronizer, RequireViolationException)->OverwriteCloudDatabase();
}

void SynchronizationImpl::StartSynchronization() {
    CODE_CONTRACTS_NOT_NULL(m_synchronizer, RequireViolationException);
    if (IsEnabled()) m_synchronizer->Start();
}

void SynchronizationImpl::SetFullDownloadCloudDatabaseMode() {
    CODE_CONTRACTS_NOT_NULL(m_synchronizer, RequireViolationException)->SetFullDownloadCloudDatabaseMode();
}

void SynchronizationImpl::MarkDatabaseAsNotSynchronized() {
    CODE_CONTRACTS_NOT_NULL(m_synchronizer, RequireViolationException)->MarkDatabaseAsNotSynchronized();
}

// ---- ISynchronizationCallback ----

void SynchronizationImpl::OnSynchronizationStarted() { StatusEvents()->OnSynchronizationStarted(); }

void SynchronizationImpl::OnSynchronizationFinished(vlt::sync_db::synchronization_result::Type result,
                                                    bool cloudChangesApplied) {
    if (result == run_result::InvalidKey) SetCloudState(cloud_database_state::Locked);
    const synchronization_status::Type status = StatusOfRun(result);
    SetStatus(status);
    StatusEvents()->OnSynchronizationFinished(status, cloudChangesApplied);
}

void SynchronizationImpl::OnDownloadFailed() {
    SetStatus(synchronization_status::CloudUnavailable);
    StatusEvents()->OnDownloadFailed();
}

oxa::objptr_t<ISynchronizationStatusEvent> SynchronizationImpl::StatusEvents() {
    oxa::objptr_t<ISynchronizationStatusEvent> events =
        VLT_BL_QUERY_SERVICE(ISynchronizationStatusEvent, GetServiceLocator());
    if (!events) throw oxa::CheckResultFailedException(__FILE__, __LINE__, oxa::eNoInterface);
    return events;
}

void SynchronizationImpl::SetStatus(synchronization_status::Type status) {
    Lock lock(m_statusMutex);
    m_synchronizationStatus = status;
}

void SynchronizationImpl::SetCloudState(cloud_database_state::Type state) {
    Lock lock(m_stateMutex);
    m_cloudDatabaseState = state;
}

// ---- creation ----

oxa::objptr_t<ISynchronizationContextImpl> CreateSynchronizationContextImpl(
    oxa::IServiceLocator* serviceLocator, const boost::shared_ptr<IDaoProvider>& daoProvider,
    const SynchronizerFactory& makeSynchronizer) {
    CODE_CONTRACTS_NOT_NULL(serviceLocator, RequireViolationException);
    using SynchronizationObject = oxa::Object<SynchronizationImpl, oxa::SimpleObjectFactory>;
    SynchronizationObject* created = nullptr;
    VLT_BL_CHECK_RESULT(SynchronizationObject::Create(serviceLocator, &created));
    // Released on the way out, also when Init throws.
    const oxa::objptr_t<SynchronizationObject> object = oxa::objptr_t<SynchronizationObject>::adopt(created);
    object->Init(daoProvider, makeSynchronizer);
    return oxa::objptr_t<ISynchronizationContextImpl>(static_cast<ISynchronizationContextImpl*>(object.get()));
}

oxa::objptr_t<ISynchronizationContextImpl> CreateSynchronizationContextImpl(
    oxa::IServiceLocator* serviceLocator, const boost::shared_ptr<IDaoProvider>& daoProvider) {
    return CreateSynchronizationContextImpl(serviceLocator, daoProvider, &vlt::sync_db::CreateSynchronizer);
}

}  // namespace vlt::bl
