// GUID look-ups over a connection list: the exact statements of the shared listings (key,
// group name, groups of a family) and the rules of the single look-up that takes one
// candidate per connection.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dao/column_text.h"
#include "dao/guid_listings.h"
#include "dao/journal.h"
#include "dao/schema_rows.h"
#include "dao/table_query.h"
#include "query_test_support.h"
#include "record_database_test_support.h"
#include "statement_trace.h"

namespace {

using vlt::dao::Database;
using vlt::dao::Guid;
using record_test::Guids;
using vlt::dao::StringToGuid;
namespace entries = vlt::dao::entries;
namespace identities = vlt::dao::identities;

const std::string kA = "a0000000-0000-0000-0000-000000000001";
const std::string kB = "0b000000-0000-0000-0000-000000000002";
const std::string kC = "c0000000-0000-0000-0000-000000000003";
const std::string kRoot = "07c3cae0-0f37-40ab-9180-6fe4a6dde41b";

class GuidListingsTest : public query_test::VaultPair {
protected:
    static void AddEntry(Database& db, const std::string& guid, const std::string& table, int isDeleted) {
        entries::Entry entry;
        entry.guid = guid;
        entry.entry_table = table;
        entry.is_deleted = isDeleted;
        dao_details::RowBinding(db, entry).Insert();
    }
    static void AddRecord(Database& db, const std::string& guid, const std::string& type, const std::string& section,
                          int isDeleted) {
        AddEntry(db, guid, identities::IdentityRecord::kTable, isDeleted);
        identities::IdentityRecord record;
        record.guid = guid;
        record.type = type;
        record.identity_section = section;
        dao_details::RowBinding(db, record).Insert();
    }
    static void AddKey(Database& db, const std::string& guid, const std::string& key) {
        entries::EntryKeyValue pair;
        pair.guid = guid;
        pair.entry_table = "secure_memos";
        pair.key = key;
        pair.value = "v";
        dao_details::RowBinding(db, pair).Insert();
    }
    static void AddGroup(Database& db, const std::string& guid, const std::string& name, const std::string& table) {
        AddEntry(db, guid, "groups", 0);
        entries::Group group;
        group.guid = guid;
        group.group_table = table;
        group.name = name;
        dao_details::RowBinding(db, group).Insert();
    }

    // The record of one type of a section, as the section's look-up by type asks for it.
    Guid FindRecord(const vlt::dao::ConnectionList& connections, const vlt::dao::Journal* journal, bool excludeDeleted,
                    const std::string& section, const std::string& type) {
        return vlt::dao::FindGuid<identities::IdentityRecord>(
            connections, journal, excludeDeleted,
            [&](const identities::IdentityRecord& record, const entries::Entry& entry) {
                return vlt::dao::EntryJoin(entry, record) &&
                       vlt::dao::TextEquals(record.identity_section, section) && vlt::dao::TextEquals(record.type, type);
            });
    }
};

TEST_F(GuidListingsTest, SharedListingsSendTheirExactStatements) {
    // The file holds the root memo group, made by the schema; the working copy is fresh too.
    AddKey(*m_memory, kA, "it's");
    AddKey(*m_file, kB, "it's");
    AddEntry(*m_memory, kA, "secure_memos", 0);
    AddEntry(*m_file, kB, "bookmarks", 0);
    AddGroup(*m_memory, kC, "O'Brien", "secure_memos");

    vault_test::StatementTrace trace(*m_memory);
    EXPECT_EQ(vlt::dao::ListEntryGuidsByKey(Connections(), nullptr, true, "it's"), Guids({kB, kA}));
    EXPECT_EQ(vlt::dao::ListGroupGuidsByName(Connections(), nullptr, true, "O'Brien", "secure_memos"), Guids({kC}));
    EXPECT_EQ(vlt::dao::ListGroupGuidsOfFamily(Connections(), nullptr, false, StringToGuid(kRoot), "secure_memos"),
              Guids({kC}));
    EXPECT_EQ(vlt::dao::ListGroupGuidsByName(Connections(), nullptr, false, "Root", "secure_memos"),
              Guids({kRoot}));
    const std::vector<std::string> expected = {
        "SELECT entry_keyvalues.guid,entries.is_deleted FROM entry_keyvalues,entries WHERE "
        "((entries.guid==entry_keyvalues.guid)AND(entry_keyvalues.key=='it''s'))",
        "SELECT groups.guid,entries.is_deleted FROM groups,entries WHERE "
        "(((entries.guid==groups.guid)AND(groups.name=='O''Brien'))AND(groups.group_table=='secure_memos'))",
        "SELECT groups.guid,entries.is_deleted FROM groups,entries WHERE "
        "(((entries.guid==groups.guid)AND(groups.guid!='07c3cae0-0f37-40ab-9180-6fe4a6dde41b'))AND"
        "(groups.group_table=='secure_memos'))",
        "SELECT groups.guid,entries.is_deleted FROM groups,entries WHERE "
        "(((entries.guid==groups.guid)AND(groups.name=='Root'))AND(groups.group_table=='secure_memos'))",
    };
    EXPECT_EQ(trace.Statements(), expected);
}

TEST_F(GuidListingsTest, ListingReadsTheFieldsItIsGiven) {
    AddEntry(*m_file, kA, "identities", 0);
    identities::Identity identity;
    identity.guid = kA;
    identity.is_active = 1;
    dao_details::RowBinding(*m_file, identity).Insert();

    vault_test::StatementTrace trace(*m_file);
    const auto guids = vlt::dao::ListGuids<identities::Identity>(
        {m_file}, nullptr, true,
        [](const identities::Identity& row, const entries::Entry& entry) {
            return vlt::dao::EntryJoin(entry, row) &&
                   dao_details::Comparison<bool>(row.is_active, dao_details::ConditionOperator::kEqual, true);
        },
        [](const identities::Identity& row, const entries::Entry& entry) {
            return dao_details::SelectorList{&row.guid, &row.is_active, &entry.is_deleted};
        });
    EXPECT_EQ(guids, Guids({kA}));
    EXPECT_EQ(trace.Statements(),
              std::vector<std::string>{"SELECT identities.guid,identities.is_active,entries.is_deleted FROM "
                                       "identities,entries WHERE ((entries.guid==identities.guid)AND"
                                       "(identities.is_active=='1'))"});
}

TEST_F(GuidListingsTest, FindTakesOneCandidatePerConnection) {
    const std::string section = "5e000000-0000-0000-0000-000000000000";
    const std::string type = "Identity_CreditCard_Pin";
    struct Row {
        bool inMemory;
        std::string guid;
        std::string type;
        int isDeleted;
    };
    struct Case {
        const char* what;
        std::vector<Row> rows;
        bool copied;  // kA is in the journal's copied set
        bool excludeDeleted;
        std::string expected;  // empty: the nil GUID
    };
    const Case cases[] = {
        {"no record of the type", {{true, kA, "Identity_CreditCard_pin", 0}}, false, true, ""},
        {"only the file has it", {{false, kA, type, 0}}, false, true, kA},
        {"the working copy answers first", {{true, kB, type, 0}, {false, kA, type, 0}}, false, true, kB},
        {"deleted in the working copy, the file's copy is taken",
         {{true, kA, type, 1}, {false, kA, type, 0}}, false, true, kA},
        {"deleted but wanted", {{true, kA, type, 1}, {false, kB, type, 0}}, false, false, kA},
        {"copied into the working copy and removed there", {{false, kA, type, 0}}, true, true, ""},
        {"copied, and deleted in the working copy", {{true, kA, type, 1}, {false, kA, type, 0}}, true, true, ""},
        {"a copied row of the working copy itself counts", {{true, kA, type, 0}}, true, true, kA},
    };
    for (const Case& c : cases) {
        for (Database* db : {m_memory.get(), m_file.get()}) {
            db->Execute("DELETE FROM entries");
            db->Execute("DELETE FROM identity_records");
        }
        for (const Row& row : c.rows) AddRecord(row.inMemory ? *m_memory : *m_file, row.guid, row.type, section, row.isDeleted);
        vlt::dao::Journal journal;
        if (c.copied) journal.AddCopiedGuid(kA);
        const Guid expected = c.expected.empty() ? Guid{} : StringToGuid(c.expected);
        EXPECT_EQ(FindRecord(Connections(), &journal, c.excludeDeleted, section, type), expected) << c.what;
    }
    EXPECT_EQ(FindRecord({}, nullptr, true, section, type), Guid{});
}

TEST_F(GuidListingsTest, FindConsidersTheLastRowOfAConnection) {
    // Two records of one type in one section (the table's key is guid and type): the select
    // has no order, so which is last is the engine's; the look-up answers that one, and when
    // it is deleted it passes over the connection even though the other is not.
    const std::string section = "5e000000-0000-0000-0000-000000000000";
    AddRecord(*m_file, kA, "T", section, 0);
    AddRecord(*m_file, kB, "T", section, 1);
    std::vector<std::string> order;
    identities::IdentityRecord record;
    entries::Entry entry;
    dao_details::TableQuery query(dao_details::RowBinding(*m_file, record, entry),
                                  vlt::dao::EntryJoin(entry, record) &&
                                      vlt::dao::TextEquals(record.identity_section, section) &&
                                      vlt::dao::TextEquals(record.type, "T"));
    dao_details::ReadRows(query.GetBinding(), query.SelectText({&record.guid, &entry.is_deleted}),
                          {&record.guid, &entry.is_deleted}, [&] { order.push_back(record.guid); });
    ASSERT_EQ(order.size(), 2u);
    const std::string last = order.back();
    EXPECT_EQ(FindRecord({m_file}, nullptr, false, section, "T"), StringToGuid(last));
    EXPECT_EQ(FindRecord({m_file}, nullptr, true, section, "T"), last == kB ? Guid{} : StringToGuid(kA));
}

}  // namespace
