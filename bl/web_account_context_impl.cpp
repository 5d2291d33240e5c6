#include "bl/web_account_context_impl.h"

#include <string>
#include <vector>

#include "bl/account_base_operations_impl.h"
#include "bl/account_login_links.h"
#include "bl/account_validation.h"
#include "bl/base_operations.h"
#include "bl/guarded_context_frame.h"
#include "bl/guid_conversion.h"
#include "oxa/rtl/text_conversion.h"
#include "validator/iaccounts_validator.h"

namespace vlt::bl {

namespace {

using DatabasePtr = boost::shared_ptr<vlt::dao::IAccountsDatabase>;
using WebAccounts = helpers::BaseOperations<helpers::WebAccountEntityOperations>;
using Logins = helpers::BaseOperations<helpers::LoginEntityOperations>;
using helpers::AccountLoginLinks;
using helpers::ToDaoGuid;
using Result = entity::validation::WebAccountValidationResult;
namespace validation_helpers = entity::validation::helpers;

constexpr bool kSkipDeleted = true;

constexpr helpers::AccountValidationField<Result> kAccountFields[] = {
    {&Result::name, &validation_helpers::IsResultForNameField, &validation_helpers::NameKeyPath},
    {&Result::comment, &validation_helpers::IsResultForCommentField, &validation_helpers::CommentKeyPath},
    {&Result::icon, &validation_helpers::IsResultForIconField, &validation_helpers::IconKeyPath},
    {&Result::url, &validation_helpers::IsResultForUrlField, &validation_helpers::UrlKeyPath},
};

// The web account accountGuid of the database; none: 0x80000046.
boost::shared_ptr<vlt::dao::IWebAccount> RequireWebAccount(const DatabasePtr& database,
                                                          const oxa::guid_t& accountGuid) {
    boost::shared_ptr<vlt::dao::IWebAccount> account = database->GetWebAccount(ToDaoGuid(accountGuid));
    if (!account) Fail(oxa::eInvalidArgument);
    return account;
}

boost::shared_ptr<vlt::validator::IAccountsValidator> RequireValidator(IDatabaseDistributor& distributor) {
    boost::shared_ptr<vlt::validator::IAccountsValidator> validator = distributor.GetAccountsValidator();
    if (!validator) Fail(oxa::eFail);
    return validator;
}

}  // namespace

WebAccountContextImpl::WebAccountContextImpl(oxa::IServiceLocator* serviceLocator)
    : ContextBase<IWebAccountContext, WebAccountContextImpl>(serviceLocator) {
    Trace(GetTracer(), oxa::ITracer::kDebug, VLT_BL_TRACE_SITE, "WebAccountManagerImpl::WebAccountManagerImpl");
}

oxa::result_t WebAccountContextImpl::GetAllWebAccounts(oxa::types::vector_t<entity::WebAccountEntity>& accounts) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "WebAccountManagerImpl::GetAllWebAccounts", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetCurrentAccountsDatabase());
        ThrowIfFailed(WebAccounts::GetAllEntities(database, accounts));
        return oxa::sOk;
    });
}

oxa::result_t WebAccountContextImpl::GetAllWebAccountsInGroup(const oxa::guid_t& groupGuid,
                                                              oxa::types::vector_t<entity::WebAccountEntity>& accounts) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "WebAccountManagerImpl::GetAllWebAccountsInGroup", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetCurrentAccountsDatabase());
        ThrowIfFailed(
            WebAccounts::GetDependentEntities(database, groupGuid, accounts, {GetTracer(), "GetAllWebAccountsInGroup"}));
        return oxa::sOk;
    });
}

oxa::result_t WebAccountContextImpl::GetWebAccount(const oxa::guid_t& accountGuid, entity::WebAccountEntity& account) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "WebAccountManagerImpl::GetWebAccount", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetCurrentAccountsDatabase());
        ThrowIfFailed(WebAccounts::GetEntity(database, accountGuid, account));
        return oxa::sOk;
    });
}

// The vault as last committed: the changes of an open transaction are not seen.
oxa::result_t WebAccountContextImpl::GetWebAccountByUrl(const oxa::string16_t& url, entity::WebAccountEntity& account) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "WebAccountManagerImpl::GetWebAccountByUrl", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetAccountsDatabase());
        const boost::shared_ptr<vlt::dao::IWebAccount> found =
            database->FindBestWebAccountForUrl(oxa::text::Cast<std::string>(url), kSkipDeleted);
        if (!found) return oxa::eNotFound;
        ThrowIfFailed(WebAccounts::GetEntity(database, helpers::ToEntityGuid(found->GetGuid()), account));
        return oxa::sOk;
    });
}

// Of several accounts with the name, the one with the lowest GUID.
oxa::result_t WebAccountContextImpl::GetWebAccountByName(const oxa::string16_t& name,
                                                         entity::WebAccountEntity& account) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "WebAccountManagerImpl::GetWebAccountByName", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetCurrentAccountsDatabase());
        const std::vector<vlt::dao::Guid> guids =
            database->FindWebAccountGuidsByName(oxa::text::Cast<std::string>(name), kSkipDeleted);
        if (guids.empty()) return oxa::eNotFound;
        ThrowIfFailed(WebAccounts::GetEntity(database, helpers::ToEntityGuid(guids.front()), account));
        return oxa::sOk;
    });
}

oxa::result_t WebAccountContextImpl::AddWebAccount(entity::WebAccountEntity& account) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "WebAccountManagerImpl::AddWebAccount", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetTransactionAccountsDatabase());
        ThrowIfFailed(WebAccounts::AddEntity(database, account));
        return oxa::sOk;
    });
}

oxa::result_t WebAccountContextImpl::UpdateWebAccount(const entity::WebAccountEntity& account) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "WebAccountManagerImpl::UpdateWebAccount", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetTransactionAccountsDatabase());
        ThrowIfFailed(WebAccounts::UpdateEntity(database, account));
        return oxa::sOk;
    });
}

oxa::result_t WebAccountContextImpl::RemoveWebAccount(const oxa::guid_t& accountGuid) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "WebAccountManagerImpl::RemoveWebAccount", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetTransactionAccountsDatabase());
        ThrowIfFailed(WebAccounts::RemoveEntity(database, accountGuid));
        return oxa::sOk;
    });
}

oxa::result_t WebAccountContextImpl::GetAllLoginsForWebAccount(const oxa::guid_t& accountGuid,
                                                               oxa::types::vector_t<entity::LoginEntity>& logins) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "WebAccountManagerImpl::GetAllLoginsForWebAccount", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetCurrentAccountsDatabase());
        ThrowIfFailed(
            Logins::GetDependentEntities(database, accountGuid, logins, {GetTracer(), "GetAllLoginsForWebAccount"}));
        return oxa::sOk;
    });
}

oxa::result_t WebAccountContextImpl::GetAllLinkedAccountGuidsForLogin(const oxa::guid_t& loginGuid,
                                                                      oxa::types::vector_t<oxa::guid_t>& accountGuids) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "WebAccountManagerImpl::GetAllLinkedAccountGuidsForLogin", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetCurrentAccountsDatabase());
        AccountLoginLinks::GetLinkedAccountGuids(database, loginGuid, accountGuids);
        return oxa::sOk;
    });
}

oxa::result_t WebAccountContextImpl::GetLogin(const oxa::guid_t& loginGuid, entity::LoginEntity& login) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "WebAccountManagerImpl::GetLogin", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetCurrentAccountsDatabase());
        ThrowIfFailed(Logins::GetEntity(database, loginGuid, login));
        return oxa::sOk;
    });
}

// When the link cannot be made, the new login stays in the transaction without one.
oxa::result_t WebAccountContextImpl::AddLogin(const oxa::guid_t& accountGuid, entity::LoginEntity& login) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "WebAccountManagerImpl::AddLogin", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetTransactionAccountsDatabase());
        RequireWebAccount(database, accountGuid);
        ThrowIfFailed(Logins::AddEntity(database, login));
        AccountLoginLinks::CreateAccountLoginLink(database, accountGuid, login.guid);
        return oxa::sOk;
    });
}

oxa::result_t WebAccountContextImpl::LinkLoginWithAccount(const oxa::guid_t& loginGuid, const oxa::guid_t& accountGuid) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "WebAccountManagerImpl::LinkLoginWithAccount", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetTransactionAccountsDatabase());
        if (!database->GetLogin(ToDaoGuid(loginGuid))) Fail(oxa::eInvalidArgument);
        RequireWebAccount(database, accountGuid);
        AccountLoginLinks::CreateAccountLoginLink(database, accountGuid, loginGuid);
        return oxa::sOk;
    });
}

oxa::result_t WebAccountContextImpl::UnlinkLoginFromAccount(const oxa::guid_t& loginGuid,
                                                            const oxa::guid_t& accountGuid,
                                                            oxa::guid_t& newLoginGuid) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "WebAccountManagerImpl::UnlinkLoginFromAccount", [&] {
        const oxa::objptr_t<IDatabaseDistributor>& distributor = GetDatabaseDistributor();
        const DatabasePtr database = RequireDatabase(distributor->GetTransactionAccountsDatabase());
        AccountLoginLinks::UnlinkLoginFromAccount(*distributor, database, loginGuid, accountGuid, newLoginGuid);
        return oxa::sOk;
    });
}

oxa::result_t WebAccountContextImpl::UpdateLogin(const entity::LoginEntity& login) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "WebAccountManagerImpl::UpdateLogin", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetTransactionAccountsDatabase());
        ThrowIfFailed(Logins::UpdateEntity(database, login));
        return oxa::sOk;
    });
}

oxa::result_t WebAccountContextImpl::RemoveLogin(const oxa::guid_t& loginGuid) {
    return RunGuarded(*this, VLT_BL_TRACE_SITE, "WebAccountManagerImpl::RemoveLogin", [&] {
        const DatabasePtr database = RequireDatabase(GetDatabaseDistributor()->GetTransactionAccountsDatabase());
        ThrowIfFailed(Logins::RemoveEntity(database, loginGuid));
        return oxa::sOk;
    });
}

oxa::result_t WebAccountContextImpl::ValidateWebAccount(const oxa::guid_t& accountGuid, Result& result) {
    return RunGuardedWithoutEntryTrace(*this, "WebAccountContextImpl::ValidateWebAccount", [&] {
        const oxa::objptr_t<IDatabaseDistributor>& distributor = GetDatabaseDistributor();
        const DatabasePtr database = RequireDatabase(distributor->GetTransactionAccountsDatabase());
        const auto account = RequireWebAccount(database, accountGuid);
        helpers::ValidateAccountRecord(RequireValidator(*distributor), account, kAccountFields, result);
        return oxa::sOk;
    });
}

// The login is picked out of the account's findings by its GUID; it is not looked up.
oxa::result_t WebAccountContextImpl::ValidateWebLogin(const oxa::guid_t& accountGuid, const oxa::guid_t& loginGuid,
                                                      entity::validation::LoginValidationResult& result) {
    return RunGuardedWithoutEntryTrace(*this, "WebAccountContextImpl::ValidateWebLogin", [&] {
        const oxa::objptr_t<IDatabaseDistributor>& distributor = GetDatabaseDistributor();
        const DatabasePtr database = RequireDatabase(distributor->GetTransactionAccountsDatabase());
        const auto account = RequireWebAccount(database, accountGuid);
        helpers::ValidateLoginOfAccountRecord(RequireValidator(*distributor), account, loginGuid, result);
        return oxa::sOk;
    });
}

}  // namespace vlt::bl
