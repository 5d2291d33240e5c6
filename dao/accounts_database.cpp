#include "dao/accounts_database.h"

#include <boost/make_shared.hpp>

#include "dao/account_group_impl.h"
#include "dao/account_icon_impl.h"
#include "dao/account_login_impl.h"
#include "dao/app_account_impl.h"
#include "dao/create_table_builder.h"
#include "dao/entry_cascades.h"
#include "dao/login_impl.h"
#include "dao/new_guid.h"
#include "dao/vault_schema.h"
#include "dao/web_account_impl.h"

namespace vlt::dao {

// ---- construction and teardown ----

AccountsDatabase::AccountsDatabase(const ConnectionList& connections,
                                   const boost::shared_ptr<NotificationCenter>& center,
                                   const boost::shared_ptr<Journal>& journal)
    : BaseEntriesDatabase(connections, center, journal) {
    const EventSource source = WorkingConnectionSource();
    try {
        List<NotificationCenter::kWebAccounts>()->Subscribe(static_cast<IEvents<IWebAccount>*>(this), source, true);
        List<NotificationCenter::kAppAccounts>()->Subscribe(static_cast<IEvents<IAppAccount>*>(this), source, true);
        List<NotificationCenter::kLogins>()->Subscribe(static_cast<IEvents<ILogin>*>(this), source, true);
        List<NotificationCenter::kAccountLogins>()->Subscribe(static_cast<IEvents<IAccountLogin>*>(this), source,
                                                              true);
        List<NotificationCenter::kWebAccountGroups>()->Subscribe(static_cast<IEvents<IWebAccountGroup>*>(this),
                                                                 source, true);
        List<NotificationCenter::kAppAccountGroups>()->Subscribe(static_cast<IEvents<IAppAccountGroup>*>(this),
                                                                 source, true);
    } catch (...) {
        // The destructor does not run for an object that was never made: no sink of it may
        // stay on a list.
        UnsubscribeOwnSinks();
        throw;
    }
}

AccountsDatabase::~AccountsDatabase() { UnsubscribeOwnSinks(); }

void AccountsDatabase::UnsubscribeOwnSinks() noexcept {
    List<NotificationCenter::kWebAccounts>()->UnsubscribeAll(static_cast<IEvents<IWebAccount>*>(this));
    List<NotificationCenter::kAppAccounts>()->UnsubscribeAll(static_cast<IEvents<IAppAccount>*>(this));
    List<NotificationCenter::kLogins>()->UnsubscribeAll(static_cast<IEvents<ILogin>*>(this));
    List<NotificationCenter::kAccountLogins>()->UnsubscribeAll(static_cast<IEvents<IAccountLogin>*>(this));
    List<NotificationCenter::kWebAccountGroups>()->UnsubscribeAll(static_cast<IEvents<IWebAccountGroup>*>(this));
    List<NotificationCenter::kAppAccountGroups>()->UnsubscribeAll(static_cast<IEvents<IAppAccountGroup>*>(this));
}

void AccountsDatabase::CreateTables() {
    const boost::shared_ptr<Database> connection = Database::LockConnection(GetConnections());
    constexpr int kIfNotExists = dao_details::CreateTableBuilder::kIfNotExists;
    connection->CreateTable(accounts::Login{}, kIfNotExists);
    connection->CreateTable(accounts::AccountLogin{}, kIfNotExists);
    connection->CreateTable(accounts::Account{}, kIfNotExists);
    connection->CreateTable(accounts::WebSite{}, kIfNotExists);
    connection->CreateTable(accounts::UrlParts{}, kIfNotExists);
    connection->CreateTable(accounts::Application{}, kIfNotExists);
    connection->CreateTable(accounts::AccountGroup{}, kIfNotExists);
    connection->CreateTable(accounts::Icon{}, kIfNotExists);
    if (!GetRootWebAccountGroup()) CreateWebAccountGroup(Guid{}, kRootGroupName, RootWebAccountGroupGuid());
    if (!GetRootAppAccountGroup()) CreateAppAccountGroup(Guid{}, kRootGroupName, RootAppAccountGroupGuid());
}

// ---- lookups ----

boost::shared_ptr<ILogin> AccountsDatabase::GetLogin(const Guid& guid) {
    return LoadEntry<LoginImpl>(List<NotificationCenter::kLogins>(), guid);
}

boost::shared_ptr<IWebAccount> AccountsDatabase::GetWebAccount(const Guid& guid) {
    return LoadEntry<WebAccountImpl>(List<NotificationCenter::kWebAccounts>(), guid);
}

boost::shared_ptr<IAppAccount> AccountsDatabase::GetAppAccount(const Guid& guid) {
    return LoadEntry<AppAccountImpl>(List<NotificationCenter::kAppAccounts>(), guid);
}

boost::shared_ptr<IAccount> AccountsDatabase::GetAccount(const Guid& guid) {
    if (boost::shared_ptr<IAccount> account = GetWebAccount(guid)) return account;
    return GetAppAccount(guid);
}

boost::shared_ptr<IAppAccountGroup> AccountsDatabase::GetAppAccountGroup(const Guid& guid) {
    return LoadEntry<AppAccountGroupImpl>(List<NotificationCenter::kAppAccountGroups>(), guid);
}

boost::shared_ptr<IWebAccountGroup> AccountsDatabase::GetWebAccountGroup(const Guid& guid) {
    return LoadEntry<WebAccountGroupImpl>(List<NotificationCenter::kWebAccountGroups>(), guid);
}

boost::shared_ptr<IWebAccountGroup> AccountsDatabase::GetRootWebAccountGroup() {
    return GetWebAccountGroup(RootWebAccountGroupGuid());
}

boost::shared_ptr<IAppAccountGroup> AccountsDatabase::GetRootAppAccountGroup() {
    return GetAppAccountGroup(RootAppAccountGroupGuid());
}

boost::shared_ptr<IAccountLogin> AccountsDatabase::GetAccountLogin(const Guid& guid) {
    return LoadEntry<AccountLoginImpl>(List<NotificationCenter::kAccountLogins>(), guid);
}

boost::shared_ptr<IAccountIcon> AccountsDatabase::GetAccountIcon(const Guid& guid) {
    return LoadEntry<AccountIconImpl>(List<NotificationCenter::kAccountIcons>(), guid);
}

// ---- creation ----

boost::shared_ptr<IWebAccount> AccountsDatabase::CreateWebAccount(const std::string& name, const Guid& parentGroup,
                                                                  const Guid& guid) {
    return WebAccountImpl::Create(GetConnections(), GetJournal(), name, parentGroup, guid,
                                  List<NotificationCenter::kWebAccounts>());
}

boost::shared_ptr<IAppAccount> AccountsDatabase::CreateAppAccount(const std::string& name, const Guid& parentGroup,
                                                                  const Guid& guid) {
    return AppAccountImpl::Create(GetConnections(), GetJournal(), name, parentGroup, guid,
                                  List<NotificationCenter::kAppAccounts>());
}

boost::shared_ptr<ILogin> AccountsDatabase::CreateLogin(const std::string& userName, const Guid& guid) {
    const auto login =
        boost::make_shared<LoginImpl>(GetConnections(), List<NotificationCenter::kLogins>(), GetJournal());
    login->SetUserName(userName);
    login->Create(NewGuidIfNil(guid));
    return login;
}

boost::shared_ptr<ILogin> AccountsDatabase::CreateLoginForAccount(const std::string& userName, const Guid& account,
                                                                  const Guid& linkGuid, const Guid& loginGuid) {
    const boost::shared_ptr<ILogin> login = CreateLogin(userName, loginGuid);
    CreateAccountLogin(account, login->GetGuid(), linkGuid);
    return login;
}

boost::shared_ptr<IAccountLogin> AccountsDatabase::CreateAccountLogin(const Guid& account, const Guid& login,
                                                                      const Guid& guid) {
    const boost::shared_ptr<AccountLoginImpl> link =
        AccountLoginImpl::MakeShared(GetConnections(), List<NotificationCenter::kAccountLogins>(), GetJournal());
    link->SetAccount(account);
    link->SetLogin(login);
    link->Create(NewGuidIfNil(guid));
    return link;
}

boost::shared_ptr<IWebAccountGroup> AccountsDatabase::CreateWebAccountGroup(const Guid& parentGroup,
                                                                            const std::string& name,
                                                                            const Guid& guid) {
    return WebAccountGroupImpl::CreateAccountGroupEntry(GetConnections(), GetJournal(), parentGroup, name, guid,
                                                        List<NotificationCenter::kWebAccountGroups>());
}

boost::shared_ptr<IAppAccountGroup> AccountsDatabase::CreateAppAccountGroup(const Guid& parentGroup,
                                                                            const std::string& name,
                                                                            const Guid& guid) {
    return AppAccountGroupImpl::CreateAccountGroupEntry(GetConnections(), GetJournal(), parentGroup, name, guid,
                                                        List<NotificationCenter::kAppAccountGroups>());
}

boost::shared_ptr<IAccountIcon> AccountsDatabase::CreateAccountIcon(const Guid& account, std::int32_t sizeType,
                                                                    const Guid& guid) {
    const boost::shared_ptr<AccountIconImpl> icon =
        AccountIconImpl::MakeShared(GetConnections(), List<NotificationCenter::kAccountIcons>(), GetJournal());
    icon->SetAccount(account);
    icon->SetSizeType(sizeType);
    icon->Create(NewGuidIfNil(guid));
    return icon;
}

// ---- client subscriptions: any source, not immediate ----

void AccountsDatabase::SubscribeLoginEvents(IEvents<ILogin>* events) {
    List<NotificationCenter::kLogins>()->Subscribe(events, nullptr, false);
}
void AccountsDatabase::SubscribeWebAccountEvents(IEvents<IWebAccount>* events) {
    List<NotificationCenter::kWebAccounts>()->Subscribe(events, nullptr, false);
}
void AccountsDatabase::SubscribeAppAccountEvents(IEvents<IAppAccount>* events) {
    List<NotificationCenter::kAppAccounts>()->Subscribe(events, nullptr, false);
}
void AccountsDatabase::SubscribeAccountLoginEvents(IEvents<IAccountLogin>* events) {
    List<NotificationCenter::kAccountLogins>()->Subscribe(events, nullptr, false);
}
void AccountsDatabase::SubscribeAppAccountGroupEvents(IEvents<IAppAccountGroup>* events) {
    List<NotificationCenter::kAppAccountGroups>()->Subscribe(events, nullptr, false);
}
void AccountsDatabase::SubscribeWebAccountGroupEvents(IEvents<IWebAccountGroup>* events) {
    List<NotificationCenter::kWebAccountGroups>()->Subscribe(events, nullptr, false);
}
void AccountsDatabase::SubscribeAccountIconEvents(IEvents<IAccountIcon>* events) {
    List<NotificationCenter::kAccountIcons>()->Subscribe(events, nullptr, false);
}
void AccountsDatabase::UnsubscribeLoginEvents(IEvents<ILogin>* events) {
    List<NotificationCenter::kLogins>()->Unsubscribe(events, nullptr, false);
}
void AccountsDatabase::UnsubscribeWebAccountEvents(IEvents<IWebAccount>* events) {
    List<NotificationCenter::kWebAccounts>()->Unsubscribe(events, nullptr, false);
}
void AccountsDatabase::UnsubscribeAppAccountEvents(IEvents<IAppAccount>* events) {
    List<NotificationCenter::kAppAccounts>()->Unsubscribe(events, nullptr, false);
}
void AccountsDatabase::UnsubscribeAccountLoginEvents(IEvents<IAccountLogin>* events) {
    List<NotificationCenter::kAccountLogins>()->Unsubscribe(events, nullptr, false);
}
void AccountsDatabase::UnsubscribeAppAccountGroupEvents(IEvents<IAppAccountGroup>* events) {
    List<NotificationCenter::kAppAccountGroups>()->Unsubscribe(events, nullptr, false);
}
void AccountsDatabase::UnsubscribeWebAccountGroupEvents(IEvents<IWebAccountGroup>* events) {
    List<NotificationCenter::kWebAccountGroups>()->Unsubscribe(events, nullptr, false);
}
void AccountsDatabase::UnsubscribeAccountIconEvents(IEvents<IAccountIcon>* events) {
    List<NotificationCenter::kAccountIcons>()->Unsubscribe(events, nullptr, false);
}

// ---- the cascades (dao/entry_cascades.h) ----
// Dependents are looked up through this database's own (virtual) lookups; a GUID that no
// longer loads is passed over.

void AccountsDatabase::OnAccountChanged(IAccount& account) {
    if (!account.IsDeleted()) return;
    MarkEachDeleted(account.GetAccountLoginGuids(true), [this](const Guid& link) { return GetAccountLogin(link); });
    MarkEachDeleted(account.GetIconGuids(true), [this](const Guid& icon) { return GetAccountIcon(icon); });
}

void AccountsDatabase::OnAccountDeleted(IAccount& account) {
    DeleteEach(account.GetAccountLoginGuids(false), [this](const Guid& link) { return GetAccountLogin(link); });
    // Icons already marked deleted stay as they are.
    DeleteEach(account.GetIconGuids(true), [this](const Guid& icon) { return GetAccountIcon(icon); });
}

void AccountsDatabase::OnAdded(boost::shared_ptr<IWebAccount>) {}
void AccountsDatabase::OnChanged(boost::shared_ptr<IWebAccount> account) { OnAccountChanged(*account); }
void AccountsDatabase::OnDeleted(boost::shared_ptr<IWebAccount> account) { OnAccountDeleted(*account); }

void AccountsDatabase::OnAdded(boost::shared_ptr<IAppAccount>) {}
void AccountsDatabase::OnChanged(boost::shared_ptr<IAppAccount> account) { OnAccountChanged(*account); }
void AccountsDatabase::OnDeleted(boost::shared_ptr<IAppAccount> account) { OnAccountDeleted(*account); }

void AccountsDatabase::OnAdded(boost::shared_ptr<IAccountLogin>) {}

// A link marked deleted: its login is marked deleted too when no live link is left to it.
void AccountsDatabase::OnChanged(boost::shared_ptr<IAccountLogin> link) {
    if (!link->IsDeleted()) return;
    const boost::shared_ptr<ILogin> login = GetLogin(link->GetLogin());
    if (!login || login->IsDeleted() || !login->GetAccountLinkGuids(true).empty()) return;
    login->SetDeleted(true);
    login->Flush();
}

// A link deleted: its login goes when no link is left to it, and an account whose default
// login link it was takes its first remaining link (marked deleted or not), or none.
void AccountsDatabase::OnDeleted(boost::shared_ptr<IAccountLogin> link) {
    const boost::shared_ptr<ILogin> login = GetLogin(link->GetLogin());
    if (login && login->GetAccountLinkGuids(false).empty()) login->Delete();

    const boost::shared_ptr<IAccount> account = GetAccount(link->GetAccount());
    if (!account || account->GetDefaultLogin() != link->GetGuid()) return;
    const std::vector<Guid> links = account->GetAccountLoginGuids(false);
    account->SetDefaultLogin(links.empty() ? Guid{} : links.front());
    account->Flush();
}

void AccountsDatabase::OnAdded(boost::shared_ptr<ILogin>) {}

void AccountsDatabase::OnChanged(boost::shared_ptr<ILogin> login) {
    if (!login->IsDeleted()) return;
    MarkEachDeleted(login->GetAccountLinkGuids(true), [this](const Guid& link) { return GetAccountLogin(link); });
}

void AccountsDatabase::OnDeleted(boost::shared_ptr<ILogin> login) {
    DeleteEach(login->GetAccountLinkGuids(false), [this](const Guid& link) { return GetAccountLogin(link); });
}

void AccountsDatabase::OnAdded(boost::shared_ptr<IWebAccountGroup>) {}

void AccountsDatabase::OnChanged(boost::shared_ptr<IWebAccountGroup> group) {
    MarkGroupContentDeleted(
        *group, [this](const Guid& account) { return GetWebAccount(account); },
        [this](const Guid& child) { return GetWebAccountGroup(child); });
}

void AccountsDatabase::OnDeleted(boost::shared_ptr<IWebAccountGroup> group) {
    DeleteGroupContent(
        *group, [this](const Guid& account) { return GetWebAccount(account); },
        [this](const Guid& child) { return GetWebAccountGroup(child); });
}

void AccountsDatabase::OnAdded(boost::shared_ptr<IAppAccountGroup>) {}

void AccountsDatabase::OnChanged(boost::shared_ptr<IAppAccountGroup> group) {
    MarkGroupContentDeleted(
        *group, [this](const Guid& account) { return GetAppAccount(account); },
        [this](const Guid& child) { return GetAppAccountGroup(child); });
}

void AccountsDatabase::OnDeleted(boost::shared_ptr<IAppAccountGroup> group) {
    DeleteGroupContent(
        *group, [this](const Guid& account) { return GetAppAccount(account); },
        [this](const Guid& child) { return GetAppAccountGroup(child); });
}

}  // namespace vlt::dao
