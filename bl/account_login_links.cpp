#include "bl/account_login_links.h"

#include <cstring>
#include <string>

#include "bl/account_base_operations_impl.h"
#include "bl/base_operations.h"
#include "bl/guarded_context_frame.h"
#include "bl/guid_conversion.h"
#include "bl/secret_text.h"
#include "code_contracts/pointer_contracts.h"
#include "dao/iapp_account.h"
#include "dao/iweb_account.h"

namespace vlt::bl::helpers {

namespace {

using Logins = BaseOperations<LoginEntityOperations>;

// Links marked deleted are left out.
constexpr bool kSkipDeleted = true;

void CopyLoginRecordValues(vlt::dao::ILogin& target, const vlt::dao::ILogin& source) {
    target.SetUserName(source.GetUserName());
    std::string password = source.GetPassword();
    const WipeOnExit wipe(password);
    target.SetPassword(password);
    target.SetComment(source.GetComment());
    target.SetExpirationDate(source.GetExpirationDate());
    target.Flush();
}

}  // namespace

void AccountLoginLinks::CreateAccountLoginLink(DatabasePtr accountDatabase, const oxa::guid_t& accountGuid,
                                               const oxa::guid_t& loginGuid) {
    CODE_CONTRACTS_NOT_NULL(accountDatabase, code_contracts::RequireViolationException);
    if (!accountDatabase->CreateAccountLogin(ToDaoGuid(accountGuid), ToDaoGuid(loginGuid), vlt::dao::Guid{}))
        Fail(oxa::eFail);
}

boost::shared_ptr<vlt::dao::IAccountLogin> AccountLoginLinks::FindAccountLoginLink(
    IDatabaseDistributor& distributor, const std::vector<vlt::dao::Guid>& linkGuids, const oxa::guid_t& accountGuid) {
    const DatabasePtr database = distributor.GetCurrentAccountsDatabase();
    if (!database) return {};
    const vlt::dao::Guid account = ToDaoGuid(accountGuid);
    for (const vlt::dao::Guid& linkGuid : linkGuids) {
        boost::shared_ptr<vlt::dao::IAccountLogin> link = database->GetAccountLogin(linkGuid);
        if (!link) Fail(oxa::eFail);
        if (link->GetAccount() == account) return link;
    }
    return {};
}

void AccountLoginLinks::RestoreCommittedLogin(IDatabaseDistributor& distributor,
                                              const boost::shared_ptr<vlt::dao::ILogin>& loginRecord) {
    if (!loginRecord) Fail(oxa::eFail);
    const DatabasePtr committed = distributor.GetAccountsDatabase();
    if (!committed) Fail(oxa::eFail);
    const boost::shared_ptr<vlt::dao::ILogin> committedLogin = committed->GetLogin(loginRecord->GetGuid());
    if (!committedLogin) Fail(oxa::eFail);
    CopyLoginRecordValues(*loginRecord, *committedLogin);
}

void AccountLoginLinks::GetLinkedAccountGuids(DatabasePtr database, const oxa::guid_t& loginGuid,
                                              oxa::types::vector_t<oxa::guid_t>& accountGuids) {
    const boost::shared_ptr<vlt::dao::ILogin> login = database->GetLogin(ToDaoGuid(loginGuid));
    if (!login) Fail(oxa::eFail);
    accountGuids.clear();
    for (const vlt::dao::Guid& linkGuid : login->GetAccountLinkGuids(kSkipDeleted)) {
        const boost::shared_ptr<vlt::dao::IAccountLogin> link = database->GetAccountLogin(linkGuid);
        if (!link) Fail(oxa::eFail);
        accountGuids.push_back(ToEntityGuid(link->GetAccount()));
    }
}

void AccountLoginLinks::UnlinkLoginFromAccount(IDatabaseDistributor& distributor, DatabasePtr database,
                                               const oxa::guid_t& loginGuid, const oxa::guid_t& accountGuid,
                                               oxa::guid_t& newLoginGuid) {
    const boost::shared_ptr<vlt::dao::ILogin> login = database->GetLogin(ToDaoGuid(loginGuid));
    const bool appAccount = static_cast<bool>(database->GetAppAccount(ToDaoGuid(accountGuid)));
    const bool webAccount = static_cast<bool>(database->GetWebAccount(ToDaoGuid(accountGuid)));
    if (!login || (!appAccount && !webAccount)) Fail(oxa::eInvalidArgument);

    const std::vector<vlt::dao::Guid> linkGuids = login->GetAccountLinkGuids(kSkipDeleted);
    if (linkGuids.size() < 2) Fail(oxa::eInvalidState);
    const boost::shared_ptr<vlt::dao::IAccountLogin> link = FindAccountLoginLink(distributor, linkGuids, accountGuid);
    if (!link) Fail(oxa::eNotFound);
    link->Delete();

    // The account's own copy, with the values that the transaction holds.
    LoginEntityOperations::EntityType copy = LoginEntityOperations::FillEntity(database, login);
    copy.guid = oxa::guid_t{};
    ThrowIfFailed(Logins::AddEntity(database, copy));
    CreateAccountLoginLink(database, accountGuid, copy.guid);
    newLoginGuid = copy.guid;

    RestoreCommittedLogin(distributor, login);
}

}  // namespace vlt::bl::helpers
