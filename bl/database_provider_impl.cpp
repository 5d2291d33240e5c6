#include "bl/database_provider_impl.h"

#include <boost/weak_ptr.hpp>

#include "bl/dao_provider_exceptions.h"
#include "code_contracts/pointer_contracts.h"

namespace vlt::bl {

namespace {

using code_contracts::RequireViolationException;
using Lock = std::lock_guard<std::recursive_mutex>;
namespace update_result = vlt::sync_db::database_update_result;

}  // namespace

DatabaseProviderImpl::~DatabaseProviderImpl() { Deinit(); }

void DatabaseProviderImpl::Init(const boost::shared_ptr<IDaoProvider>& daoProvider) {
    Lock lock(m_actionMutex);
    CODE_CONTRACTS_IS_NULL(m_daoProvider, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(daoProvider, RequireViolationException);
    // Taken before the provider is kept: an object that no shared pointer owns stays
    // unbound.
    const boost::shared_ptr<DatabaseProviderImpl> self = shared_from_this();
    m_daoProvider = daoProvider;
    m_daoProvider->SetDataChangeListener(boost::weak_ptr<IDataChangeEvent>(boost::shared_ptr<IDataChangeEvent>(self)));
}

void DatabaseProviderImpl::Deinit() {
    Lock lock(m_actionMutex);
    if (m_daoProvider) m_daoProvider->ResetDataChangeListener();
}

vlt::sync_db::database_update_result::Type DatabaseProviderImpl::Update(const Function& function) {
    Lock lock(m_actionMutex);
    CODE_CONTRACTS_NOT_NULL(m_daoProvider, RequireViolationException);
    try {
        m_daoProvider->ExecuteAction(IDaoProvider::Action(function));
    } catch (const DaoInaccessibleException&) {
        return update_result::DatabaseInaccessible;
    } catch (const DaoLockException&) {
        return update_result::DatabaseLocked;
    } catch (const DaoProviderException&) {
        return update_result::DatabaseError;
    }
    return update_result::Succeeded;
}

void DatabaseProviderImpl::Subscribe(vlt::sync_db::IDatabaseChangeEvent* handler) {
    Lock lock(m_listenerMutex);
    m_changeHandler = handler;
}

void DatabaseProviderImpl::Unsubscribe() {
    Lock lock(m_listenerMutex);
    m_changeHandler = nullptr;
}

void DatabaseProviderImpl::NotifyDatabaseChanged() {
    Lock lock(m_listenerMutex);
    if (m_changeHandler) m_changeHandler->OnDatabaseChanged();
}

void DatabaseProviderImpl::OnDataChange() { NotifyDatabaseChanged(); }

}  // namespace vlt::bl
