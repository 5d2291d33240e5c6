// The SQL text of the data-access statements: builders, condition printing, literals, the
// field finder and the row reader. No statement runs here.

#include <cstdint>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dao/account_type.h"
#include "dao/column_text.h"
#include "dao/conditions.h"
#include "dao/schema_rows.h"
#include "dao/sql_builders.h"
#include "dao/table_query.h"

namespace {

using namespace dao_details;
using vlt::dao::Guid;
using vlt::dao::StringToGuid;
namespace entries = vlt::dao::entries;
namespace accounts = vlt::dao::accounts;
namespace bank_cards = vlt::dao::bank_cards;

constexpr auto kEq = ConditionOperator::kEqual;
constexpr auto kNe = ConditionOperator::kNotEqual;

const char* const kGuidText = "11111111-2222-3333-4444-555555555555";

// A connection that is never used: the statements are only written.
struct NoConnection : sqlite3_wrapper::SQLite3 {};

// A row whose ForEachField names no table.
struct NamelessRow {
    std::string guid;
    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Visit(guid, "guid", true);
    }
};

// A row that presents one member twice.
struct TwiceRow {
    std::string guid;
    template <typename Visitor>
    void ForEachField(Visitor& visitor) {
        visitor.Table("twice");
        visitor.Visit(guid, "guid", true);
        visitor.Visit(guid, "guid_again", false);
    }
};

entries::Entry EntryRow() {
    entries::Entry entry;
    entry.guid = kGuidText;
    entry.entry_table = "bank_cards";
    return entry;
}

struct TextCase {
    const char* name;
    std::function<std::string()> text;
    std::string expected;
};

TEST(SqlBuilders, StatementTexts) {
    NoConnection db;
    const std::vector<TextCase> cases = {
        {"select of every member of a kind row and its entries row, no condition",
         [&] {
             bank_cards::BankCard card;
             entries::Entry entry;
             return TableQuery(RowBinding(db, card, entry), AllRows{}).SelectText();
         },
         "SELECT bank_cards.guid,bank_cards.name,bank_cards.parent_group,bank_cards.is_default,bank_cards.is_active,"
         "entries.guid,entries.entry_table,entries.date_modified,entries.date_deleted,entries.is_deleted,"
         "entries.is_synchronized FROM bank_cards,entries"},
        {"join with a selector list",
         [&] {
             bank_cards::BankCard card;
             entries::Entry entry;
             TableQuery query(RowBinding(db, card, entry), JoinCondition(entry.guid, kEq, card.guid));
             return SelectedFields(query, {&card.guid, &entry.is_deleted}).SelectText();
         },
         "SELECT bank_cards.guid,entries.is_deleted FROM bank_cards,entries WHERE (entries.guid==bank_cards.guid)"},
        {"join and a text comparison",
         [&] {
             bank_cards::BankCard card;
             entries::Entry entry;
             TableQuery query(RowBinding(db, card, entry), FieldComparison(entry.guid, kEq, card.guid) &&
                                                                Comparison<std::string>(card.name, kEq, "Travel"));
             return SelectedFields(query, {&card.guid, &entry.is_deleted}).SelectText();
         },
         "SELECT bank_cards.guid,entries.is_deleted FROM bank_cards,entries "
         "WHERE ((entries.guid==bank_cards.guid)AND(bank_cards.name=='Travel'))"},
        {"join and a flag comparison, the flag selected too",
         [&] {
             bank_cards::BankCard card;
             entries::Entry entry;
             TableQuery query(RowBinding(db, card, entry), FieldComparison(entry.guid, kEq, card.guid) &&
                                                                Comparison<bool>(card.is_active, kEq, true));
             return SelectedFields(query, {&card.guid, &card.is_active, &entry.is_deleted}).SelectText();
         },
         "SELECT bank_cards.guid,bank_cards.is_active,entries.is_deleted FROM bank_cards,entries "
         "WHERE ((entries.guid==bank_cards.guid)AND(bank_cards.is_active=='1'))"},
        {"groups of a kind without the root group (a GUID compared, in lower case)",
         [&] {
             entries::Group group;
             entries::Entry entry;
             GroupsOfKindCondition condition =
                 FieldComparison(entry.guid, kEq, group.guid) &&
                 Comparison<Guid>(group.guid, kNe, StringToGuid("C402A4AD-26DD-4E92-872B-643E822CC508")) &&
                 Comparison<std::string>(group.group_table, kEq, "bank_cards");
             TableQuery query(RowBinding(db, group, entry), condition);
             return SelectedFields(query, {&group.guid, &entry.is_deleted}).SelectText();
         },
         "SELECT groups.guid,entries.is_deleted FROM groups,entries WHERE (((entries.guid==groups.guid)"
         "AND(groups.guid!='c402a4ad-26dd-4e92-872b-643e822cc508'))AND(groups.group_table=='bank_cards'))"},
        {"groups by a name with a quote",
         [&] {
             entries::Group group;
             entries::Entry entry;
             GroupsByNameCondition condition = FieldComparison(entry.guid, kEq, group.guid) &&
                                               Comparison<std::string>(group.name, kEq, "O'Hara") &&
                                               Comparison<std::string>(group.group_table, kEq, "addresses");
             TableQuery query(RowBinding(db, group, entry), condition);
             return SelectedFields(query, {&group.guid, &entry.is_deleted}).SelectText();
         },
         "SELECT groups.guid,entries.is_deleted FROM groups,entries WHERE (((entries.guid==groups.guid)"
         "AND(groups.name=='O''Hara'))AND(groups.group_table=='addresses'))"},
        {"three rows: accounts with a key, integer account type",
         [&] {
             accounts::Account account;
             entries::Entry entry;
             entries::EntryKeyValue pair;
             auto condition = FieldComparison(entry.guid, kEq, account.guid) &&
                              FieldComparison(entry.guid, kEq, pair.guid) &&
                              Comparison<std::string>(pair.key, kEq, "K") &&
                              Comparison<std::int32_t>(account.account_type, kEq, vlt::dao::AccountType::Web);
             TableQuery query(RowBinding(db, account, entry, pair), condition);
             return SelectedFields(query, {&account.guid, &entry.is_deleted}).SelectText();
         },
         "SELECT accounts.guid,entries.is_deleted FROM accounts,entries,entry_keyvalues WHERE "
         "((((entries.guid==accounts.guid)AND(entries.guid==entry_keyvalues.guid))AND(entry_keyvalues.key=='K'))"
         "AND(accounts.account_type=='1'))"},
        {"OR nodes nest with parentheses of their own",
         [&] {
             accounts::WebSite site;
             accounts::UrlParts parts;
             auto term = [&](std::int32_t type, std::string& column, const char* value) {
                 return Comparison<std::int32_t>(site.apply_type, kEq, type) &&
                        Comparison<std::string>(column, kNe, "") && Comparison<std::string>(column, kEq, value);
             };
             Or chain(Or(term(0, parts.page, "x.y/p"), term(1, parts.folder, "x.y")), term(7, parts.domain_level2, "y"));
             return SelectedFields(TableQuery(RowBinding(db, site, parts), chain), {&parts.guid}).SelectText();
         },
         "SELECT url_parts.guid FROM web_sites,url_parts WHERE ((("
         "((web_sites.apply_type=='0')AND(url_parts.page!=''))AND(url_parts.page=='x.y/p'))OR"
         "(((web_sites.apply_type=='1')AND(url_parts.folder!=''))AND(url_parts.folder=='x.y')))OR"
         "(((web_sites.apply_type=='7')AND(url_parts.domain_level2!=''))AND(url_parts.domain_level2=='y')))"},
        {"LIKE stands apart from its operands",
         [&] {
             bank_cards::BankCard card;
             return SelectedFields(TableQuery(RowBinding(db, card),
                                              Comparison<std::string>(card.name, ConditionOperator::kLike, "T%")),
                                   {&card.guid})
                 .SelectText();
         },
         "SELECT bank_cards.guid FROM bank_cards WHERE (bank_cards.name LIKE 'T%')"},
        {"an entries row by GUID and table, every column",
         [&] {
             entries::Entry entry;
             GuidAndTableCondition condition = Comparison<Guid>(entry.guid, kEq, StringToGuid(kGuidText)) &&
                                               Comparison<std::string>(entry.entry_table, kEq, "groups");
             return TableQuery(RowBinding(db, entry), condition).SelectText();
         },
         "SELECT entries.guid,entries.entry_table,entries.date_modified,entries.date_deleted,entries.is_deleted,"
         "entries.is_synchronized FROM entries WHERE ((entries.guid=='11111111-2222-3333-4444-555555555555')"
         "AND(entries.entry_table=='groups'))"},
        {"a table without condition, one field (integer account type condition)",
         [&] {
             accounts::Account account;
             TableQuery query(RowBinding(db, account),
                              Comparison<std::int32_t>(account.account_type, kEq, vlt::dao::AccountType::Web));
             return SelectedFields(query, {&account.guid}).SelectText();
         },
         "SELECT accounts.guid FROM accounts WHERE (accounts.account_type=='1')"},
        {"insert of an entries row",
         [&] {
             entries::Entry entry = EntryRow();
             return RowBinding(db, entry).InsertText(InsertBuilder::kPlain);
         },
         "INSERT INTO entries(guid,entry_table,date_modified,date_deleted,is_deleted,is_synchronized) VALUES "
         "('11111111-2222-3333-4444-555555555555','bank_cards','','','0','0')"},
        {"update of an entries row by its GUID text",
         [&] {
             entries::Entry entry = EntryRow();
             entry.is_deleted = 1;
             return TableQuery(RowBinding(db, entry), GuidCondition(entry.guid, kEq, entry.guid)).UpdateText();
         },
         "UPDATE entries SET guid='11111111-2222-3333-4444-555555555555',entry_table='bank_cards',date_modified='',"
         "date_deleted='',is_deleted='1',is_synchronized='0' WHERE (entries.guid=='11111111-2222-3333-4444-555555555555')"},
        {"delete of the key/value pairs of an entry",
         [&] {
             entries::EntryKeyValue pair;
             return TableQuery(RowBinding(db, pair), GuidCondition(pair.guid, kEq, kGuidText)).DeleteText();
         },
         "DELETE FROM entry_keyvalues WHERE (entry_keyvalues.guid=='11111111-2222-3333-4444-555555555555')"},
        {"delete without condition",
         [&] {
             entries::EntryKeyValue pair;
             return TableQuery(RowBinding(db, pair), AllRows{}).DeleteText();
         },
         "DELETE FROM entry_keyvalues"},
        {"insert or replace of a pair, quotes doubled in every value",
         [&] {
             entries::EntryKeyValue pair{kGuidText, "bank_cards", "it's", "a''b"};
             return RowBinding(db, pair).InsertText(InsertBuilder::kReplace);
         },
         "INSERT OR REPLACE INTO entry_keyvalues(guid,entry_table,key,value) VALUES "
         "('11111111-2222-3333-4444-555555555555','bank_cards','it''s','a''''b')"},
        {"update of a group by GUID and key, with a quote in the key and a negative integer",
         [&] {
             entries::Group group{kGuidText, "bank_cards", "'", "", -5};
             GuidAndKeyCondition condition =
                 GuidCondition(group.guid, kEq, kGuidText) && Comparison<std::string>(group.name, kEq, "x'");
             return TableQuery(RowBinding(db, group), condition).UpdateText();
         },
         "UPDATE groups SET guid='11111111-2222-3333-4444-555555555555',group_table='bank_cards',name='''',"
         "comment='',category='-5' WHERE ((groups.guid=='11111111-2222-3333-4444-555555555555')AND(groups.name=='x'''))"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(c.text(), c.expected) << c.name;
}

TEST(SqlBuilders, Literals) {
    EXPECT_EQ(EscapeQuotes(""), "");
    EXPECT_EQ(EscapeQuotes("O'Neil"), "O''Neil");
    EXPECT_EQ(EscapeQuotes("''"), "''''");
    EXPECT_EQ(EscapeQuotes("'); DROP TABLE entries; --"), "''); DROP TABLE entries; --");
    EXPECT_EQ(ToSqlString<std::string>("a'b"), "a''b");
    EXPECT_EQ(ToSqlString<std::int32_t>(-5), "-5");
    EXPECT_EQ(ToSqlString<std::int32_t>(2147483647), "2147483647");
    EXPECT_EQ(ToSqlString<bool>(true), "1");
    EXPECT_EQ(ToSqlString<bool>(false), "0");
    EXPECT_EQ(ToSqlString<Guid>(StringToGuid("AABBCCDD-EEFF-0011-2233-445566778899")),
              "aabbccdd-eeff-0011-2233-445566778899");
    EXPECT_EQ(vlt::dao::ToSqlText(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(GetTableName<bank_cards::BankCardRecord>(), "bank_card_records");
    EXPECT_EQ(GetTableName<entries::Entry>(), "entries");
}

struct ErrorCase {
    const char* name;
    std::function<void()> action;
    std::string expected;
};

TEST(SqlBuilders, EveryFailureHasItsText) {
    NoConnection db;
    std::ostringstream out;
    const std::vector<ErrorCase> cases = {
        {"select field before a table",
         [] {
             std::string member;
             SelectBuilder().Field<std::string>(member, "guid");
         },
         "Invalid builder state"},
        {"select from a null table", [] { SelectBuilder().From(nullptr); }, "Invalid argument"},
        {"select without a table", [&] { SelectBuilder().WriteTo(out); }, "Invalid builder state"},
        {"select without a field",
         [&] {
             SelectBuilder builder;
             builder.From("entries");
             builder.WriteTo(out);
         },
         "Invalid builder state"},
        {"select whose selector list keeps no member of the rows",
         [&] {
             bank_cards::BankCard card;
             entries::Entry other;
             SelectedFields(TableQuery(RowBinding(db, card), AllRows{}), {&other.guid}).SelectText();
         },
         "Invalid builder state"},
        {"insert value before a table",
         [] {
             std::int32_t member = 0;
             InsertBuilder().Value<std::int32_t>(member, "n");
         },
         "No name declared"},
        {"insert without a table", [&] { InsertBuilder().WriteTo(out); }, "Invalid builder state"},
        {"insert without a column",
         [&] {
             InsertBuilder builder;
             builder.Table("entries");
             builder.WriteTo(out);
         },
         "Invalid builder state"},
        {"update set before a table",
         [] {
             std::string member;
             UpdateBuilder().Set<std::string>(member, "guid");
         },
         "No name declared"},
        {"update without an assignment",
         [&] {
             UpdateBuilder builder;
             builder.Table("entries");
             builder.WriteTo(out);
         },
         "Invalid builder state"},
        {"delete without a table", [&] { DeleteBuilder().WriteTo(out); }, "Invalid builder state"},
        {"read before a table",
         [] {
             std::string member;
             RowReader(0, "x", {}).Read<std::string>(member, "guid");
         },
         "Invalid builder state"},
        {"operator code 5",
         [&] {
             entries::Entry entry;
             GuidCondition condition(entry.guid, kEq, "g");
             condition.op = static_cast<ConditionOperator>(5);
             TableQuery(RowBinding(db, entry), condition).SelectText();
         },
         "Invalid operator"},
        {"operator code -1 on an AND node",
         [&] {
             entries::Entry entry;
             auto condition = GuidCondition(entry.guid, kEq, "g") && GuidCondition(entry.guid, kEq, "h");
             condition.op = static_cast<ConditionOperator>(-1);
             TableQuery(RowBinding(db, entry), condition).DeleteText();
         },
         "Invalid operator"},
        {"a field of a row the query does not bind",
         [&] {
             entries::Entry entry;
             entries::Entry other;
             TableQuery(RowBinding(db, entry), GuidCondition(other.guid, kEq, "g")).SelectText();
         },
         "Field not found"},
        {"a field found by no row with a table",
         [] {
             FieldFinder finder(nullptr);
             finder.QualifiedName();
         },
         "Table not defined"},
        {"a row type that names no table", [] { GetTableName<NamelessRow>(); }, "Table not defined"},
        {"a condition over a row that names no table",
         [&] {
             NamelessRow row;
             TableQuery(RowBinding(db, row), GuidCondition(row.guid, kEq, "g")).DeleteText();
         },
         "Table not defined"},
        {"a member presented twice",
         [&] {
             TwiceRow row;
             TableQuery(RowBinding(db, row), GuidCondition(row.guid, kEq, "g")).DeleteText();
         },
         "Two fields with same FieldSelector found"},
        {"a row bound twice",
         [&] {
             entries::Entry entry;
             TableQuery(RowBinding(db, entry, entry), GuidCondition(entry.guid, kEq, "g")).SelectText();
         },
         "Two fields with same FieldSelector found"},
        {"selector position in an empty list", [] { SelectorPosition({}, nullptr); },
         "Can not find field, empty selectors list"},
        {"selector position of a missing field",
         [] {
             int a = 0, b = 0;
             SelectorPosition({&a}, &b);
         },
         "Can not find field"},
    };
    for (const ErrorCase& c : cases) {
        try {
            c.action();
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const std::logic_error& e) {
            EXPECT_EQ(std::string(e.what()), c.expected) << c.name;
        }
    }
}

TEST(SqlBuilders, FailedPrintingKeepsWhatWasWritten) {
    NoConnection db;
    entries::Entry entry;
    auto condition = GuidCondition(entry.guid, kEq, "g") && GuidCondition(entry.guid, kEq, "h");
    condition.right.op = static_cast<ConditionOperator>(7);
    std::ostringstream out;
    EXPECT_THROW(PrintCondition(out, condition, RowBinding(db, entry)), std::logic_error);
    EXPECT_EQ(out.str(), "((entries.guid=='g')AND(entries.guid");
}

TEST(SqlBuilders, FinderNamesTheRowThatHoldsTheField) {
    NoConnection db;
    bank_cards::BankCard card;
    entries::Entry entry;
    const RowBinding binding(db, card, entry);
    std::ostringstream out;
    WriteColumnName(out, &card.is_default, binding) << " ";
    WriteColumnName(out, &entry.guid, binding) << " ";
    WriteColumnName(out, &entry.is_synchronized, binding);
    EXPECT_EQ(out.str(), "bank_cards.is_default entries.guid entries.is_synchronized");
}

// Reads one result row (one text per column) into an entries row.
void ReadInto(entries::Entry& entry, const std::vector<std::string>& columns, const SelectorList& selectors) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        RowReader reader(i, columns[i], selectors);
        entry.ForEachField(reader);
        if (reader.IsPending()) throw std::logic_error(kFailedToFillInValue);
    }
}

TEST(SqlBuilders, ReaderParsesIntegersToTheEnd) {
    struct Case {
        std::string text;
        bool ok;
        std::int32_t value;
    };
    const Case cases[] = {
        {"7", true, 7},       {" 7", true, 7},      {"-12", true, -12},     {"0", true, 0},
        {"", true, 0},        {"7a", false, 0},     {"7 ", false, 0},       {"x", false, 0},
        {"1.5", false, 0},    {"2147483647", true, 2147483647},            {"2147483648", false, 0},
        {"0x10", false, 0},
    };
    for (const Case& c : cases) {
        entries::Entry entry;
        entry.is_deleted = 99;
        try {
            ReadInto(entry, {c.text}, {&entry.is_deleted});
            EXPECT_TRUE(c.ok) << "'" << c.text << "' read as " << entry.is_deleted;
            EXPECT_EQ(entry.is_deleted, c.value) << "'" << c.text << "'";
        } catch (const std::logic_error& e) {
            EXPECT_FALSE(c.ok) << "'" << c.text << "': " << e.what();
            EXPECT_STREQ(e.what(), "Invalid value format");
            EXPECT_EQ(entry.is_deleted, 99) << "'" << c.text << "'";
        }
    }
}

TEST(SqlBuilders, ReaderGivesEachColumnToOneMember) {
    // No selector list: column i goes to the i-th member.
    entries::Entry all;
    ReadInto(all, {"g", "t", "m", "d", "1", "0"}, {});
    EXPECT_EQ(all.guid, "g");
    EXPECT_EQ(all.entry_table, "t");
    EXPECT_EQ(all.date_deleted, "d");
    EXPECT_EQ(all.is_deleted, 1);

    // A selector list: column i goes to the i-th selector, other members keep their values.
    entries::Entry some;
    some.entry_table = "kept";
    ReadInto(some, {"g", "1"}, {&some.guid, &some.is_synchronized});
    EXPECT_EQ(some.guid, "g");
    EXPECT_EQ(some.entry_table, "kept");
    EXPECT_EQ(some.is_deleted, 0);
    EXPECT_EQ(some.is_synchronized, 1);

    // An empty column text is taken too: the member does not keep an earlier row's value.
    ReadInto(some, {"", ""}, {&some.guid, &some.is_synchronized});
    EXPECT_EQ(some.guid, "");
    EXPECT_EQ(some.is_synchronized, 0);

    // More columns than members.
    entries::Entry extra;
    EXPECT_THROW(ReadInto(extra, {"g", "x"}, {&extra.guid}), std::logic_error);
    try {
        ReadInto(extra, {"a", "b", "c", "d", "0", "0", "7"}, {});
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Failed to fill in value");
    }
}

}  // namespace
