#include "dao/search_strategies.h"

#include <set>

#include <openssl/crypto.h>

#include "bl/entity/field_type_keys.h"
#include "dao/account_type.h"
#include "dao/iaccount_group.h"
#include "dao/iaccounts_database.h"
#include "dao/iaddresses_database.h"
#include "dao/iapp_account.h"
#include "dao/ibank_cards_database.h"
#include "dao/ibookmarks_database.h"
#include "dao/iidentities_database.h"
#include "dao/ilogin.h"
#include "dao/isecure_memos_database.h"
#include "dao/iweb_account.h"
#include "dao/search_matching.h"

namespace vlt::dao {

namespace {

// The record types whose values are secrets; their records are tested only with
// IncludeSecrets. Built once, on first use (the initialisation of a local static is
// thread-safe, and searches may start on several threads at once).
const std::set<std::string>& BankCardSecretTypes() {
    static const std::set<std::string> types{
        BankCardTemplate::CardNumber,
        BankCardTemplate::ValidationCode,
        BankCardTemplate::Pin,
    };
    return types;
}

const std::set<std::string>& IdentitySecretTypes() {
    static const std::set<std::string> types{
        IdentityTemplate::Identity::Internet::SecurityQuestion,
        IdentityTemplate::Identity::Internet::SecurityAnswer,
        IdentityTemplate::CreditCard::CardNumber,
        IdentityTemplate::CreditCard::ValidationCode,
        IdentityTemplate::CreditCard::Pin,
        IdentityTemplate::BankAccount::AccountNumber,
        IdentityTemplate::BankAccount::PinCode,
    };
    return types;
}

bool Has(std::uint32_t bits, std::uint32_t bit) {
    return (bits & bit) != 0;
}

// Tests a value that the vault keeps encrypted; the decrypted copy is wiped before it goes.
bool MatchesSecret(std::string value, const std::string& text, std::uint32_t options) {
    const bool hit = Matches(value, text, options);
    OPENSSL_cleanse(value.data(), value.size());
    return hit;
}

// Tests a record's value; the records of the secret types only with IncludeSecrets.
template <class Record>
bool RecordMatches(const Record& record, const std::set<std::string>& secretTypes, const std::string& text,
                   std::uint32_t options) {
    if (!Has(options, SearchOptions::IncludeSecrets) && secretTypes.count(record.GetType()) != 0) {
        return false;
    }
    return MatchesSecret(record.GetValue(), text, options);
}

}  // namespace

void BasicDatabaseSearchStrategy::AddHit(const boost::shared_ptr<IDatabaseEntry>& entry,
                                         SearchObjectType::Type type) {
    m_hits.push_back(SearchResult{entry, type});
    if (m_listener) {
        m_listener->OnEntryFound(entry, type);
    }
}

void AccountsSearchStrategy::Run(const std::string& text, std::uint32_t options) {
    IAccountsDatabase& database = *m_database;
    const bool skipDeleted = Has(options, SearchOptions::SkipDeleted);
    const auto matches = [&](const std::string& value) { return Matches(value, text, options); };
    const auto testGroup = [&](const IAccountGroup& group) {
        return HitIf(matches(group.GetName()), group.GetAccountType() == AccountType::Web
                                                   ? SearchObjectType::WebAccountGroup
                                                   : SearchObjectType::AppAccountGroup);
    };
    Walk([&] { return database.GetWebAccountGuids(skipDeleted); },
         [&](const Guid& guid) { return database.GetWebAccount(guid); },
         [&](const IWebAccount& account) {
             return HitIf(matches(account.GetName()) || matches(account.GetUrl()), SearchObjectType::WebAccount);
         }) &&
        Walk([&] { return database.GetWebAccountGroupGuids(skipDeleted); },
             [&](const Guid& guid) { return database.GetWebAccountGroup(guid); }, testGroup) &&
        Walk([&] { return database.GetAppAccountGuids(skipDeleted); },
             [&](const Guid& guid) { return database.GetAppAccount(guid); },
             [&](const IAppAccount& account) {
                 return HitIf(matches(account.GetName()) ||
                                  (!Has(options, SearchOptions::SkipApplicationPaths) && matches(account.GetPath())),
                              SearchObjectType::AppAccount);
             }) &&
        Walk([&] { return database.GetAppAccountGroupGuids(skipDeleted); },
             [&](const Guid& guid) { return database.GetAppAccountGroup(guid); }, testGroup) &&
        Walk([&] { return database.GetLoginGuids(skipDeleted); },
             [&](const Guid& guid) { return database.GetLogin(guid); },
             [&](const ILogin& login) {
                 return HitIf(matches(login.GetUserName()) || (Has(options, SearchOptions::IncludeSecrets) &&
                                                               MatchesSecret(login.GetPassword(), text, options)),
                              SearchObjectType::Login);
             });
}

void BookmarksSearchStrategy::Run(const std::string& text, std::uint32_t options) {
    IBookmarksDatabase& database = *m_database;
    const bool skipDeleted = Has(options, SearchOptions::SkipDeleted);
    const auto matches = [&](const std::string& value) { return Matches(value, text, options); };
    Walk([&] { return database.GetAllBookmarkGuids(skipDeleted); },
         [&](const Guid& guid) { return database.GetBookmark(guid); },
         [&](const IBookmark& bookmark) {
             return HitIf(matches(bookmark.GetName()) || matches(bookmark.GetUrl()), SearchObjectType::Bookmark);
         }) &&
        Walk([&] { return database.GetAllBookmarkGroupGuids(skipDeleted); },
             [&](const Guid& guid) { return database.GetBookmarkGroup(guid); },
             [&](const IGroup& group) { return HitIf(matches(group.GetName()), SearchObjectType::BookmarkGroup); });
}

void SecureMemosSearchStrategy::Run(const std::string& text, std::uint32_t options) {
    ISecureMemosDatabase& database = *m_database;
    const bool skipDeleted = Has(options, SearchOptions::SkipDeleted);
    const auto matches = [&](const std::string& value) { return Matches(value, text, options); };
    Walk([&] { return database.GetAllSecureMemoGuids(skipDeleted); },
         [&](const Guid& guid) { return database.GetSecureMemo(guid); },
         [&](const ISecureMemo& memo) {
             return HitIf(matches(memo.GetName()) || MatchesSecret(memo.GetContent(), text, options),
                          SearchObjectType::SecureMemo);
         }) &&
        Walk([&] { return database.GetAllSecureMemoGroupGuids(skipDeleted); },
             [&](const Guid& guid) { return database.GetSecureMemoGroup(guid); },
             [&](const IGroup& group) { return HitIf(matches(group.GetName()), SearchObjectType::SecureMemoGroup); });
}

void IdentitiesSearchStrategy::Run(const std::string& text, std::uint32_t options) {
    IIdentitiesDatabase& database = *m_database;
    const bool skipDeleted = Has(options, SearchOptions::SkipDeleted);
    const auto matches = [&](const std::string& value) { return Matches(value, text, options); };
    Walk([&] { return database.GetAllIdentityGuids(skipDeleted); },
         [&](const Guid& guid) { return database.GetIdentity(guid); },
         [&](const IIdentity& identity) { return HitIf(matches(identity.GetName()), SearchObjectType::Identity); }) &&
        Walk([&] { return database.GetAllIdentitySectionGuids(skipDeleted); },
             [&](const Guid& guid) { return database.GetIdentitySection(guid); },
             [&](const IIdentitySection& section) {
                 return HitIf(matches(section.GetName()), SearchObjectType::IdentitySection);
             }) &&
        Walk([&] { return database.GetAllIdentityRecordGuids(skipDeleted); },
             [&](const Guid& guid) { return database.GetIdentityRecord(guid); },
             [&](const IIdentityRecord& record) {
                 return HitIf(RecordMatches(record, IdentitySecretTypes(), text, options),
                              SearchObjectType::IdentityRecord);
             });
}

void AddressesSearchStrategy::Run(const std::string& text, std::uint32_t options) {
    IAddressesDatabase& database = *m_database;
    const bool skipDeleted = Has(options, SearchOptions::SkipDeleted);
    const auto matches = [&](const std::string& value) { return Matches(value, text, options); };
    Walk([&] { return database.GetAllAddresses(skipDeleted); },
         [&](const Guid& guid) { return database.GetAddress(guid); },
         [&](const IAddress& address) { return HitIf(matches(address.GetName()), SearchObjectType::Address); }) &&
        Walk([&] { return database.GetAllAddressRecords(skipDeleted); },
             [&](const Guid& guid) { return database.GetAddressRecord(guid); },
             [&](const IEntryRecord& record) {
                 return HitIf(matches(record.GetValue()), SearchObjectType::AddressRecord);
             }) &&
        Walk([&] { return database.GetAllAddressGroups(skipDeleted); },
             [&](const Guid& guid) { return database.GetAddressGroup(guid); },
             [&](const IGroup& group) { return HitIf(matches(group.GetName()), SearchObjectType::AddressGroup); });
}

void BankCardsSearchStrategy::Run(const std::string& text, std::uint32_t options) {
    IBankCardsDatabase& database = *m_database;
    const bool skipDeleted = Has(options, SearchOptions::SkipDeleted);
    const auto matches = [&](const std::string& value) { return Matches(value, text, options); };
    Walk([&] { return database.GetAllBankCards(skipDeleted); },
         [&](const Guid& guid) { return database.GetBankCard(guid); },
         [&](const IBankCard& card) { return HitIf(matches(card.GetName()), SearchObjectType::BankCard); }) &&
        Walk([&] { return database.GetAllBankCardRecords(skipDeleted); },
             [&](const Guid& guid) { return database.GetBankCardRecord(guid); },
             [&](const IEntryRecord& record) {
                 return HitIf(RecordMatches(record, BankCardSecretTypes(), text, options),
                              SearchObjectType::BankCardRecord);
             }) &&
        Walk([&] { return database.GetAllGroups(skipDeleted); },
             [&](const Guid& guid) { return database.GetGroup(guid); },
             [&](const IGroup& group) { return HitIf(matches(group.GetName()), SearchObjectType::BankCardGroup); });
}

}  // namespace vlt::dao
