#include "bl/database_distributor_impl.h"

#include "dao/iaccounts_database.h"
#include "dao/iidentities_database.h"
#include "dao/isecure_memos_database.h"
#include "validator/create_validator.h"

namespace vlt::bl {

namespace {

using DaoPtr = boost::shared_ptr<vlt::dao::IDao>;

// The record database that getter gives of dao, or empty without dao.
template <typename Database>
boost::shared_ptr<Database> DatabaseOf(const DaoPtr& dao, boost::shared_ptr<Database> (vlt::dao::IDao::*getter)()) {
    return dao ? ((*dao).*getter)() : boost::shared_ptr<Database>();
}

// The per-family validator that getter gives of a new validator over the working copy, or
// empty without a working copy (or without a validator).
template <typename Validator>
boost::shared_ptr<Validator> ValidatorOf(const DaoPtr& workingCopy,
                                         boost::shared_ptr<Validator> (vlt::validator::IValidator::*getter)()) {
    if (!workingCopy) return boost::shared_ptr<Validator>();
    const boost::shared_ptr<vlt::validator::IValidator> validator = vlt::validator::CreateValidator(workingCopy);
    return validator ? ((*validator).*getter)() : boost::shared_ptr<Validator>();
}

}  // namespace

DatabaseDistributorImpl::DatabaseDistributorImpl(oxa::IServiceLocator* serviceLocator) : ObjectRootEx(serviceLocator) {}

void DatabaseDistributorImpl::SetDaoKeeper(const boost::shared_ptr<helpers::DaoKeeper>& keeper) { m_daoKeeper = keeper; }

DaoPtr DatabaseDistributorImpl::FileDao() const { return m_daoKeeper ? m_daoKeeper->GetFileDao() : DaoPtr(); }

DaoPtr DatabaseDistributorImpl::WorkingCopy() const { return m_daoKeeper ? m_daoKeeper->GetWorkingCopy() : DaoPtr(); }

DaoPtr DatabaseDistributorImpl::CurrentDao() const { return m_daoKeeper ? m_daoKeeper->GetDao() : DaoPtr(); }

boost::shared_ptr<vlt::dao::IAccountsDatabase> DatabaseDistributorImpl::GetAccountsDatabase() {
    return DatabaseOf(FileDao(), &vlt::dao::IDao::GetAccountsDatabase);
}

boost::shared_ptr<vlt::dao::IAccountsDatabase> DatabaseDistributorImpl::GetTransactionAccountsDatabase() {
    return DatabaseOf(WorkingCopy(), &vlt::dao::IDao::GetAccountsDatabase);
}

boost::shared_ptr<vlt::dao::IAccountsDatabase> DatabaseDistributorImpl::GetCurrentAccountsDatabase() {
    return DatabaseOf(CurrentDao(), &vlt::dao::IDao::GetAccountsDatabase);
}

boost::shared_ptr<vlt::validator::IAccountsValidator> DatabaseDistributorImpl::GetAccountsValidator() {
    return ValidatorOf(WorkingCopy(), &vlt::validator::IValidator::GetAccountsValidator);
}

boost::shared_ptr<vlt::dao::ISecureMemosDatabase> DatabaseDistributorImpl::GetSecureMemosDatabase() {
    return DatabaseOf(FileDao(), &vlt::dao::IDao::GetSecureMemosDatabase);
}

boost::shared_ptr<vlt::dao::ISecureMemosDatabase> DatabaseDistributorImpl::GetTransactionSecureMemosDatabase() {
    return DatabaseOf(WorkingCopy(), &vlt::dao::IDao::GetSecureMemosDatabase);
}

boost::shared_ptr<vlt::dao::ISecureMemosDatabase> DatabaseDistributorImpl::GetCurrentSecureMemosDatabase() {
    return DatabaseOf(CurrentDao(), &vlt::dao::IDao::GetSecureMemosDatabase);
}

boost::shared_ptr<vlt::validator::ISecureMemosValidator> DatabaseDistributorImpl::GetSecureMemosValidator() {
    return ValidatorOf(WorkingCopy(), &vlt::validator::IValidator::GetSecureMemosValidator);
}

boost::shared_ptr<vlt::dao::IIdentitiesDatabase> DatabaseDistributorImpl::GetIdentitiesDatabase() {
    return DatabaseOf(FileDao(), &vlt::dao::IDao::GetIdentitiesDatabase);
}

boost::shared_ptr<vlt::dao::IIdentitiesDatabase> DatabaseDistributorImpl::GetTransactionIdentitiesDatabase() {
    return DatabaseOf(WorkingCopy(), &vlt::dao::IDao::GetIdentitiesDatabase);
}

boost::shared_ptr<vlt::dao::IIdentitiesDatabase> DatabaseDistributorImpl::GetCurrentIdentitiesDatabase() {
    return DatabaseOf(CurrentDao(), &vlt::dao::IDao::GetIdentitiesDatabase);
}

boost::shared_ptr<vlt::validator::IIdentitiesValidator> DatabaseDistributorImpl::GetIdentitiesValidator() {
    return ValidatorOf(WorkingCopy(), &vlt::validator::IValidator::GetIdentitiesValidator);
}

}  // namespace vlt::bl
