// The row listings of the working copy's copy step: the GUIDs of a kind table, the accounts
// and account groups of one account type, every key/value row, and the removed GUIDs of a
// table from the journal.

#include <algorithm>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "dao/column_text.h"
#include "dao/in_memory_database_impl.h"
#include "dao/journal.h"
#include "dao/schema_rows.h"
#include "dao/table_query.h"
#include "dao/vault_schema.h"
#include "query_test_support.h"
#include "statement_trace.h"

namespace {

using vlt::dao::Guid;
using vlt::dao::GuidToString;
using vlt::dao::InMemoryDatabaseImpl;
using vlt::dao::StringToGuid;

const std::string kFirst = "10000000-0000-4000-8000-000000000001";
const std::string kSecond = "20000000-0000-4000-8000-000000000002";
const std::string kThird = "30000000-0000-4000-8000-000000000003";
const std::string kFourth = "40000000-0000-4000-8000-000000000004";
const std::string kFifth = "50000000-0000-4000-8000-000000000005";

using query_test::Guids;

class InMemoryListingTest : public query_test::VaultPair {
protected:
    void AddAccount(const std::string& guid, std::int32_t accountType) {
        vlt::dao::accounts::Account account;
        account.guid = guid;
        account.name = "account " + guid;
        account.account_type = accountType;
        dao_details::RowBinding(*m_memory, account).Insert();
    }

    void AddAccountGroup(const std::string& guid, std::int32_t accountType) {
        vlt::dao::accounts::AccountGroup group;
        group.guid = guid;
        group.account_type = accountType;
        dao_details::RowBinding(*m_memory, group).Insert();
    }
};

TEST_F(InMemoryListingTest, AllGuidsOfAKindTableComeFromItsTableAloneOnOneConnection) {
    vault_test::StatementTrace trace(*m_memory);
    EXPECT_TRUE(InMemoryDatabaseImpl::GetAllGuids<vlt::dao::bank_cards::BankCard>(*m_memory).empty());
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"SELECT bank_cards.guid FROM bank_cards"});

    // Deleted or not, every row of the table is listed once; the file's rows are not read.
    AddCard(*m_memory, kFirst, "live", 0);
    AddCard(*m_memory, kSecond, "deleted", 1);
    AddCard(*m_file, kThird, "on the file", 0);
    EXPECT_EQ(InMemoryDatabaseImpl::GetAllGuids<vlt::dao::bank_cards::BankCard>(*m_memory),
              Guids({kFirst, kSecond}));

    // A kind row without an entries row is listed too: only the kind table is read.
    vlt::dao::bank_cards::BankCard orphan;
    orphan.guid = kFourth;
    dao_details::RowBinding(*m_memory, orphan).Insert();
    EXPECT_EQ(InMemoryDatabaseImpl::GetAllGuids<vlt::dao::bank_cards::BankCard>(*m_memory),
              Guids({kFirst, kSecond, kFourth}));

    // The six root groups are rows like any other.
    EXPECT_EQ(InMemoryDatabaseImpl::GetAllGuids<vlt::dao::bookmarks::BookmarkGroup>(*m_memory),
              std::vector<Guid>{vlt::dao::RootBookmarkGroupGuid()});
}

TEST_F(InMemoryListingTest, AGuidTextThatIsNoGuidFailsTheListing) {
    AddCard(*m_memory, kFirst, "fine", 0);
    AddCard(*m_memory, "not a guid", "broken", 0);
    EXPECT_THROW(InMemoryDatabaseImpl::GetAllGuids<vlt::dao::bank_cards::BankCard>(*m_memory), std::bad_cast);
}

// Accounts and account groups share their tables: each listing takes the rows of one type.
TEST_F(InMemoryListingTest, AccountsAndGroupsOfOneAccountType) {
    AddAccount(kFirst, 1);
    AddAccount(kSecond, 0);
    AddAccount(kThird, 1);
    AddAccount(kFourth, 2);
    AddAccount(kFifth, -1);
    AddAccountGroup(kFirst, 0);
    AddAccountGroup(kSecond, 1);

    const std::string webRoot = GuidToString(vlt::dao::RootWebAccountGroupGuid());
    const std::string appRoot = GuidToString(vlt::dao::RootAppAccountGroupGuid());
    struct Case {
        std::int32_t type;
        std::vector<std::string> accounts;
        std::string accountsText;
        std::vector<std::string> groups;
        std::string groupsText;
    };
    const Case cases[] = {
        {1, {kFirst, kThird}, "SELECT accounts.guid FROM accounts WHERE (accounts.account_type=='1')",
         {kSecond, webRoot}, "SELECT account_groups.guid FROM account_groups WHERE (account_groups.account_type=='1')"},
        {0, {kSecond}, "SELECT accounts.guid FROM accounts WHERE (accounts.account_type=='0')", {kFirst, appRoot},
         "SELECT account_groups.guid FROM account_groups WHERE (account_groups.account_type=='0')"},
        {-1, {kFifth}, "SELECT accounts.guid FROM accounts WHERE (accounts.account_type=='-1')", {},
         "SELECT account_groups.guid FROM account_groups WHERE (account_groups.account_type=='-1')"},
        {7, {}, "SELECT accounts.guid FROM accounts WHERE (accounts.account_type=='7')", {},
         "SELECT account_groups.guid FROM account_groups WHERE (account_groups.account_type=='7')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        vault_test::StatementTrace trace(*m_memory);
        std::vector<Guid> accounts = InMemoryDatabaseImpl::GetAllGuids<vlt::dao::accounts::Account>(*m_memory, c.type);
        std::vector<Guid> groups =
            InMemoryDatabaseImpl::GetAllGuids<vlt::dao::accounts::AccountGroup>(*m_memory, c.type);
        // The statement has no ORDER BY; the order of the rows is the engine's.
        std::sort(accounts.begin(), accounts.end());
        std::sort(groups.begin(), groups.end());
        std::vector<Guid> expectedGroups = Guids(c.groups);
        std::sort(expectedGroups.begin(), expectedGroups.end());
        EXPECT_EQ(accounts, Guids(c.accounts));
        EXPECT_EQ(groups, expectedGroups);
        EXPECT_EQ(trace.Take(), (std::vector<std::string>{c.accountsText, c.groupsText}));
    }
}

TEST_F(InMemoryListingTest, EveryKeyValueRowWhole) {
    vault_test::StatementTrace trace(*m_memory);
    EXPECT_TRUE(InMemoryDatabaseImpl::GetAllKeyValues(*m_memory).empty());
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"SELECT entry_keyvalues.guid,entry_keyvalues.entry_table,"
                                                     "entry_keyvalues.key,entry_keyvalues.value FROM entry_keyvalues"});

    const std::vector<vlt::dao::entries::EntryKeyValue> pairs{
        {kFirst, "bank_cards", "colour", "blue"},
        {kFirst, "bank_cards", "empty", ""},
        {kSecond, "groups", "it's", "quoted 'value'"},
    };
    for (vlt::dao::entries::EntryKeyValue pair : pairs) dao_details::RowBinding(*m_memory, pair).Insert();
    vlt::dao::entries::EntryKeyValue onFile{kThird, "bank_cards", "file", "only"};
    dao_details::RowBinding(*m_file, onFile).Insert();

    const std::vector<vlt::dao::entries::EntryKeyValue> read = InMemoryDatabaseImpl::GetAllKeyValues(*m_memory);
    ASSERT_EQ(read.size(), pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].guid, pairs[i].guid);
        EXPECT_EQ(read[i].entry_table, pairs[i].entry_table);
        EXPECT_EQ(read[i].key, pairs[i].key);
        EXPECT_EQ(read[i].value, pairs[i].value);
    }
}

TEST(InMemoryJournalListing, RemovedGuidsOfATable) {
    vlt::dao::Journal journal;
    EXPECT_TRUE(InMemoryDatabaseImpl::GetRemovedGuids<vlt::dao::bank_cards::BankCard>(journal).empty());

    journal.AddRecord(vlt::dao::Journal::kRemoval, StringToGuid(kSecond), "bank_cards");
    journal.AddRecord(vlt::dao::Journal::kRemoval, StringToGuid(kFirst), "bank_cards");
    journal.AddRecord(vlt::dao::Journal::kRemoval, StringToGuid(kSecond), "bank_cards");
    journal.AddRecord(vlt::dao::Journal::kRemoval, StringToGuid(kThird), "entries");
    journal.AddRecord(1, StringToGuid(kFourth), "bank_cards");
    EXPECT_EQ(InMemoryDatabaseImpl::GetRemovedGuids<vlt::dao::bank_cards::BankCard>(journal),
              Guids({kFirst, kSecond}));
    EXPECT_TRUE(InMemoryDatabaseImpl::GetRemovedGuids<vlt::dao::bank_cards::BankCardGroup>(journal).empty());
}

}  // namespace
