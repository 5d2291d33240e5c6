#include "bl/database_impl.h"

#include <boost/optional.hpp>

#include "bl/bl_trace.h"
#include "bl/check_result.h"
#include "bl/database_context_impl.h"
#include "bl/exception_dispatching.h"
#include "bl/synchronization_impl.h"
#include "code_contracts/boolean_contracts.h"
#include "code_contracts/exceptions/contract_violation_exception.h"
#include "code_contracts/pointer_contracts.h"
#include "oxa/rtl/exception.h"

namespace vlt::bl {

namespace {

using code_contracts::RequireViolationException;
namespace local_result = database_unlocking_result;
namespace cloud_result = synchronization_key_setting_result;

constexpr oxa::ITracer::TraceLevel kDebug = oxa::ITracer::kDebug;

// The local half of UnlockingResult.
std::uint32_t LocalUnlockingResult(local_result::Type local) {
    switch (local) {
        case local_result::Unlocked:
        case local_result::AlreadyUnlocked:
            return 0;
        case local_result::WrongPassword:
            return 1;
        case local_result::DatabaseCorrupted:
            return 3;
        default:
            return 4;
    }
}

// The cloud half of UnlockingResult.
std::uint32_t CloudUnlockingResult(cloud_result::Type cloud) {
    switch (cloud) {
        case cloud_result::KeySet:
        case cloud_result::AlreadyUnlocked:
        case cloud_result::NothingToCheck:
            return 0;
        case cloud_result::WrongPassword:
            return 1;
        case cloud_result::UnsupportedFormat:
            return 2;
        case cloud_result::DamagedChanges:
            return 3;
        default:
            return 4;
    }
}

}  // namespace

DatabaseHalvesMakers DatabaseHalvesMakers::Library() {
    DatabaseHalvesMakers makers;
    makers.makeDatabaseContext = [](oxa::IServiceLocator* serviceLocator) {
        return CreateDatabaseContextImpl(serviceLocator);
    };
    makers.makeSynchronizationContext = [](oxa::IServiceLocator* serviceLocator,
                                           const boost::shared_ptr<IDaoProvider>& daoProvider) {
        return CreateSynchronizationContextImpl(serviceLocator, daoProvider);
    };
    return makers;
}

DatabaseImpl::DatabaseImpl(oxa::IServiceLocator* serviceLocator, const DatabaseHalvesMakers& makers)
    : ObjectRootEx(serviceLocator), m_makers(makers) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseImpl::DatabaseImpl");
}

oxa::result_t DatabaseImpl::FinalConstruct() {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseImpl::FinalConstruct");
    try {
        CreateObjects();
        // Nothing stored, or an empty text, counts as a change that was cut off.
        m_incompleteChangingPasswordFlag = true;
        boost::optional<bool> stored;
        if (!m_keyValueStorageManager->TryRead(oxa::string8_t(kIncompleteChangingPasswordFlagKey), stored)) {
            VLT_BL_CHECK_RESULT(oxa::eFail);
        }
        if (stored) m_incompleteChangingPasswordFlag = *stored;
    } catch (...) {
        ManageContextException(GetServiceLocator(), "DatabaseImpl::FinalConstruct");
        return oxa::eFail;
    }
    return oxa::sOk;
}

void DatabaseImpl::CreateObjects() {
    m_databaseContext = m_makers.makeDatabaseContext(GetServiceLocator());
    CODE_CONTRACTS_NOT_NULL(m_databaseContext, RequireViolationException);
    m_synchronization = m_makers.makeSynchronizationContext(GetServiceLocator(), m_databaseContext->GetDaoProvider());
    CODE_CONTRACTS_NOT_NULL(m_synchronization, RequireViolationException);
    m_keyValueStorageManager = std::make_unique<helpers::KeyValueStorageManager>(GetServiceLocator());
}

// ---- IDatabase ----

oxa::result_t DatabaseImpl::Initialize(const oxa::string16_t& path) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseImpl::Initialize");
    try {
        CODE_CONTRACTS_NOT_NULL(m_databaseContext, RequireViolationException)->SetDatabasePath(path);
        bool exists = false;
        try {
            exists = m_databaseContext->IsDatabaseFileExists();
        } catch (const code_contracts::ContractViolationException&) {
            exists = false;
        }
        // A vault that is not there yet has never been synchronized.
        if (!exists) CODE_CONTRACTS_NOT_NULL(m_synchronization, RequireViolationException)->MarkDatabaseAsNotSynchronized();
        return oxa::sOk;
    } catch (...) {
        return ManageContextException(GetServiceLocator(), "DatabaseImpl::Initialize");
    }
}

oxa::result_t DatabaseImpl::GetDatabaseAvailability(database_availability::Type& availability) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseImpl::GetDatabaseAvailability");
    try {
        const bool local = CODE_CONTRACTS_NOT_NULL(m_databaseContext, RequireViolationException)->IsDatabaseFileExists();
        const bool cloud = CODE_CONTRACTS_NOT_NULL(m_synchronization, RequireViolationException)->IsCloudChangesExists();
        const database_availability::Type computed = local && cloud ? database_availability::Both
                                                     : local        ? database_availability::LocalOnly
                                                     : cloud        ? database_availability::CloudOnly
                                                                    : database_availability::Nothing;
        Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseImpl::GetDatabaseAvailability status = ",
              computed.value());
        availability = computed;
        return oxa::sOk;
    } catch (...) {
        return ManageContextException(GetServiceLocator(), "DatabaseImpl::GetDatabaseAvailability");
    }
}

oxa::result_t DatabaseImpl::Lock() {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseImpl::Lock");
    try {
        if (!CODE_CONTRACTS_NOT_NULL(m_databaseContext, RequireViolationException)->TryLock()) {
            VLT_BL_CHECK_RESULT(oxa::eFail);
        }
        if (!CODE_CONTRACTS_NOT_NULL(m_synchronization, RequireViolationException)->TryLock()) {
            VLT_BL_CHECK_RESULT(oxa::eFail);
        }
        CloseConflict();
        return oxa::sOk;
    } catch (...) {
        return ManageContextException(GetServiceLocator(), "DatabaseImpl::Lock");
    }
}

oxa::result_t DatabaseImpl::Unlock(const vlt::crypto::SafeString8_t& password, UnlockingResult& result) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseImpl::Unlock");
    result.localDatabaseUnlockingResult = 0;
    result.cloudDatabaseUnlockingResult = 0;
    try {
        if (IsAllDatabasesUnlocked()) return oxa::eInvalidState;
        const auto& databaseContext = CODE_CONTRACTS_NOT_NULL(m_databaseContext, RequireViolationException);
        const auto& synchronization = CODE_CONTRACTS_NOT_NULL(m_synchronization, RequireViolationException);

        // A password change that was cut off may have left the halves apart: the cloud copy
        // is taken whole at the next synchronization.
        if (m_incompleteChangingPasswordFlag) {
            synchronization->SetFullDownloadCloudDatabaseMode();
            StoreIncompleteChangingPasswordFlag(false);
        }

        database_availability::Type availability;
        VLT_BL_CHECK_RESULT(GetDatabaseAvailability(availability));
        local_result::Type local = local_result::UnknownError;
        cloud_result::Type cloud = cloud_result::WrongPassword;
        if (availability == database_availability::CloudOnly) {
            cloud = synchronization->Unlock(password, false);
            local = cloud > cloud_result::AlreadyUnlocked ? local_result::WrongPassword
                                                          : databaseContext->Unlock(password);
        } else {
            local = databaseContext->Unlock(password);
            if (local == local_result::DatabaseCorrupted) synchronization->MarkDatabaseAsNotSynchronized();
            if (local == local_result::WrongPassword || local == local_result::UnknownError) {
                synchronization->OnLocalDatabaseUnlockFailed();
            }
            cloud = synchronization->Unlock(password, local == local_result::Unlocked);
        }
        result.localDatabaseUnlockingResult = LocalUnlockingResult(local);
        result.cloudDatabaseUnlockingResult = CloudUnlockingResult(cloud);
        if (result.localDatabaseUnlockingResult > 1 || result.cloudDatabaseUnlockingResult > 1) return oxa::sOk;

        // The password set the cloud key now but did not newly open the local vault.
        if (cloud == cloud_result::KeySet && local != local_result::Unlocked) {
            OpenConflict(password);
            const unlocking_state::Type state = UnlockingState();
            const bool localLocked =
                state == unlocking_state::NothingUnlocked || state == unlocking_state::CloudUnlocked;
            // Nothing of the local vault would be lost: it is made anew from the cloud copy.
            if (localLocked && !synchronization->IsLocalChangesExists()) OverwriteLocalDatabase();
        }
        if (IsAllDatabasesUnlocked()) {
            if (IsConflictedState() && !TryResolveConflict()) return oxa::eFail;
            StartSynchronization();
        }
        return oxa::sOk;
    } catch (...) {
        ManageContextException(GetServiceLocator(), "DatabaseImpl::Unlock");
        return oxa::eFail;
    }
}

oxa::result_t DatabaseImpl::GetDatabaseUnlockingState(unlocking_state::Type& state) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseImpl::GetDatabaseUnlockingState");
    try {
        const bool local = CODE_CONTRACTS_NOT_NULL(m_databaseContext, RequireViolationException)->GetContextState() == 1;
        const cloud_database_state::Type cloud =
            CODE_CONTRACTS_NOT_NULL(m_synchronization, RequireViolationException)->GetCloudDatabaseState();
        unlocking_state::Type computed;
        if (!IsSynchronizationEnabled()) {
            computed = local ? unlocking_state::LocalUnlocked : unlocking_state::NothingUnlocked;
        } else if (local) {
            // Nothing to unlock in the cloud counts as unlocked beside an open local vault.
            computed = cloud == cloud_database_state::Unlocked || cloud == cloud_database_state::NothingToUnlock
                           ? unlocking_state::AllUnlocked
                           : unlocking_state::LocalUnlocked;
        } else {
            computed = cloud == cloud_database_state::Unlocked ? unlocking_state::CloudUnlocked
                                                               : unlocking_state::NothingUnlocked;
        }
        Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseImpl::GetDatabaseUnlockingState state = ",
              computed.value());
        state = computed;
        return oxa::sOk;
    } catch (...) {
        return ManageContextException(GetServiceLocator(), "DatabaseImpl::GetDatabaseUnlockingState");
    }
}

oxa::result_t DatabaseImpl::ChangePassword(const vlt::crypto::SafeString8_t& newPassword) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseImpl::ChangePassword");
    try {
        if (!IsSynchronizationEnabled() || !IsAllDatabasesUnlocked() || IsConflictedState()) {
            return oxa::eInvalidState;
        }
        // Stays "true" if the change is cut off between the two halves.
        if (!StoreIncompleteChangingPasswordFlag(true)) return oxa::eFail;
        oxa::result_t result = oxa::sOk;
        if (!CODE_CONTRACTS_NOT_NULL(m_synchronization, RequireViolationException)->TryChangePassword(newPassword)) {
            result = eCloudPasswordNotChanged;
        } else if (!CODE_CONTRACTS_NOT_NULL(m_databaseContext, RequireViolationException)
                        ->TryChangePassword(newPassword)) {
            // The cloud copy has the new password now: it is taken whole at the next
            // synchronization.
            m_synchronization->SetFullDownloadCloudDatabaseMode();
            result = eLocalPasswordNotChanged;
        }
        StoreIncompleteChangingPasswordFlag(false);
        return result;
    } catch (...) {
        return ManageContextException(GetServiceLocator(), "DatabaseImpl::ChangePassword");
    }
}

oxa::result_t DatabaseImpl::CheckLocalDatabasePassword(const vlt::crypto::SafeString8_t& password) {
    return CODE_CONTRACTS_NOT_NULL(m_databaseContext, RequireViolationException)->CanUnlock(password) ? oxa::sOk
                                                                                                     : oxa::sFalse;
}

oxa::result_t DatabaseImpl::OverwriteLocalDatabase() {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseImpl::OverwriteLocalDatabase");
    try {
        if (UnlockingState() != unlocking_state::CloudUnlocked) return oxa::eInvalidState;
        if (!TryOverwriteLocalDatabase()) return oxa::eFail;
        CloseConflict();
        StartSynchronization();
        return oxa::sOk;
    } catch (...) {
        return ManageContextException(GetServiceLocator(), "DatabaseImpl::OverwriteLocalDatabase");
    }
}

oxa::result_t DatabaseImpl::OverwriteCloudDatabase() {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseImpl::OverwriteCloudDatabase");
    try {
        if (UnlockingState() != unlocking_state::LocalUnlocked) return oxa::eInvalidState;
        if (!TryOverwriteCloudDatabase()) return oxa::eFail;
        CloseConflict();
        StartSynchronization();
        return oxa::sOk;
    } catch (...) {
        return ManageContextException(GetServiceLocator(), "DatabaseImpl::OverwriteCloudDatabase");
    }
}

oxa::result_t DatabaseImpl::RecreateDatabases(const vlt::crypto::SafeString8_t& newPassword) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseImpl::RecreateDatabases");
    try {
        (void)Lock();
        if (UnlockingState() != unlocking_state::NothingUnlocked) return oxa::eInvalidState;
        TryMarkDatabaseAsNotSynchronized();
        const bool recreated =
            CODE_CONTRACTS_NOT_NULL(m_databaseContext, RequireViolationException)->TryRecreateDatabase(newPassword) &&
            CODE_CONTRACTS_NOT_NULL(m_synchronization, RequireViolationException)->TryRecreateDatabase(newPassword);
        if (!recreated) return oxa::eFail;
        StartSynchronization();
        return oxa::sOk;
    } catch (...) {
        return ManageContextException(GetServiceLocator(), "DatabaseImpl::RecreateDatabases");
    }
}

oxa::result_t DatabaseImpl::GetDatabaseContext(IDatabaseContext** context) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseImpl::GetDatabaseContext");
    return QueryContext(m_databaseContext, context, "DatabaseImpl::GetDatabaseContext");
}

oxa::result_t DatabaseImpl::GetSynchronizationContext(ISynchronizationContext** context) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseImpl::GetSynchronizationContext");
    return QueryContext(m_synchronization, context, "DatabaseImpl::GetSynchronizationContext");
}

template <class I, class Context>
oxa::result_t DatabaseImpl::QueryContext(const oxa::objptr_t<Context>& context, I** out, const char* operation) {
    try {
        if (CODE_CONTRACTS_NOT_NULL(context, RequireViolationException)
                ->QueryInterface(oxa::iid_of<I>, reinterpret_cast<void**>(out)) < 0) {
            VLT_BL_CHECK_RESULT(oxa::eFail);
        }
        return oxa::sOk;
    } catch (...) {
        return ManageContextException(GetServiceLocator(), operation);
    }
}

// ---- IDatabaseImpl ----

bool DatabaseImpl::TryMarkDatabaseAsNotSynchronized() {
    if (UnlockingState() != unlocking_state::NothingUnlocked) return false;
    CODE_CONTRACTS_NOT_NULL(m_synchronization, RequireViolationException)->MarkDatabaseAsNotSynchronized();
    return true;
}

// ---- helpers ----

unlocking_state::Type DatabaseImpl::UnlockingState() {
    unlocking_state::Type state;
    VLT_BL_CHECK_RESULT(GetDatabaseUnlockingState(state));
    return state;
}

bool DatabaseImpl::IsSynchronizationEnabled() {
    CODE_CONTRACTS_NOT_NULL(m_synchronization, RequireViolationException);
    oxa::objptr_t<ISynchronizationContext> context;
    if (GetSynchronizationContext(context.receive_typed()) < 0 || !context) return false;
    bool enabled = false;
    return context->IsSynchronizationEnabled(enabled) >= 0 && enabled;
}

void DatabaseImpl::OpenConflict(const vlt::crypto::SafeString8_t& password) {
    m_cloudDatabasePassword = password;
    m_conflictedState.exchange(1);
}

void DatabaseImpl::CloseConflict() {
    m_conflictedState.exchange(0);
    // Swapped out so that the block is freed (and wiped), not only emptied.
    vlt::crypto::SafeString8_t().swap(m_cloudDatabasePassword);
}

bool DatabaseImpl::TryResolveConflict() {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseImpl::TryResolveConflict");
    CODE_CONTRACTS_IS_TRUE(IsAllDatabasesUnlocked(), RequireViolationException);
    CODE_CONTRACTS_IS_TRUE(IsConflictedState(), RequireViolationException);
    CODE_CONTRACTS_IS_FALSE(m_cloudDatabasePassword.empty(), RequireViolationException);
    if (!m_databaseContext->TryChangePassword(m_cloudDatabasePassword)) return false;
    CloseConflict();
    return true;
}

bool DatabaseImpl::TryOverwriteLocalDatabase() {
    CODE_CONTRACTS_NOT_NULL(m_databaseContext, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(m_synchronization, RequireViolationException);
    CODE_CONTRACTS_IS_FALSE(m_cloudDatabasePassword.empty(), RequireViolationException);
    return m_databaseContext->TryRecreateDatabase(m_cloudDatabasePassword) &&
           m_synchronization->TryOverwriteLocalDatabase();
}

bool DatabaseImpl::TryOverwriteCloudDatabase() {
    CODE_CONTRACTS_NOT_NULL(m_databaseContext, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(m_synchronization, RequireViolationException);
    return m_synchronization->TryOverwriteCloudDatabase();
}

void DatabaseImpl::StartSynchronization() {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseImpl::StartSynchronization");
    if (!IsSynchronizationEnabled()) return;
    CODE_CONTRACTS_IS_TRUE(IsReadyToWork(), RequireViolationException);
    m_synchronization->StartSynchronization();
}

bool DatabaseImpl::StoreIncompleteChangingPasswordFlag(bool value) {
    m_incompleteChangingPasswordFlag = value;
    return CODE_CONTRACTS_NOT_NULL(m_keyValueStorageManager, RequireViolationException)
        ->TryWrite(oxa::string8_t(kIncompleteChangingPasswordFlagKey), value);
}

}  // namespace vlt::bl
