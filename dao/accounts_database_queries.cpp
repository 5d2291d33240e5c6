// The GUID lists and URL look-ups of the accounts database: one select per connection of the
// connection list into a collector (dao/guid_listings.h for the two-table ones), with the
// journal's copied rows excluded on the lower connections.

#include <array>
#include <cstddef>
#include <stdexcept>
#include <utility>

#include "dao/accounts_database.h"
#include "dao/column_text.h"
#include "dao/conditions.h"
#include "dao/connection_sweep.h"
#include "dao/guid_listings.h"
#include "dao/table_query.h"
#include "dao/url_parts.h"
#include "dao/vault_schema.h"

namespace vlt::dao {

namespace {

using dao_details::And;
using dao_details::Comparison;
using dao_details::ConditionOperator;
using dao_details::FieldComparison;
using dao_details::Or;
using dao_details::RowBinding;
using dao_details::SelectedFields;
using dao_details::TableQuery;

constexpr ConditionOperator kEqual = ConditionOperator::kEqual;
constexpr ConditionOperator kNotEqual = ConditionOperator::kNotEqual;

Comparison<std::int32_t> IntEquals(const std::int32_t& member, std::int32_t value) {
    return Comparison<std::int32_t>(member, kEqual, value);
}

// The url_parts column of each apply type, by its number.
constexpr std::array<std::string accounts::UrlParts::*, 8> kPartOfApplyType = {
    &accounts::UrlParts::page,          &accounts::UrlParts::folder,        &accounts::UrlParts::domain_level7,
    &accounts::UrlParts::domain_level6, &accounts::UrlParts::domain_level5, &accounts::UrlParts::domain_level4,
    &accounts::UrlParts::domain_level3, &accounts::UrlParts::domain_level2};

// The join of a web site's three rows:
// ((entries.guid==url_parts.guid)AND(url_parts.guid==web_sites.guid)).
And<FieldComparison, FieldComparison> WebSiteJoin(const entries::Entry& entry, const accounts::UrlParts& parts,
                                                  const accounts::WebSite& site) {
    return FieldComparison(entry.guid, kEqual, parts.guid) && FieldComparison(parts.guid, kEqual, site.guid);
}

// Term k of the best-match condition: the web site has apply type k, its part of that type
// is not empty and equals the page's:
// (((web_sites.apply_type=='k')AND(Ck!=''))AND(Ck=='Vk')).
auto ApplyTypeTerm(std::size_t k, const accounts::WebSite& site, const accounts::UrlParts& stored,
                   const accounts::UrlParts& page) {
    const std::string& column = stored.*kPartOfApplyType[k];
    return IntEquals(site.apply_type, static_cast<std::int32_t>(k)) &&
           Comparison<std::string>(column, kNotEqual, std::string()) &&
           Comparison<std::string>(column, kEqual, page.*kPartOfApplyType[k]);
}

// (((T0)OR(T1))OR ... (T7)): the terms of apply types 0 to 7, joined to the left.
template <std::size_t K = 1, typename Chain>
auto OrOfTermsFrom(Chain chain, const accounts::WebSite& site, const accounts::UrlParts& stored,
                   const accounts::UrlParts& page) {
    if constexpr (K == kPartOfApplyType.size()) {
        return chain;
    } else {
        using Term = decltype(ApplyTypeTerm(K, site, stored, page));
        return OrOfTermsFrom<K + 1>(Or<Chain, Term>(std::move(chain), ApplyTypeTerm(K, site, stored, page)), site,
                                    stored, page);
    }
}

}  // namespace

// ---- slots 18 to 24 ----

std::vector<Guid> AccountsDatabase::GetAccountGuids(AccountType::Type type, bool skipDeleted) const {
    return ListGuids<accounts::Account>(
        GetConnections(), GetJournal().get(), skipDeleted,
        [&](const accounts::Account& account, const entries::Entry& entry) {
            return EntryJoin(entry, account) && IntEquals(account.account_type, type);
        });
}

std::vector<Guid> AccountsDatabase::GetFavoriteAccountGuids(AccountType::Type type, bool skipDeleted) const {
    return ListGuids<accounts::Account>(
        GetConnections(), GetJournal().get(), skipDeleted,
        [&](const accounts::Account& account, const entries::Entry& entry) {
            return EntryJoin(entry, account) && IntEquals(account.account_type, type) &&
                   Comparison<bool>(account.is_favorite, kEqual, true);
        });
}

std::vector<Guid> AccountsDatabase::GetWebAccountGuids(bool skipDeleted) {
    return GetAccountGuids(AccountType::Web, skipDeleted);
}

std::vector<Guid> AccountsDatabase::GetAppAccountGuids(bool skipDeleted) {
    return GetAccountGuids(AccountType::Application, skipDeleted);
}

std::vector<Guid> AccountsDatabase::GetFavoriteWebAccountGuids(bool skipDeleted) {
    return GetFavoriteAccountGuids(AccountType::Web, skipDeleted);
}

std::vector<Guid> AccountsDatabase::GetFavoriteAppAccountGuids(bool skipDeleted) {
    return GetFavoriteAccountGuids(AccountType::Application, skipDeleted);
}

std::vector<Guid> AccountsDatabase::GetLoginGuids(bool skipDeleted) {
    return ListAllGuids<accounts::Login>(GetConnections(), GetJournal().get(), skipDeleted);
}

std::vector<Guid> AccountsDatabase::GetAccountLoginGuids(bool skipDeleted) {
    return ListAllGuids<accounts::AccountLogin>(GetConnections(), GetJournal().get(), skipDeleted);
}

std::vector<Guid> AccountsDatabase::GetAccountIconGuids(bool skipDeleted) {
    return ListAllGuids<accounts::Icon>(GetConnections(), GetJournal().get(), skipDeleted);
}

// ---- slots 25 to 27 and 31: names and URLs ----

std::vector<Guid> AccountsDatabase::FindAccountGuidsByName(const std::string& name, AccountType::Type type,
                                                           bool skipDeleted) const {
    return ListGuids<accounts::Account>(
        GetConnections(), GetJournal().get(), skipDeleted,
        [&](const accounts::Account& account, const entries::Entry& entry) {
            return EntryJoin(entry, account) && TextEquals(account.name, name) &&
                   IntEquals(account.account_type, type);
        });
}

std::vector<Guid> AccountsDatabase::FindWebAccountGuidsByName(const std::string& name, bool skipDeleted) {
    return FindAccountGuidsByName(name, AccountType::Web, skipDeleted);
}

std::vector<Guid> AccountsDatabase::FindAppAccountGuidsByName(const std::string& name, bool skipDeleted) {
    return FindAccountGuidsByName(name, AccountType::Application, skipDeleted);
}

std::vector<Guid> AccountsDatabase::FindWebAccountGuidsByUrlPart(const std::string& url, unsigned applyType,
                                                                 bool skipDeleted) {
    accounts::UrlParts page;
    if (!FillUrlParts(url, page)) return {};
    if (applyType >= kPartOfApplyType.size()) throw std::logic_error(dao_details::kInvalidArgument);
    const std::string& part = page.*kPartOfApplyType[applyType];
    if (part.empty()) return {};

    UniqueGuidCollector<accounts::UrlParts> collector(skipDeleted);
    accounts::WebSite site{};
    const auto condition = WebSiteJoin(collector.entryRow, collector.row, site) &&
                           IntEquals(site.apply_type, static_cast<std::int32_t>(applyType)) &&
                           TextEquals(collector.row.*kPartOfApplyType[applyType], part);
    SelectOnEachConnection(GetConnections(), GetJournal().get(), collector, [&](Database& connection) {
        SelectedFields(TableQuery(RowBinding(connection, site, collector.row, collector.entryRow), condition),
                       {&collector.row.guid, &collector.entryRow.is_deleted})
            .Select(collector);
    });
    return collector.GetKeys();
}

std::pair<UrlApplyType::Type, Guid> AccountsDatabase::UrlPartsCollector::GetKey() const {
    return {static_cast<UrlApplyType::Type>(webSite.apply_type), StringToGuid(row.guid)};
}

void AccountsDatabase::UrlPartsCollector::AddKey(const std::pair<UrlApplyType::Type, Guid>& key) {
    accounts.emplace(key.first, key.second);
}

boost::shared_ptr<IWebAccount> AccountsDatabase::FindBestWebAccountForUrl(const std::string& url,
                                                                          bool skipDeleted) {
    accounts::UrlParts page;
    if (!FillUrlParts(url, page)) return boost::shared_ptr<IWebAccount>();

    UrlPartsCollector collector(skipDeleted);
    accounts::WebSite& site = collector.webSite;
    const auto condition = WebSiteJoin(collector.entryRow, collector.row, site) &&
                           OrOfTermsFrom(ApplyTypeTerm(0, site, collector.row, page), site, collector.row, page);
    SelectOnEachConnection(GetConnections(), GetJournal().get(), collector, [&](Database& connection) {
        SelectedFields(TableQuery(RowBinding(connection, site, collector.row, collector.entryRow), condition),
                       {&site.apply_type, &collector.row.guid, &collector.entryRow.is_deleted})
            .Select(collector);
    });
    if (collector.accounts.empty()) return boost::shared_ptr<IWebAccount>();
    return GetWebAccount(collector.accounts.begin()->second);
}

// ---- slots 28 to 30: applications ----

std::vector<Guid> AccountsDatabase::FindAppAccountGuidsByPath(const std::string& path, PathApplyType::Type applyType,
                                                              bool skipDeleted) {
    return ListGuids<accounts::Application>(
        GetConnections(), GetJournal().get(), skipDeleted,
        [&](const accounts::Application& application, const entries::Entry& entry) {
            return EntryJoin(entry, application) && TextEquals(application.path, path) &&
                   IntEquals(application.apply_type, applyType);
        });
}

std::vector<Guid> AccountsDatabase::FindAppAccountGuidsByHardwareAndPath(const std::string& hardwareId,
                                                                         const std::string& path,
                                                                         PathApplyType::Type applyType,
                                                                         bool skipDeleted) {
    return ListGuids<accounts::Application>(
        GetConnections(), GetJournal().get(), skipDeleted,
        [&](const accounts::Application& application, const entries::Entry& entry) {
            return EntryJoin(entry, application) && TextEquals(application.hardware_id, hardwareId) &&
                   TextEquals(application.path, path) && IntEquals(application.apply_type, applyType);
        });
}

std::vector<Guid> AccountsDatabase::FindAppAccountGuidsByNameAndHardware(const std::string& name,
                                                                         const std::string& hardwareId,
                                                                         bool skipDeleted) {
    UniqueGuidCollector<accounts::Application> collector(skipDeleted);
    accounts::Account account{};
    const auto condition = EntryJoin(collector.entryRow, collector.row) && EntryJoin(collector.entryRow, account) &&
                           TextEquals(account.name, name) && TextEquals(collector.row.hardware_id, hardwareId);
    SelectOnEachConnection(GetConnections(), GetJournal().get(), collector, [&](Database& connection) {
        SelectedFields(TableQuery(RowBinding(connection, account, collector.row, collector.entryRow), condition),
                       {&collector.row.guid, &collector.entryRow.is_deleted})
            .Select(collector);
    });
    return collector.GetKeys();
}

// ---- slots 32 to 37: groups and active accounts ----

std::vector<Guid> AccountsDatabase::FindAccountGroupGuids(AccountType::Type type, bool skipDeleted) const {
    const Guid& root = type != AccountType::Application ? RootWebAccountGroupGuid() : RootAppAccountGroupGuid();
    return ListGuids<accounts::AccountGroup>(
        GetConnections(), GetJournal().get(), skipDeleted,
        [&](const accounts::AccountGroup& group, const entries::Entry& entry) {
            return EntryJoin(entry, group) && IntEquals(group.account_type, type) &&
                   Comparison<Guid>(group.guid, kNotEqual, root);
        });
}

std::vector<Guid> AccountsDatabase::GetWebAccountGroupGuids(bool skipDeleted) {
    return FindAccountGroupGuids(AccountType::Web, skipDeleted);
}

std::vector<Guid> AccountsDatabase::GetAppAccountGroupGuids(bool skipDeleted) {
    return FindAccountGroupGuids(AccountType::Application, skipDeleted);
}

std::vector<Guid> AccountsDatabase::FindAccountGroupGuidsByName(const std::string& name, AccountType::Type type,
                                                                bool skipDeleted) const {
    UniqueGuidCollector<entries::Group> collector(skipDeleted);
    accounts::AccountGroup accountGroup{};
    const auto condition = EntryJoin(collector.entryRow, collector.row) &&
                           FieldComparison(collector.row.guid, kEqual, accountGroup.guid) &&
                           TextEquals(collector.row.name, name) && IntEquals(accountGroup.account_type, type);
    SelectOnEachConnection(GetConnections(), GetJournal().get(), collector, [&](Database& connection) {
        SelectedFields(TableQuery(RowBinding(connection, accountGroup, collector.row, collector.entryRow), condition),
                       {&collector.row.guid, &collector.entryRow.is_deleted})
            .Select(collector);
    });
    return collector.GetKeys();
}

std::vector<Guid> AccountsDatabase::FindWebAccountGroupGuidsByName(const std::string& name, bool skipDeleted) {
    return FindAccountGroupGuidsByName(name, AccountType::Web, skipDeleted);
}

std::vector<Guid> AccountsDatabase::FindAppAccountGroupGuidsByName(const std::string& name, bool skipDeleted) {
    return FindAccountGroupGuidsByName(name, AccountType::Application, skipDeleted);
}

std::vector<Guid> AccountsDatabase::FindAccountGuidsByActiveFlag(bool isActive, AccountType::Type type,
                                                                 bool skipDeleted) const {
    return ListGuids<accounts::Account>(
        GetConnections(), GetJournal().get(), skipDeleted,
        [&](const accounts::Account& account, const entries::Entry& entry) {
            return EntryJoin(entry, account) && IntEquals(account.account_type, type) &&
                   Comparison<bool>(account.is_active, kEqual, isActive);
        },
        [](const accounts::Account& account, const entries::Entry& entry) {
            return dao_details::SelectorList{&account.guid, &account.is_active, &entry.is_deleted};
        });
}

std::vector<Guid> AccountsDatabase::FindWebAccountGuidsByActiveFlag(bool isActive, bool skipDeleted) {
    return FindAccountGuidsByActiveFlag(isActive, AccountType::Web, skipDeleted);
}

std::vector<Guid> AccountsDatabase::FindAppAccountGuidsByActiveFlag(bool isActive, bool skipDeleted) {
    return FindAccountGuidsByActiveFlag(isActive, AccountType::Application, skipDeleted);
}

// ---- slots 38 and 39: accounts with a key ----

std::vector<Guid> AccountsDatabase::FindAccountGuidsByKey(const std::string& key, AccountType::Type type,
                                                          bool skipDeleted) const {
    UniqueGuidCollector<accounts::Account> collector(skipDeleted);
    entries::EntryKeyValue pair{};
    const auto condition = EntryJoin(collector.entryRow, collector.row) &&
                           FieldComparison(collector.entryRow.guid, kEqual, pair.guid) &&
                           TextEquals(pair.key, key) && IntEquals(collector.row.account_type, type);
    SelectOnEachConnection(GetConnections(), GetJournal().get(), collector, [&](Database& connection) {
        SelectedFields(TableQuery(RowBinding(connection, collector.row, collector.entryRow, pair), condition),
                       {&collector.row.guid, &collector.entryRow.is_deleted})
            .Select(collector);
    });
    return collector.GetKeys();
}

std::vector<Guid> AccountsDatabase::FindWebAccountGuidsByKey(const std::string& key, bool skipDeleted) {
    return FindAccountGuidsByKey(key, AccountType::Web, skipDeleted);
}

std::vector<Guid> AccountsDatabase::FindAppAccountGuidsByKey(const std::string& key, bool skipDeleted) {
    return FindAccountGuidsByKey(key, AccountType::Application, skipDeleted);
}

}  // namespace vlt::dao
