#include "bl/database_context_impl.h"

#include <sys/stat.h>

#include <string>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "bl/account_base_operations_impl.h"
#include "bl/bl_trace.h"
#include "bl/dao_event_translators.h"
#include "bl/database_distributor_impl.h"
#include "bl/exception_dispatching.h"
#include "bl/identity_base_operations_impl.h"
#include "bl/vault_events.h"
#include "code_contracts/boolean_contracts.h"
#include "code_contracts/pointer_contracts.h"
#include "crypto/impl/crypto_providers.h"
#include "dao/create_dao.h"
#include "dao/dao_accessor.h"
#include "dao/dao_exceptions.h"
#include "oxa/filesystem/filesystem.h"
#include "oxa/posix/filesystem.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/text_conversion.h"

namespace vlt::bl {

namespace {

using code_contracts::InvariantViolationException;
using code_contracts::RequireViolationException;
using Lock = std::lock_guard<std::recursive_mutex>;

constexpr oxa::ITracer::TraceLevel kDebug = oxa::ITracer::kDebug;

// 0 when anything exists at path (a final symbolic link is not followed), 1 when nothing
// or no folder of it does, else the status query's failure.
oxa::result_t PathExists(const oxa::string16_t& path) {
    struct stat status {};
    const oxa::result_t r = oxa::posix::filesystem::LStat(path, &status);
    if (r == oxa::eFileNotFound || r == oxa::ePathNotFound) return oxa::sFalse;
    return r;
}

// 0 when path names a regular file, 1 when it names anything else, else the status query's
// failure.
oxa::result_t PathIsFile(const oxa::string16_t& path) {
    struct stat status {};
    const oxa::result_t r = oxa::posix::filesystem::LStat(path, &status);
    if (r < 0) return r;
    return S_ISREG(status.st_mode) ? oxa::sOk : oxa::sFalse;
}

// Removes the file at path; a file that is not there counts as removed.
bool RemoveIfPresent(const oxa::string16_t& path) {
    const oxa::result_t r = oxa::filesystem::RemoveFile(path);
    return r == oxa::sOk || r == oxa::eFileNotFound;
}

}  // namespace

DatabaseContextImpl::DatabaseContextImpl(oxa::IServiceLocator* serviceLocator, const EntityContextMakers& makers)
    : ObjectRootEx(serviceLocator) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::DatabaseContextImpl");
    m_daoKeeper = boost::make_shared<helpers::DaoKeeper>();
    m_daoProvider = boost::make_shared<DaoProviderImpl>();
    m_lockEventTranslator = boost::make_shared<DaoLockEventTranslator>(serviceLocator);
    m_dataChangedDispatcher = boost::make_shared<DaoDataChangedEventsDispatcher>(serviceLocator);
    CreateContexts(makers);
}

// The members go in reverse order: the contexts, the path, the translators, the provider,
// the keeper and the data-access object. Neither OnLocked is fired nor the provider's
// accessor reset here.
DatabaseContextImpl::~DatabaseContextImpl() {
    Lock lock(m_mutex);
    if (m_dao) {
        m_dao->Unsubscribe(m_lockEventTranslator.get());
        m_dao->UnsubscribeDataChanged(m_dataChangedDispatcher.get());
    }
}

void DatabaseContextImpl::CreateContexts(const EntityContextMakers& makers) {
    CODE_CONTRACTS_NOT_NULL(m_daoKeeper, RequireViolationException);
    using DistributorObject = oxa::Object<DatabaseDistributorImpl, oxa::SimpleObjectFactory>;
    DistributorObject* created = nullptr;
    const oxa::result_t r = DistributorObject::Create(GetServiceLocator(), &created);
    if (r < 0) throw oxa::CheckResultFailedException(__FILE__, __LINE__, r);
    // The contexts keep the distributor; this reference goes at the end of the function.
    const oxa::objptr_t<DistributorObject> distributor = oxa::objptr_t<DistributorObject>::adopt(created);
    distributor->SetDaoKeeper(m_daoKeeper);
    for (std::size_t kind = 0; kind < makers.size(); ++kind) {
        if (makers[kind]) m_contexts[kind] = makers[kind](GetServiceLocator(), distributor.get(), m_daoKeeper);
    }
}

// ---- IContextTransaction ----

oxa::result_t DatabaseContextImpl::BeginTransaction() {
    namespace result = helpers::begin_transaction_result;
    switch (CODE_CONTRACTS_NOT_NULL(m_daoKeeper, RequireViolationException)->BeginTransaction()) {
        case result::Started:
            return oxa::sOk;
        case result::AlreadyStarted:
            return eTransactionAlreadyOpen;
        case result::LockRefused:
            return eDataAccessLocked;
        case result::NoDao:
            return eDatabaseLocked;
        default:
            return oxa::eFail;
    }
}

oxa::result_t DatabaseContextImpl::Commit() {
    namespace result = helpers::commit_result;
    switch (CODE_CONTRACTS_NOT_NULL(m_daoKeeper, RequireViolationException)->Commit()) {
        case result::Done:
            return oxa::sOk;
        case result::NoDao:
            return eDatabaseLocked;
        default:
            return oxa::eFail;
    }
}

oxa::result_t DatabaseContextImpl::Rollback() {
    CODE_CONTRACTS_NOT_NULL(m_daoKeeper, RequireViolationException)->Rollback();
    return oxa::sOk;
}

oxa::result_t DatabaseContextImpl::HasChanges() {
    return CODE_CONTRACTS_NOT_NULL(m_daoKeeper, RequireViolationException)->HasTransaction() ? oxa::sOk : oxa::sFalse;
}

// ---- IDatabaseContext ----

oxa::result_t DatabaseContextImpl::GetEntityContext(entity_context_kind::Type kind, oxa::iid_t iid, void** out) {
    const oxa::objptr_t<oxa::IObject>& context = m_contexts[kind];
    if (!context) {
        *out = nullptr;
        return oxa::eNotImplemented;
    }
    return context->QueryInterface(iid, out);
}

oxa::result_t DatabaseContextImpl::GetSecureMemoContext(ISecureMemoContext** context) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::GetSecureMemoContext");
    return GetEntityContext(entity_context_kind::SecureMemo, oxa::iid_of<ISecureMemoContext>,
                            reinterpret_cast<void**>(context));
}

oxa::result_t DatabaseContextImpl::GetSecureMemoGroupContext(ISecureMemoGroupContext** context) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::GetSecureMemoGroupContext");
    return GetEntityContext(entity_context_kind::SecureMemoGroup, oxa::iid_of<ISecureMemoGroupContext>,
                            reinterpret_cast<void**>(context));
}

oxa::result_t DatabaseContextImpl::GetIdentityContext(IIdentityContext** context) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::GetIdentityContext");
    return GetEntityContext(entity_context_kind::Identity, oxa::iid_of<IIdentityContext>,
                            reinterpret_cast<void**>(context));
}

oxa::result_t DatabaseContextImpl::GetWebAccountContext(IWebAccountContext** context) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::GetWebAccountContext");
    return GetEntityContext(entity_context_kind::WebAccount, oxa::iid_of<IWebAccountContext>,
                            reinterpret_cast<void**>(context));
}

oxa::result_t DatabaseContextImpl::GetWebAccountIconContext(IWebAccountIconContext** context) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::GetWebAccountIconContext");
    return GetEntityContext(entity_context_kind::WebAccountIcon, oxa::iid_of<IWebAccountIconContext>,
                            reinterpret_cast<void**>(context));
}

oxa::result_t DatabaseContextImpl::GetWebAccountGroupContext(IWebAccountGroupContext** context) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::GetWebAccountGroupContext");
    return GetEntityContext(entity_context_kind::WebAccountGroup, oxa::iid_of<IWebAccountGroupContext>,
                            reinterpret_cast<void**>(context));
}

oxa::result_t DatabaseContextImpl::GetAppAccountContext(IAppAccountContext** context) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::GetAppAccountContext");
    return GetEntityContext(entity_context_kind::AppAccount, oxa::iid_of<IAppAccountContext>,
                            reinterpret_cast<void**>(context));
}

oxa::result_t DatabaseContextImpl::GetAppAccountGroupContext(IAppAccountGroupContext** context) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::GetAppAccountGroupContext");
    return GetEntityContext(entity_context_kind::AppAccountGroup, oxa::iid_of<IAppAccountGroupContext>,
                            reinterpret_cast<void**>(context));
}

oxa::result_t DatabaseContextImpl::GetSearchContext(ISearchContext** context) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "GetSearchContext");
    return GetEntityContext(entity_context_kind::Search, oxa::iid_of<ISearchContext>,
                            reinterpret_cast<void**>(context));
}

oxa::result_t DatabaseContextImpl::GetActiveEntitiesNumber(ActiveEntitiesNumber* number) {
    Lock lock(m_mutex);
    if (!m_dao) return oxa::eInvalidState;
    try {
        number->activeAccountsNumber = GetActiveAccountsNumber();
        number->activeIdentitiesNumber = GetActiveIdentitiesNumber();
        return oxa::sOk;
    } catch (...) {
        return oxa::eFail;
    }
}

std::uint32_t DatabaseContextImpl::GetActiveAccountsNumber() {
    CODE_CONTRACTS_NOT_NULL(m_dao, RequireViolationException);
    const boost::shared_ptr<vlt::dao::IDao> dao = m_daoKeeper->GetDao();
    CODE_CONTRACTS_NOT_NULL(dao, InvariantViolationException);
    const boost::shared_ptr<vlt::dao::IAccountsDatabase> accountsDatabase = dao->GetAccountsDatabase();
    CODE_CONTRACTS_NOT_NULL(accountsDatabase, InvariantViolationException);
    return helpers::AccountEntityCommonOperations::GetActiveEntitiesNumber(accountsDatabase);
}

std::uint32_t DatabaseContextImpl::GetActiveIdentitiesNumber() {
    CODE_CONTRACTS_NOT_NULL(m_dao, RequireViolationException);
    const boost::shared_ptr<vlt::dao::IDao> dao = m_daoKeeper->GetDao();
    CODE_CONTRACTS_NOT_NULL(dao, InvariantViolationException);
    const boost::shared_ptr<vlt::dao::IIdentitiesDatabase> identitiesDatabase = dao->GetIdentitiesDatabase();
    CODE_CONTRACTS_NOT_NULL(identitiesDatabase, InvariantViolationException);
    return helpers::IdentityEntityOperations::GetActiveEntitiesNumber(identitiesDatabase);
}

// ---- IDatabaseContextImpl ----

void DatabaseContextImpl::SetDatabasePath(const oxa::string16_t& path) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::SetDatabasePath");
    Lock lock(m_mutex);
    CODE_CONTRACTS_IS_FALSE(path.empty(), RequireViolationException);
    const oxa::result_t isPathExists = PathExists(path);
    CODE_CONTRACTS_IS_TRUE(OXA_SUCCEEDED(isPathExists), InvariantViolationException);
    oxa::result_t isPathToFile = oxa::sOk;
    if (isPathExists == oxa::sOk) {
        isPathToFile = PathIsFile(path);
        CODE_CONTRACTS_IS_TRUE(OXA_SUCCEEDED(isPathToFile), InvariantViolationException);
    }
    CODE_CONTRACTS_IS_TRUE(isPathExists == oxa::sFalse || isPathToFile == oxa::sOk, InvariantViolationException);
    m_localDatabasePath = path;
}

bool DatabaseContextImpl::IsDatabaseFileExists() {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::IsDatabaseFileExists");
    Lock lock(m_mutex);
    CODE_CONTRACTS_IS_FALSE(m_localDatabasePath.empty(), RequireViolationException);
    const oxa::result_t result = PathExists(m_localDatabasePath);
    CODE_CONTRACTS_IS_TRUE(OXA_SUCCEEDED(result), InvariantViolationException);
    const bool exists = result == oxa::sOk;
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "Local database file existence = ", exists ? 1 : 0);
    return exists;
}

bool DatabaseContextImpl::TryLock() {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::TryLock");
    Lock lock(m_mutex);
    if (m_dao) {
        m_dao->Unsubscribe(m_lockEventTranslator.get());
        m_dao->UnsubscribeDataChanged(m_dataChangedDispatcher.get());
    }
    // The data-access object closes with its last reference; the keeper's weak reference
    // expires with it, and an open transaction keeps its working copy until Rollback.
    m_dao.reset();
    m_daoProvider->ResetDaoAccessor();
    NotifyLocalDatabaseState(false);
    return true;
}

std::string DatabaseContextImpl::Utf8Path() {
    Lock lock(m_mutex);
    return oxa::text::Cast<std::string>(m_localDatabasePath);
}

boost::shared_ptr<vlt::dao::IDao> DatabaseContextImpl::OpenDao(const vlt::crypto::SafeString8_t& password,
                                                               const std::string& path) {
    // The password is already in page-locked memory that is wiped when it is freed, and it
    // is handed on by reference: no further copy of it is made here.
    const boost::shared_ptr<vlt::dao::IDao> dao =
        vlt::dao::CreateDao(vlt::crypto::GetCryptoProvider(), vlt::crypto::GetPasswordBasedCryptoProvider(),
                            vlt::crypto::GetHMACProvider(), password, path);
    if (!dao) throw vlt::dao::DaoDatabaseException("Incorrect Dao object");
    return dao;
}

bool DatabaseContextImpl::CanUnlock(const vlt::crypto::SafeString8_t& password) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::CanUnlock");
    try {
        if (!IsDatabaseFileExists()) return false;
        // The path is read under the mutex; the vault is opened (slow, by design) without it.
        return static_cast<bool>(OpenDao(password, Utf8Path()));
    } catch (...) {
        return false;
    }
}

database_unlocking_result::Type DatabaseContextImpl::Unlock(const vlt::crypto::SafeString8_t& password) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::Unlock");
    Lock lock(m_mutex);
    if (m_dao) {
        Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::Unlock - already unlocked");
        return database_unlocking_result::AlreadyUnlocked;
    }
    try {
        CODE_CONTRACTS_IS_FALSE(m_localDatabasePath.empty(), RequireViolationException);
        m_dao = OpenDao(password, Utf8Path());
        m_dao->Subscribe(m_lockEventTranslator.get());
        m_dao->SubscribeDataChanged(m_dataChangedDispatcher.get());
        PrepareDaoServices();
        NotifyLocalDatabaseState(true);
        return database_unlocking_result::Unlocked;
    } catch (const vlt::dao::DaoPasswordException&) {
        Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::Unlock failed - password wrong");
        return database_unlocking_result::WrongPassword;
    } catch (const vlt::dao::DaoDatabaseException&) {
        Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::Unlock failed - database corrupted");
        return database_unlocking_result::DatabaseCorrupted;
    } catch (...) {
        ManageContextException(GetServiceLocator(), "DatabaseContextImpl::Unlock failed - unknown error.");
        return database_unlocking_result::UnknownError;
    }
}

void DatabaseContextImpl::PrepareDaoServices() {
    CODE_CONTRACTS_NOT_NULL(m_daoKeeper, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(m_daoProvider, RequireViolationException);
    m_daoKeeper->SetDao(m_dao);
    m_daoProvider->SetDaoAccessor(vlt::dao::CreateDaoAccessor(m_dao));
}

void DatabaseContextImpl::NotifyLocalDatabaseState(bool unlocked) {
    oxa::objptr_t<ILocalDatabaseStateEvent> events;
    const oxa::result_t r =
        GetServiceLocator()->GetInterface(oxa::iid_of<ILocalDatabaseStateEvent>, 0, events.receive());
    if (r < 0) throw oxa::CheckResultFailedException(__FILE__, __LINE__, r);
    if (!events) return;
    if (unlocked) {
        events->OnUnlocked();
    } else {
        events->OnLocked();
    }
}

std::uint32_t DatabaseContextImpl::GetContextState() {
    std::uint32_t state;
    {
        Lock lock(m_mutex);
        state = m_dao ? 1 : 0;
    }
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::GetContextState. IsUnlocked = ", state);
    return state;
}

bool DatabaseContextImpl::TryChangePassword(const vlt::crypto::SafeString8_t& newPassword) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::TryChangePassword");
    try {
        Lock lock(m_mutex);
        if (!m_dao) throw std::logic_error("local database is locked");
        // Already in page-locked memory that is wiped when freed (see OpenDao).
        m_dao->ChangePassword(newPassword);
    } catch (...) {
        ManageContextException(GetServiceLocator(), "DatabaseContextImpl::TryChangePassword failed");
        return false;
    }
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::TryChangePassword ends successfully");
    return true;
}

bool DatabaseContextImpl::TryRecreateDatabase(const vlt::crypto::SafeString8_t& password) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::TryRecreateDatabase");
    Lock lock(m_mutex);
    CODE_CONTRACTS_IS_FALSE(m_localDatabasePath.empty(), RequireViolationException);
    if (m_dao) {
        Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE,
              "DatabaseContextImpl::TryRecreateDatabase failed - database is already unlocked");
        return false;
    }
    if (!RemoveIfPresent(m_localDatabasePath)) {
        Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE,
              "DatabaseContextImpl::TryRecreateDatabase failed - unable to remove database file");
        return false;
    }
    oxa::string16_t sideFile = m_localDatabasePath;
    sideFile += u"-crypto";
    if (!RemoveIfPresent(sideFile)) {
        Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE,
              "DatabaseContextImpl::TryRecreateDatabase failed - unable to remove database crypto file");
        return false;
    }
    return Unlock(password) == database_unlocking_result::Unlocked;
}

boost::shared_ptr<IDaoProvider> DatabaseContextImpl::GetDaoProvider() {
    Lock lock(m_mutex);
    return m_daoProvider;
}

// ---- IDaoAccessorProvider ----

boost::shared_ptr<vlt::dao::IDaoAccessor> DatabaseContextImpl::GetDaoAccessor() {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::GetDaoAccessor");
    return m_daoProvider->GetDaoAccessor();
}

boost::shared_ptr<vlt::dao::IDaoAccessor> DatabaseContextImpl::CreateDaoAccessor(
    const vlt::crypto::SafeString8_t& password) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "DatabaseContextImpl::CreateDaoAccessor");
    Lock lock(m_mutex);
    if (IsDatabaseFileExists() || m_dao) return boost::shared_ptr<vlt::dao::IDaoAccessor>();
    Unlock(password);
    return m_daoProvider->GetDaoAccessor();
}

// ---- creation ----

oxa::objptr_t<IDatabaseContextImpl> CreateDatabaseContextImpl(oxa::IServiceLocator* serviceLocator,
                                                              const EntityContextMakers& makers) {
    CODE_CONTRACTS_NOT_NULL(serviceLocator, RequireViolationException);
    using ContextObject = oxa::Object<DatabaseContextImpl, oxa::SimpleObjectFactory>;
    ContextObject* context = nullptr;
    const oxa::result_t r = ContextObject::Create(serviceLocator, &context, makers);
    if (r < 0) throw oxa::CheckResultFailedException(__FILE__, __LINE__, r);
    const oxa::objptr_t<ContextObject> created = oxa::objptr_t<ContextObject>::adopt(context);
    return oxa::objptr_t<IDatabaseContextImpl>(static_cast<IDatabaseContextImpl*>(created.get()));
}

oxa::objptr_t<IDatabaseContextImpl> CreateDatabaseContextImpl(oxa::IServiceLocator* serviceLocator) {
    return CreateDatabaseContextImpl(serviceLocator, GetEntityContextMakers());
}

}  // namespace vlt::bl
