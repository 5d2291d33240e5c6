// InMemoryDatabaseImpl::CopyTo: the working copy written into another data-access object in
// one transaction of the target.

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include <boost/pointer_cast.hpp>
#include <boost/shared_ptr.hpp>

#include "bl/entity/field_type_keys.h"
#include "dao/account_group_impl.h"
#include "dao/account_icon_impl.h"
#include "dao/account_login_impl.h"
#include "dao/address_group_impl.h"
#include "dao/address_impl.h"
#include "dao/address_record_impl.h"
#include "dao/app_account_impl.h"
#include "dao/bank_card_group_impl.h"
#include "dao/bank_card_impl.h"
#include "dao/bank_card_record_impl.h"
#include "dao/bookmark_group_impl.h"
#include "dao/bookmark_impl.h"
#include "dao/database_impl.h"
#include "dao/entry_key_values.h"
#include "dao/iaccounts_database.h"
#include "dao/iaddresses_database.h"
#include "dao/ibank_cards_database.h"
#include "dao/ibookmarks_database.h"
#include "dao/idatabase_entry.h"
#include "dao/identity_impl.h"
#include "dao/identity_record_impl.h"
#include "dao/identity_section_impl.h"
#include "dao/iidentities_database.h"
#include "dao/in_memory_database_impl.h"
#include "dao/isecure_memos_database.h"
#include "dao/itransaction.h"
#include "dao/login_impl.h"
#include "dao/secure_memo_group_impl.h"
#include "dao/secure_memo_impl.h"
#include "dao/vault_schema.h"
#include "dao/web_account_impl.h"

namespace vlt::dao {

namespace {

using Center = NotificationCenter;

// Clones into target every record of class Impl among guids (the rows of its table in the
// working copy), each fetched from source with fetch; root, the family's root group that
// every database already holds, is passed over. A GUID that does not fetch as an Impl
// (nothing, or another class) is std::bad_cast. The clones post on target's list List.
template <typename Impl, std::size_t List, typename KindDatabase, typename Fetch>
void CloneAll(const std::vector<Guid>& guids, KindDatabase& source, Fetch fetch, const KindDatabase& target,
              const Guid* root = nullptr) {
    const auto subscription = target.GetNotificationCenter()->template List<List>();
    for (const Guid& guid : guids) {
        if (root && guid == *root) continue;
        const boost::shared_ptr<Impl> entry = boost::dynamic_pointer_cast<Impl>(std::invoke(fetch, source, guid));
        if (!entry) throw std::bad_cast();
        InMemoryDatabaseImpl::CloneEntry(target, *entry, subscription);
        // In a target working copy the row now stands in front of any row of the GUID on a
        // deeper connection of its list, as a row brought in by a load does: its listings
        // take it from there alone, so that a later removal there hides the deeper row too.
        if (const boost::shared_ptr<Journal>& journal = target.GetJournal()) {
            journal->AddCopiedGuid(entry->GetEntryRow().guid);
        }
    }
}

// Deletes from target every record that journal records as removed from Row's table: the
// first fetch that finds the GUID in target decides; a GUID that target does not hold is
// passed over.
template <typename Row, typename KindDatabase, typename... Fetches>
void RemoveAll(const Journal& journal, KindDatabase& target, Fetches... fetches) {
    for (const Guid& guid : InMemoryDatabaseImpl::GetRemovedGuids<Row>(journal)) {
        boost::shared_ptr<IDatabaseEntry> entry;
        (static_cast<bool>(entry = std::invoke(fetches, target, guid)) || ...);
        if (entry) entry->Delete();
    }
}

// The records of every family, children before their parents; web kinds before
// application kinds.
template <typename Target>
void CloneRecords(InMemoryDatabaseImpl& source, Target& target) {
    using IA = IAccountsDatabase;
    Database& memory = *source.GetConnection();
    constexpr std::int32_t kWeb = 1;
    constexpr std::int32_t kApplication = 0;

    auto& accounts = *source.GetAccounts();
    const auto& toAccounts = *target.GetAccounts();
    CloneAll<LoginImpl, Center::kLogins>(InMemoryDatabaseImpl::GetAllGuids<accounts::Login>(memory), accounts,
                                         &IA::GetLogin, toAccounts);
    CloneAll<AccountLoginImpl, Center::kAccountLogins>(
        InMemoryDatabaseImpl::GetAllGuids<accounts::AccountLogin>(memory), accounts, &IA::GetAccountLogin, toAccounts);
    CloneAll<AccountIconImpl, Center::kAccountIcons>(InMemoryDatabaseImpl::GetAllGuids<accounts::Icon>(memory),
                                                     accounts, &IA::GetAccountIcon, toAccounts);
    CloneAll<WebAccountImpl, Center::kWebAccounts>(
        InMemoryDatabaseImpl::GetAllGuids<accounts::Account>(memory, kWeb), accounts, &IA::GetWebAccount, toAccounts);
    CloneAll<AppAccountImpl, Center::kAppAccounts>(
        InMemoryDatabaseImpl::GetAllGuids<accounts::Account>(memory, kApplication), accounts, &IA::GetAppAccount,
        toAccounts);
    CloneAll<WebAccountGroupImpl, Center::kWebAccountGroups>(
        InMemoryDatabaseImpl::GetAllGuids<accounts::AccountGroup>(memory, kWeb), accounts, &IA::GetWebAccountGroup,
        toAccounts, &RootWebAccountGroupGuid());
    CloneAll<AppAccountGroupImpl, Center::kAppAccountGroups>(
        InMemoryDatabaseImpl::GetAllGuids<accounts::AccountGroup>(memory, kApplication), accounts,
        &IA::GetAppAccountGroup, toAccounts, &RootAppAccountGroupGuid());

    auto& bookmarks = *source.GetBookmarks();
    const auto& toBookmarks = *target.GetBookmarks();
    CloneAll<BookmarkImpl, Center::kBookmarks>(InMemoryDatabaseImpl::GetAllGuids<bookmarks::Bookmark>(memory),
                                               bookmarks, &IBookmarksDatabase::GetBookmark, toBookmarks);
    CloneAll<BookmarkGroupImpl, Center::kBookmarkGroups>(
        InMemoryDatabaseImpl::GetAllGuids<bookmarks::BookmarkGroup>(memory), bookmarks,
        &IBookmarksDatabase::GetBookmarkGroup, toBookmarks, &RootBookmarkGroupGuid());

    auto& memos = *source.GetSecureMemos();
    const auto& toMemos = *target.GetSecureMemos();
    CloneAll<SecureMemoImpl, Center::kSecureMemos>(InMemoryDatabaseImpl::GetAllGuids<secure_memos::SecureMemo>(memory),
                                                   memos, &ISecureMemosDatabase::GetSecureMemo, toMemos);
    CloneAll<SecureMemoGroupImpl, Center::kSecureMemoGroups>(
        InMemoryDatabaseImpl::GetAllGuids<secure_memos::SecureMemoGroup>(memory), memos,
        &ISecureMemosDatabase::GetSecureMemoGroup, toMemos, &RootSecureMemoGroupGuid());

    auto& identities = *source.GetIdentities();
    const auto& toIdentities = *target.GetIdentities();
    CloneAll<IdentityRecordImpl, Center::kIdentityRecords>(
        InMemoryDatabaseImpl::GetAllGuids<identities::IdentityRecord>(memory), identities,
        &IIdentitiesDatabase::GetIdentityRecord, toIdentities);
    CloneAll<IdentitySectionImpl, Center::kIdentitySections>(
        InMemoryDatabaseImpl::GetAllGuids<identities::IdentitySection>(memory), identities,
        &IIdentitiesDatabase::GetIdentitySection, toIdentities);
    CloneAll<IdentityImpl, Center::kIdentities>(InMemoryDatabaseImpl::GetAllGuids<identities::Identity>(memory),
                                                identities, &IIdentitiesDatabase::GetIdentity, toIdentities);

    auto& addresses = *source.GetAddresses();
    const auto& toAddresses = *target.GetAddresses();
    CloneAll<AddressRecordImpl, Center::kAddressRecords>(
        InMemoryDatabaseImpl::GetAllGuids<addresses::AddressRecord>(memory), addresses,
        &IAddressesDatabase::GetAddressRecord, toAddresses);
    CloneAll<AddressImpl, Center::kAddresses>(InMemoryDatabaseImpl::GetAllGuids<addresses::Address>(memory), addresses,
                                              &IAddressesDatabase::GetAddress, toAddresses);
    CloneAll<AddressGroupImpl, Center::kAddressGroups>(
        InMemoryDatabaseImpl::GetAllGuids<addresses::AddressGroup>(memory), addresses,
        &IAddressesDatabase::GetAddressGroup, toAddresses, &RootAddressGroupGuid());

    auto& cards = *source.GetBankCards();
    const auto& toCards = *target.GetBankCards();
    CloneAll<BankCardRecordImpl, Center::kBankCardRecords>(
        InMemoryDatabaseImpl::GetAllGuids<bank_cards::BankCardRecord>(memory), cards,
        &IBankCardsDatabase::GetBankCardRecord, toCards);
    CloneAll<BankCardImpl, Center::kBankCards>(InMemoryDatabaseImpl::GetAllGuids<bank_cards::BankCard>(memory), cards,
                                               &IBankCardsDatabase::GetBankCard, toCards);
    CloneAll<BankCardGroupImpl, Center::kBankCardGroups>(
        InMemoryDatabaseImpl::GetAllGuids<bank_cards::BankCardGroup>(memory), cards, &IBankCardsDatabase::GetGroup,
        toCards, &RootBankCardGroupGuid());
}

// The key/value pairs that the working copy removed from its own connection (the pairs
// behind it stayed), removed from the target's own connection in turn; a target working copy
// records them in its journal, which hides them from the reads through it and carries them
// on at its own copy. Runs before the key/value rows are written, so that a pair set again
// after its removal arrives.
template <typename Target>
void CarryKeyValueRemovals(InMemoryDatabaseImpl& source, Target& target) {
    Database& connection = *target.GetConnection();
    for (const KeyValueRemoval& removal : source.GetJournal()->GetKeyValueRemovals()) {
        RemoveKeyValues(connection, target.GetJournal().get(), removal);
    }
}

// The key/value rows, written as rows (no entity, no event, no journal record); keys that
// begin with "Ignoreable#" (byte for byte) stay behind.
template <typename Target>
void CopyKeyValues(InMemoryDatabaseImpl& source, Target& target) {
    const boost::shared_ptr<Database> connection = target.GetConnection();
    for (entries::EntryKeyValue& pair : InMemoryDatabaseImpl::GetAllKeyValues(*source.GetConnection())) {
        if (pair.key.starts_with(IgnoreableKey)) continue;
        dao_details::RowBinding(*connection, pair).InsertOrReplace();
    }
}

// The removals that the working copy's journal records, parents before children.
template <typename Target>
void RemoveRecords(const Journal& journal, Target& target) {
    using IA = IAccountsDatabase;
    IA& accounts = *target.GetAccounts();
    RemoveAll<accounts::AccountGroup>(journal, accounts, &IA::GetWebAccountGroup, &IA::GetAppAccountGroup);
    RemoveAll<accounts::Account>(journal, accounts, &IA::GetWebAccount, &IA::GetAppAccount);
    RemoveAll<accounts::Login>(journal, accounts, &IA::GetLogin);
    RemoveAll<accounts::AccountLogin>(journal, accounts, &IA::GetAccountLogin);
    RemoveAll<accounts::Icon>(journal, accounts, &IA::GetAccountIcon);

    IBookmarksDatabase& bookmarks = *target.GetBookmarks();
    RemoveAll<bookmarks::BookmarkGroup>(journal, bookmarks, &IBookmarksDatabase::GetBookmarkGroup);
    RemoveAll<bookmarks::Bookmark>(journal, bookmarks, &IBookmarksDatabase::GetBookmark);

    ISecureMemosDatabase& memos = *target.GetSecureMemos();
    RemoveAll<secure_memos::SecureMemoGroup>(journal, memos, &ISecureMemosDatabase::GetSecureMemoGroup);
    RemoveAll<secure_memos::SecureMemo>(journal, memos, &ISecureMemosDatabase::GetSecureMemo);

    IIdentitiesDatabase& identities = *target.GetIdentities();
    RemoveAll<identities::Identity>(journal, identities, &IIdentitiesDatabase::GetIdentity);
    RemoveAll<identities::IdentitySection>(journal, identities, &IIdentitiesDatabase::GetIdentitySection);
    RemoveAll<identities::IdentityRecord>(journal, identities, &IIdentitiesDatabase::GetIdentityRecord);

    IAddressesDatabase& addresses = *target.GetAddresses();
    RemoveAll<addresses::AddressGroup>(journal, addresses, &IAddressesDatabase::GetAddressGroup);
    RemoveAll<addresses::Address>(journal, addresses, &IAddressesDatabase::GetAddress);
    RemoveAll<addresses::AddressRecord>(journal, addresses, &IAddressesDatabase::GetAddressRecord);

    IBankCardsDatabase& cards = *target.GetBankCards();
    RemoveAll<bank_cards::BankCardGroup>(journal, cards, &IBankCardsDatabase::GetGroup);
    RemoveAll<bank_cards::BankCard>(journal, cards, &IBankCardsDatabase::GetBankCard);
    RemoveAll<bank_cards::BankCardRecord>(journal, cards, &IBankCardsDatabase::GetBankCardRecord);
}

template <typename Target>
void CopyInto(InMemoryDatabaseImpl& source, Target& target) {
    // The journal of a target working copy is no part of the target's SQLite transaction:
    // what the copy journals there (removals, rows brought in by its loads) is taken back
    // when the copy fails, or the target would go on hiding, and later remove from the file,
    // rows that its rolled-back transaction never changed.
    const boost::shared_ptr<Journal>& targetJournal = target.GetJournal();
    std::optional<Journal> journalBefore;
    if (targetJournal) journalBefore = *targetJournal;
    try {
        // Released without Commit on a failure: its destruction rolls back and drops the
        // held events.
        const boost::shared_ptr<ITransaction> transaction = target.CreateTransaction();
        transaction->Begin();
        CloneRecords(source, target);
        CarryKeyValueRemovals(source, target);
        CopyKeyValues(source, target);
        RemoveRecords(*source.GetJournal(), target);
        transaction->Commit();
    } catch (...) {
        if (journalBefore) *targetJournal = std::move(*journalBefore);
        throw;
    }
}

}  // namespace

void InMemoryDatabaseImpl::CopyTo(const boost::shared_ptr<IDao>& target) {
    if (const auto file = boost::dynamic_pointer_cast<DatabaseImpl>(target)) {
        CopyInto(*this, *file);
    } else if (const auto workingCopy = boost::dynamic_pointer_cast<InMemoryDatabaseImpl>(target)) {
        CopyInto(*this, *workingCopy);
    } else {
        throw std::logic_error("Unsupported database implementation");
    }
}

}  // namespace vlt::dao
