// Table queries run on a real vault connection: rows written, loaded, updated and deleted by
// GUID, key/value pairs, selects into collectors, and what the reader makes of odd columns.

#include <sqlite3.h>

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include "crypto/impl/sqlite3_exception.h"
#include "dao/account_type.h"
#include "dao/collectors.h"
#include "dao/column_text.h"
#include "dao/conditions.h"
#include "dao/dao_exceptions.h"
#include "dao/table_query.h"
#include "query_test_support.h"

namespace {

using namespace dao_details;
using vlt::dao::Database;
using vlt::dao::Guid;
using vlt::dao::StringToGuid;
namespace entries = vlt::dao::entries;
namespace bank_cards = vlt::dao::bank_cards;

constexpr auto kEq = ConditionOperator::kEqual;

const std::string kCard = "7f000000-0000-0000-0000-000000000001";
const std::string kOther = "80000000-0000-0000-0000-000000000002";

using TableQueryTest = query_test::VaultPair;
using vault_test::Column;

bank_cards::BankCard LoadCard(Database& connection, const std::string& guid, bool& found) {
    bank_cards::BankCard card;
    TableQuery(RowBinding(connection, card), GuidCondition(card.guid, kEq, guid)).Load(found);
    return card;
}

bool SameCard(const bank_cards::BankCard& a, const bank_cards::BankCard& b) {
    return a.guid == b.guid && a.name == b.name && a.parent_group == b.parent_group && a.is_default == b.is_default &&
           a.is_active == b.is_active;
}

TEST_F(TableQueryTest, RowRoundTripsByGuidWithQuotesInItsValues) {
    Database& db = *m_memory;
    AddCard(db, kOther, "other", 0);
    bank_cards::BankCard card;
    card.guid = kCard;
    card.name = "O'Neil's ''best'' card";
    card.parent_group = "'; DELETE FROM bank_cards; --";
    card.is_default = 1;
    card.is_active = -5;
    RowBinding(db, card).Insert();
    EXPECT_EQ(Column(db, "SELECT name FROM bank_cards WHERE guid = '" + kCard + "'"),
              std::vector<std::string>{"O'Neil's ''best'' card"});

    bool found = false;
    EXPECT_TRUE(SameCard(LoadCard(db, kCard, found), card));
    EXPECT_TRUE(found);

    // An update writes every column of that row alone.
    card.name = "x'";
    card.is_active = 1;
    TableQuery(RowBinding(db, card), GuidCondition(card.guid, kEq, card.guid)).Update();
    found = false;
    EXPECT_TRUE(SameCard(LoadCard(db, kCard, found), card));
    EXPECT_EQ(LoadCard(db, kOther, found).name, "other");

    // A second insert of the same key is the engine's constraint failure.
    try {
        RowBinding(db, card).Insert();
        FAIL();
    } catch (const vlt::crypto::sqlite::SQLite3Exception& e) {
        EXPECT_EQ(e.GetCode(), SQLITE_CONSTRAINT);
    }

    TableQuery(RowBinding(db, card), GuidCondition(card.guid, kEq, card.guid)).Delete();
    found = false;
    LoadCard(db, kCard, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(Column(db, "SELECT guid FROM bank_cards"), std::vector<std::string>{kOther});
}

TEST_F(TableQueryTest, LoadKeepsTheLastRowOrLeavesTheRowsAlone) {
    Database& db = *m_memory;
    for (const char* key : {"a", "b", "c"}) {
        entries::EntryKeyValue pair{kCard, "bank_cards", key, std::string("value of ") + key};
        RowBinding(db, pair).InsertOrReplace();
    }
    entries::EntryKeyValue pair;
    const TableQuery query(RowBinding(db, pair), GuidCondition(pair.guid, kEq, kCard));
    const std::vector<std::string> keys = Column(db, "SELECT key FROM (" + query.SelectText() + ")");
    ASSERT_EQ(keys.size(), 3u);
    bool found = false;
    query.Load(found);
    EXPECT_TRUE(found);
    EXPECT_EQ(pair.key, keys.back());
    EXPECT_EQ(pair.value, "value of " + keys.back());

    entries::EntryKeyValue untouched{"g", "t", "k", "v"};
    found = false;
    TableQuery(RowBinding(db, untouched), GuidCondition(untouched.guid, kEq, kOther)).Load(found);
    EXPECT_FALSE(found);
    EXPECT_EQ(untouched.guid, "g");
    EXPECT_EQ(untouched.value, "v");
}

TEST_F(TableQueryTest, KeyValuePairsAreReadWholeAndReplaced) {
    Database& db = *m_memory;
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"k1", "first"}, {"k2", ""}, {"k'3", "it's"}, {"k1", "replaced"}}) {
        entries::EntryKeyValue pair{kCard, "bank_cards", key, value};
        RowBinding(db, pair).InsertOrReplace();
    }
    entries::EntryKeyValue otherEntry{kOther, "bank_cards", "k1", "not mine"};
    RowBinding(db, otherEntry).InsertOrReplace();

    vlt::dao::ObjectCollector<entries::EntryKeyValue> pairs(false);
    TableQuery(RowBinding(db, pairs.row), GuidCondition(pairs.row.guid, kEq, kCard)).Select(pairs);
    std::set<std::pair<std::string, std::string>> read;
    for (const entries::EntryKeyValue& pair : pairs.GetKeys()) {
        EXPECT_EQ(pair.guid, kCard);
        EXPECT_EQ(pair.entry_table, "bank_cards");
        read.emplace(pair.key, pair.value);
    }
    // The pair with an empty value is read as empty, not as the value of the row before it.
    EXPECT_EQ(read, (std::set<std::pair<std::string, std::string>>{{"k1", "replaced"}, {"k2", ""}, {"k'3", "it's"}}));

    entries::EntryKeyValue one{"x", "x", "x", "x"};
    const TableQuery byKey(RowBinding(db, one), GuidAndKeyCondition(GuidCondition(one.guid, kEq, kCard),
                                                                     Comparison<std::string>(one.key, kEq, "k2")));
    bool found = false;
    byKey.Load(found);
    EXPECT_TRUE(found);
    EXPECT_EQ(one.value, "");
    byKey.Delete();
    EXPECT_EQ(Column(db, "SELECT count(*) FROM entry_keyvalues WHERE key = 'k2'"), std::vector<std::string>{"0"});

    TableQuery(RowBinding(db, one), GuidCondition(one.guid, kEq, kCard)).Delete();
    EXPECT_EQ(Column(db, "SELECT guid FROM entry_keyvalues"), std::vector<std::string>{kOther});
}

TEST_F(TableQueryTest, SelectIntoCollectorsJoinsKindRowsWithTheirEntries) {
    Database& db = *m_memory;
    AddCard(db, kOther, "Travel", 0, 1);
    AddCard(db, kCard, "Travel", 1, 0);
    AddCard(db, "00000000-0000-0000-0000-0000000000ff", "Home", 0, 1);
    // A second entries row under one GUID (another table) makes the join give that card twice.
    entries::Entry twin;
    twin.guid = kOther;
    twin.entry_table = "elsewhere";
    RowBinding(db, twin).Insert();

    auto byName = [&](auto& collector, const std::string& name) {
        TableQuery query(RowBinding(db, collector.row, collector.entryRow),
                         FieldComparison(collector.entryRow.guid, kEq, collector.row.guid) &&
                             Comparison<std::string>(collector.row.name, kEq, name));
        SelectedFields(query, {&collector.row.guid, &collector.entryRow.is_deleted}).Select(collector);
    };
    vlt::dao::UniqueGuidCollector<bank_cards::BankCard> unique(false);
    byName(unique, "Travel");
    // Ascending by unsigned bytes: 7f... before 80...
    EXPECT_EQ(unique.GetKeys(), (std::vector<Guid>{StringToGuid(kCard), StringToGuid(kOther)}));

    vlt::dao::GuidCollector<bank_cards::BankCard> all(false);
    byName(all, "Travel");
    EXPECT_EQ(all.GetKeys().size(), 3u);

    vlt::dao::UniqueGuidCollector<bank_cards::BankCard> live(true);
    byName(live, "Travel");
    EXPECT_EQ(live.GetKeys(), std::vector<Guid>{StringToGuid(kOther)});
    EXPECT_EQ(live.skippedGuids, std::set<std::string>{kCard});

    vlt::dao::UniqueGuidCollector<bank_cards::BankCard> none(false);
    byName(none, "nobody");
    EXPECT_TRUE(none.GetKeys().empty());

    // A flag compared and selected.
    vlt::dao::UniqueGuidCollector<bank_cards::BankCard> active(true);
    TableQuery query(RowBinding(db, active.row, active.entryRow),
                     JoinCondition(active.entryRow.guid, kEq, active.row.guid) &&
                         Comparison<bool>(active.row.is_active, kEq, true));
    SelectedFields(query, {&active.row.guid, &active.row.is_active, &active.entryRow.is_deleted}).Select(active);
    EXPECT_EQ(active.GetKeys(), (std::vector<Guid>{StringToGuid("00000000-0000-0000-0000-0000000000ff"),
                                                   StringToGuid(kOther)}));
}

TEST_F(TableQueryTest, ThreeBoundRowsSelectAccountsThatCarryAKey) {
    Database& db = *m_memory;
    auto addAccount = [&](const std::string& guid, std::int32_t type, const std::string& key) {
        entries::Entry entry;
        entry.guid = guid;
        entry.entry_table = vlt::dao::accounts::Account::kTable;
        RowBinding(db, entry).Insert();
        vlt::dao::accounts::Account account;
        account.guid = guid;
        account.account_type = type;
        RowBinding(db, account).Insert();
        entries::EntryKeyValue pair{guid, entry.entry_table, key, "v"};
        RowBinding(db, pair).InsertOrReplace();
    };
    addAccount(kOther, vlt::dao::AccountType::Web, "O'Key");
    addAccount(kCard, vlt::dao::AccountType::Application, "O'Key");
    addAccount("00000000-0000-0000-0000-000000000003", vlt::dao::AccountType::Web, "other");

    vlt::dao::UniqueGuidCollector<vlt::dao::accounts::Account> accounts(true);
    entries::EntryKeyValue pair;
    auto condition = FieldComparison(accounts.entryRow.guid, kEq, accounts.row.guid) &&
                     FieldComparison(accounts.entryRow.guid, kEq, pair.guid) &&
                     Comparison<std::string>(pair.key, kEq, "O'Key") &&
                     Comparison<std::int32_t>(accounts.row.account_type, kEq, vlt::dao::AccountType::Web);
    TableQuery query(RowBinding(db, accounts.row, accounts.entryRow, pair), condition);
    SelectedFields(query, {&accounts.row.guid, &accounts.entryRow.is_deleted}).Select(accounts);
    EXPECT_EQ(accounts.GetKeys(), std::vector<Guid>{StringToGuid(kOther)});
}

TEST_F(TableQueryTest, UnreadableColumnsEndTheSelect) {
    Database& db = *m_memory;
    db.Execute("INSERT INTO entries VALUES ('" + kCard + "','bank_cards','','','x','0')");
    db.Execute("INSERT INTO bank_cards VALUES ('" + kCard + "','n','','0','0')");
    vlt::dao::UniqueGuidCollector<bank_cards::BankCard> cards(false);
    const TableQuery query(RowBinding(db, cards.row, cards.entryRow),
                           JoinCondition(cards.entryRow.guid, kEq, cards.row.guid));
    try {
        SelectedFields(query, {&cards.row.guid, &cards.entryRow.is_deleted}).Select(cards);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Invalid value format");
    }
    EXPECT_TRUE(cards.GetKeys().empty());

    // A guid text that is no GUID fails in the key conversion.
    db.Execute("INSERT INTO entries VALUES ('not a guid','bank_cards','','','0','0')");
    db.Execute("INSERT INTO bank_cards VALUES ('not a guid','n','','0','0')");
    vlt::dao::UniqueGuidCollector<bank_cards::BankCard> guids(false);
    const TableQuery onlyGuids(RowBinding(db, guids.row, guids.entryRow),
                               JoinCondition(guids.entryRow.guid, kEq, guids.row.guid));
    EXPECT_THROW(SelectedFields(onlyGuids, {&guids.row.guid}).Select(guids), boost::bad_lexical_cast);

    // A result column that no member takes.
    entries::Entry entry;
    try {
        ReadRows(RowBinding(db, entry), "SELECT guid,guid FROM entries", {&entry.guid}, [] {});
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Failed to fill in value");
    }

    // An engine error in the statement text reaches the caller.
    EXPECT_THROW(ReadRows(RowBinding(db, entry), "SELECT nothing FROM nowhere", {}, [] {}),
                 vlt::crypto::sqlite::SQLite3Exception);
}

TEST_F(TableQueryTest, NullColumnsReadAsEmpty) {
    Database& db = *m_memory;
    db.Execute("INSERT INTO entries VALUES ('" + kCard + "','bank_cards',NULL,NULL,NULL,'1')");
    entries::Entry entry;
    entry.date_modified = "stale";
    entry.is_deleted = 7;
    bool found = false;
    TableQuery(RowBinding(db, entry), GuidCondition(entry.guid, kEq, kCard)).Load(found);
    EXPECT_TRUE(found);
    EXPECT_EQ(entry.date_modified, "");
    EXPECT_EQ(entry.date_deleted, "");
    EXPECT_EQ(entry.is_deleted, 0);
    EXPECT_EQ(entry.is_synchronized, 1);
}

TEST_F(TableQueryTest, WritesAreRefusedWhileAnotherConnectionHoldsTheExclusiveLock) {
    AddCard(*m_file, kCard, "n", 0);
    Database second(*m_file, sqlite3_wrapper::SQLCrypto::kSameFile);
    ASSERT_TRUE(m_file->TryLockExclusive());
    entries::Entry entry;
    entry.guid = kOther;
    EXPECT_THROW(RowBinding(second, entry).Insert(), vlt::dao::DaoExclusiveLockException);
    EXPECT_THROW(TableQuery(RowBinding(second, entry), GuidCondition(entry.guid, kEq, kCard)).Delete(),
                 vlt::dao::DaoExclusiveLockException);
    bool found = false;
    TableQuery(RowBinding(second, entry), GuidCondition(entry.guid, kEq, kCard)).Load(found);
    EXPECT_TRUE(found);
    m_file->UnlockExclusive();
}

}  // namespace
