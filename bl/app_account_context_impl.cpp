#include "bl/app_account_context_impl.h"

#include <vector>

#include "bl/account_base_operations_impl.h"
#include "bl/account_login_links.h"
#include "bl/account_validation.h"
#include "bl/base_operations.h"
#include "bl/guarded_context_frame.h"
#include "bl/guid_conversion.h"
#include "validator/iaccounts_validator.h"

namespace vlt::bl {

namespace {

using DatabasePtr = boost::shared_ptr<vlt::dao::IAccountsDatabase>;
using AppAccounts = helpers::BaseOperations<helpers::AppAccountEntityOperations>;
using Logins = helpers::BaseOperations<helpers::LoginEntityOperations>;
using helpers::AccountLoginLinks;
using helpers::ToDaoGuid;
using Result = entity::validation::AppAccountValidationResult;
namespace validation_helpers = entity::validation::helpers;

constexpr helpers::AccountValidationField<Result> kAccountFields[] = {
    {&Result::name, &validation_helpers::IsResultForNameField, &validation_helpers::NameKeyPath},
    {&Result::comment, &validation_helpers::IsResultForCommentField, &validation_helpers::CommentKeyPath},
    {&Result::icon, &validation_helpers::IsResultForIconField, &validation_helpers::IconKeyPath},
    {&Result::path, &validation_helpers::IsResultForPathField, &validation_helpers::PathKeyPath},
    {&Result::windowId, &validation_helpers::IsResultForWindowsIdField, &validation_helpers::WindowsIdKeyPath},
    {&Result::hardwareId, &validation_helpers::IsResultForHardwareIdField, &validation_helpers::HardwareIdKeyPath},
    {&Result::deviceName, &validation_helpers::IsResultForDeviceNameField, &validation_helpers::DeviceNameKeyPath},
};

// The application account accountGuid of the database; none: 0x80000046.
boost::shared_ptr<vlt::dao::IAppAccount> RequireAppAccount(const DatabasePtr& database,
                                                          const oxa::guid_t& accountGuid) {
    boost::shared_ptr<vlt::dao::IAppAccount> account = database->GetAppAccount(ToDaoGuid(accountGuid));
    if (!account) Fail(oxa::eInvalidArgument);
    return account;
}

boost::shared_ptr<vlt::validator::IAccountsValidator> RequireValidator(IDatabaseDistributor& distributor) {
    boost::shared_ptr<vlt::validator::IAccountsValidator> validator = distributor.GetAccountsValidator();
    if (!validator) Fail(oxa::eFail);
    return validator;
}

}  // namespace

AppAccountContextImpl::AppAccountContextImpl(oxa::IServiceLocator* serviceLocator)
    : ContextBase<IAppAccountContext, AppAccountContextImpl>(serviceLocator) {
    Trace(GetTracer(), oxa::ITracer::kDebug, VLT_BL_TRACE_SITE, "AppAccountManagerImpl::AppAccountManagerImpl");
}

oxa::result_t AppAccountContextImpl::GetAllAppAccounts(oxa::types::vector_t<entity::AppAccountEntity>& accounts) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "AppAccountContextImpl::GetAllAppAccounts", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetCurrentAccountsDatabase());
        ThrowIfFailed(AppAccounts::GetAllEntities(database, accounts));
        return oxa::sOk;
    });
}

oxa::result_t AppAccountContextImpl::GetAllAppAccountsInGroup(const oxa::guid_t& groupGuid,
                                                              oxa::types::vector_t<entity::AppAccountEntity>& accounts) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "AppAccountContextImpl::GetAllAppAccountsInGroup", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetCurrentAccountsDatabase());
        ThrowIfFailed(
            AppAccounts::GetDependentEntities(database, groupGuid, accounts, {GetTracer(), "GetAllAppAccountsInGroup"}));
        return oxa::sOk;
    });
}

oxa::result_t AppAccountContextImpl::GetAppAccount(const oxa::guid_t& accountGuid, entity::AppAccountEntity& account) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "AppAccountContextImpl::GetAppAccount", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetCurrentAccountsDatabase());
        ThrowIfFailed(AppAccounts::GetEntity(database, accountGuid, account));
        return oxa::sOk;
    });
}

oxa::result_t AppAccountContextImpl::AddAppAccount(entity::AppAccountEntity& account) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "AppAccountContextImpl::AddAppAccount", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetTransactionAccountsDatabase());
        ThrowIfFailed(AppAccounts::AddEntity(database, account));
        return oxa::sOk;
    });
}

oxa::result_t AppAccountContextImpl::UpdateAppAccount(const entity::AppAccountEntity& account) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "AppAccountContextImpl::UpdateAppAccount", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetTransactionAccountsDatabase());
        ThrowIfFailed(AppAccounts::UpdateEntity(database, account));
        return oxa::sOk;
    });
}

oxa::result_t AppAccountContextImpl::RemoveAppAccount(const oxa::guid_t& accountGuid) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "AppAccountContextImpl::RemoveAppAccount", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetTransactionAccountsDatabase());
        ThrowIfFailed(AppAccounts::RemoveEntity(database, accountGuid));
        return oxa::sOk;
    });
}

oxa::result_t AppAccountContextImpl::GetAllLoginsForAppAccount(const oxa::guid_t& accountGuid,
                                                               oxa::types::vector_t<entity::LoginEntity>& logins) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "AppAccountContextImpl::GetAllLoginsForAppAccount", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetCurrentAccountsDatabase());
        ThrowIfFailed(
            Logins::GetDependentEntities(database, accountGuid, logins, {GetTracer(), "GetAllLoginsForAppAccount"}));
        return oxa::sOk;
    });
}

oxa::result_t AppAccountContextImpl::GetAllLinkedAccountGuidsForLogin(const oxa::guid_t& loginGuid,
                                                                      oxa::types::vector_t<oxa::guid_t>& accountGuids) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "AppAccountContextImpl::GetAllLinkedAccountGuidsForLogin", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetCurrentAccountsDatabase());
        AccountLoginLinks::GetLinkedAccountGuids(database, loginGuid, accountGuids);
        return oxa::sOk;
    });
}

oxa::result_t AppAccountContextImpl::GetLogin(const oxa::guid_t& loginGuid, entity::LoginEntity& login) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "AppAccountContextImpl::GetLogin", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetCurrentAccountsDatabase());
        ThrowIfFailed(Logins::GetEntity(database, loginGuid, login));
        return oxa::sOk;
    });
}

// When the link cannot be made, the new login stays in the transaction without one.
oxa::result_t AppAccountContextImpl::AddLogin(const oxa::guid_t& accountGuid, entity::LoginEntity& login) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "AppAccountContextImpl::AddLogin", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetTransactionAccountsDatabase());
        RequireAppAccount(database, accountGuid);
        ThrowIfFailed(Logins::AddEntity(database, login));
        AccountLoginLinks::CreateAccountLoginLink(database, accountGuid, login.guid);
        return oxa::sOk;
    });
}

oxa::result_t AppAccountContextImpl::LinkLoginWithAccount(const oxa::guid_t& loginGuid, const oxa::guid_t& accountGuid) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "AppAccountContextImpl::LinkLoginWithAccount", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetTransactionAccountsDatabase());
        if (!database->GetLogin(ToDaoGuid(loginGuid))) Fail(oxa::eInvalidArgument);
        RequireAppAccount(database, accountGuid);
        AccountLoginLinks::CreateAccountLoginLink(database, accountGuid, loginGuid);
        return oxa::sOk;
    });
}

oxa::result_t AppAccountContextImpl::UnlinkLoginFromAccount(const oxa::guid_t& loginGuid,
                                                            const oxa::guid_t& accountGuid,
                                                            oxa::guid_t& newLoginGuid) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "AppAccountContextImpl::UnlinkLoginFromAccount", [&] {
        const oxa::objptr_t<IDatabaseDistributor>& distributor = GetDatabaseDistributor();
        const DatabasePtr database = RequireDatabase(distributor->GetTransactionAccountsDatabase());
        AccountLoginLinks::UnlinkLoginFromAccount(*distributor, database, loginGuid, accountGuid, newLoginGuid);
        return oxa::sOk;
    });
}

oxa::result_t AppAccountContextImpl::UpdateLogin(const entity::LoginEntity& login) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "AppAccountContextImpl::UpdateLogin", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetTransactionAccountsDatabase());
        ThrowIfFailed(Logins::UpdateEntity(database, login));
        return oxa::sOk;
    });
}

oxa::result_t AppAccountContextImpl::RemoveLogin(const oxa::guid_t& loginGuid) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "AppAccountContextImpl::RemoveLogin", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetTransactionAccountsDatabase());
        ThrowIfFailed(Logins::RemoveEntity(database, loginGuid));
        return oxa::sOk;
    });
}

oxa::result_t AppAccountContextImpl::ValidateAppAccount(const oxa::guid_t& accountGuid, Result& result) {
    return RunGuardedWithoutEntryTrace(*this, "AppAccountContextImpl::ValidateAppAccount", [&] {
        const oxa::objptr_t<IDatabaseDistributor>& distributor = GetDatabaseDistributor();
        const DatabasePtr database = RequireDatabase(distributor->GetTransactionAccountsDatabase());
        const auto account = RequireAppAccount(database, accountGuid);
        helpers::ValidateAccountRecord(RequireValidator(*distributor), account, kAccountFields, result);
        return oxa::sOk;
    });
}

// The login is picked out of the account's findings by its GUID; it is not looked up.
oxa::result_t AppAccountContextImpl::ValidateAppLogin(const oxa::guid_t& accountGuid, const oxa::guid_t& loginGuid,
                                                      entity::validation::LoginValidationResult& result) {
    return RunGuardedWithoutEntryTrace(*this, "AppAccountContextImpl::ValidateAppLogin", [&] {
        const oxa::objptr_t<IDatabaseDistributor>& distributor = GetDatabaseDistributor();
        const DatabasePtr database = RequireDatabase(distributor->GetTransactionAccountsDatabase());
        const auto account = RequireAppAccount(database, accountGuid);
        helpers::ValidateLoginOfAccountRecord(RequireValidator(*distributor), account, loginGuid, result);
        return oxa::sOk;
    });
}

}  // namespace vlt::bl
