// The group entry on real vault connections, told on the bank-card family (tables "groups"
// and "bank_cards_groups", members in "bank_cards") and checked for the account family's
// extra column: the three rows it writes, its child listings over a working connection and
// its parent, and what it journals and posts.

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "dao/column_text.h"
#include "dao/dao_exceptions.h"
#include "dao/group_impl.h"
#include "dao/journal.h"
#include "dao/vault_schema.h"
#include "entry_test_support.h"
#include "query_test_support.h"
#include "statement_trace.h"

namespace {

using namespace vlt::dao;
using entry_test::Recorder;
using entry_test::Rows;
using query_test::Guids;
using Table = std::vector<std::vector<std::string>>;

using CardGroup = GroupImpl<IGroup, bank_cards::BankCardGroup, bank_cards::BankCard>;

const std::string kGroup = "1a000000-0000-4000-8000-000000000001";
const std::string kParent = "1b000000-0000-4000-8000-000000000002";
const std::string kNil = "00000000-0000-0000-0000-000000000000";

class GroupTest : public query_test::VaultPair {
protected:
    boost::shared_ptr<CardGroup> MakeGroup(const ConnectionList& connections, boost::shared_ptr<Journal> journal) {
        return boost::make_shared<CardGroup>(connections, m_groups, std::move(journal));
    }
    boost::shared_ptr<CardGroup> MakeGroup() { return MakeGroup(Connections(), m_journal); }

    boost::shared_ptr<CardGroup> CreateGroup(const ConnectionList& connections, const std::string& guid,
                                             const std::string& parent, const std::string& name) {
        const boost::shared_ptr<CardGroup> group = MakeGroup(connections, nullptr);
        group->SetParentGroup(StringToGuid(parent));
        group->SetName(name);
        group->Create(StringToGuid(guid));
        return group;
    }

    // A bank card (entries row and bank_cards row) under parent.
    static void AddCard(Database& connection, const std::string& guid, const std::string& parent, int deleted) {
        entries::Entry entry{guid, "bank_cards", "", "", deleted, 0};
        dao_details::RowBinding(connection, entry).Insert();
        bank_cards::BankCard card;
        card.guid = guid;
        card.parent_group = parent;
        dao_details::RowBinding(connection, card).Insert();
    }

    static Table GroupRows(Database& connection, const std::string& guid) {
        return Rows(connection, "SELECT * FROM groups WHERE guid = '" + guid + "'");
    }
    static Table FamilyRows(Database& connection, const std::string& guid) {
        return Rows(connection, "SELECT * FROM bank_cards_groups WHERE guid = '" + guid + "'");
    }

    boost::shared_ptr<EntrySubscription<IGroup>> m_groups = boost::make_shared<EntrySubscription<IGroup>>();
    boost::shared_ptr<Journal> m_journal = boost::make_shared<Journal>();
};

TEST_F(GroupTest, FreshGroup) {
    const boost::shared_ptr<CardGroup> group = MakeGroup();
    EXPECT_EQ(group->GetEntryRow().entry_table, "groups");
    EXPECT_EQ(group->GetRow().group_table, "bank_cards");
    EXPECT_EQ(group->GetRow().category, 0);
    EXPECT_EQ(group->GetName(), "");
    EXPECT_EQ(group->GetComment(), "");
    EXPECT_TRUE(group->GetParentGroup().is_nil());
    EXPECT_TRUE(group->GetChildEntries(false).empty());
}

TEST_F(GroupTest, CreateWritesItsThreeRowsAndPostsOneAdded) {
    Recorder<IGroup> sink;
    m_groups->Subscribe(&sink, m_memory.get(), false);
    const boost::shared_ptr<CardGroup> group = MakeGroup();
    group->SetParentGroup(Guid{});
    group->SetName("O'Neil's");
    group->SetComment("a 'comment'");
    const std::string stamp = group->GetEntryRow().date_modified;

    vault_test::StatementTrace trace(*m_memory);
    group->Create(StringToGuid(kGroup));
    EXPECT_EQ(trace.Statements(),
              (std::vector<std::string>{
                  "INSERT INTO entries(guid,entry_table,date_modified,date_deleted,is_deleted,is_synchronized) VALUES ('" +
                      kGroup + "','groups','" + stamp + "','','0','0')",
                  "INSERT INTO groups(guid,group_table,name,comment,category) VALUES ('" + kGroup +
                      "','bank_cards','O''Neil''s','a ''comment''','0')",
                  "INSERT INTO bank_cards_groups(guid,parent_group) VALUES ('" + kGroup + "','" + kNil + "')"}));
    EXPECT_EQ(GroupRows(*m_memory, kGroup), (Table{{kGroup, "bank_cards", "O'Neil's", "a 'comment'", "0"}}));
    EXPECT_EQ(FamilyRows(*m_memory, kGroup), (Table{{kGroup, kNil}}));
    ASSERT_EQ(sink.Kinds(), std::vector<EventKind>{EventKind::Added});
    EXPECT_EQ(sink.heard[0].entity, group);
}

TEST_F(GroupTest, SettersStampAndFlushRewritesAllThreeRows) {
    const boost::shared_ptr<CardGroup> group = CreateGroup(Connections(), kGroup, kNil, "old");
    Recorder<IGroup> sink;
    m_groups->Subscribe(&sink, nullptr, true);

    const struct {
        const char* name;
        std::function<void()> set;
    } setters[] = {
        {"SetName", [&] { group->SetName("new"); }},
        {"SetComment", [&] { group->SetComment("note"); }},
        {"SetParentGroup", [&] { group->SetParentGroup(StringToGuid(kParent)); }},
        {"SetName unchanged", [&] { group->SetName("new"); }},
    };
    for (const auto& setter : setters) {
        group->SetSynchronized(true);
        setter.set();
        EXPECT_FALSE(group->IsSynchronized()) << setter.name;
    }
    EXPECT_EQ(GroupRows(*m_memory, kGroup)[0][2], "old");
    EXPECT_EQ(FamilyRows(*m_memory, kGroup), (Table{{kGroup, kNil}}));
    EXPECT_EQ(group->GetParentGroup(), StringToGuid(kParent));

    vault_test::StatementTrace trace(*m_memory);
    group->Flush();
    const std::vector<std::string> statements = trace.Statements();
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_EQ(statements[1], "UPDATE groups SET guid='" + kGroup +
                                 "',group_table='bank_cards',name='new',comment='note',category='0' WHERE (groups.guid=='" +
                                 kGroup + "')");
    EXPECT_EQ(statements[2], "UPDATE bank_cards_groups SET guid='" + kGroup + "',parent_group='" + kParent +
                                 "' WHERE (bank_cards_groups.guid=='" + kGroup + "')");
    EXPECT_EQ(GroupRows(*m_memory, kGroup), (Table{{kGroup, "bank_cards", "new", "note", "0"}}));
    EXPECT_EQ(FamilyRows(*m_memory, kGroup), (Table{{kGroup, kParent}}));
    EXPECT_EQ(sink.Kinds(), std::vector<EventKind>{EventKind::Changed});
}

TEST_F(GroupTest, DeleteRemovesAndJournalsItsThreeRowsAndLeavesItsMembers) {
    const boost::shared_ptr<CardGroup> group = MakeGroup();
    group->Create(StringToGuid(kGroup));
    group->SetKeyValue("k", "v");
    AddCard(*m_memory, kParent, kGroup, 0);
    Recorder<IGroup> sink;
    m_groups->Subscribe(&sink, nullptr, false);

    vault_test::StatementTrace trace(*m_memory);
    group->Delete();
    const std::vector<std::string> statements = trace.Statements();
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[1], "DELETE FROM groups WHERE (groups.guid=='" + kGroup + "')");
    EXPECT_EQ(statements[2], "DELETE FROM bank_cards_groups WHERE (bank_cards_groups.guid=='" + kGroup + "')");
    EXPECT_TRUE(Rows(*m_memory, "SELECT * FROM entries WHERE guid = '" + kGroup + "'").empty());
    EXPECT_TRUE(GroupRows(*m_memory, kGroup).empty());
    EXPECT_TRUE(FamilyRows(*m_memory, kGroup).empty());
    EXPECT_TRUE(Rows(*m_memory, "SELECT * FROM entry_keyvalues WHERE guid = '" + kGroup + "'").empty());
    for (const char* table : {"entries", "groups", "bank_cards_groups"}) {
        EXPECT_EQ(m_journal->GetRecords(Journal::kRemoval, table), Guids({kGroup})) << table;
    }
    EXPECT_EQ(sink.Kinds(), std::vector<EventKind>{EventKind::Deleted});
    // The member stays, and the removed group can still list it.
    EXPECT_EQ(group->GetChildEntries(false), Guids({kParent}));
}

TEST_F(GroupTest, LoadNeedsTheFamilyRowAndCopiesAllThreeRowsFromTheParent) {
    CreateGroup({m_file}, kGroup, kParent, "on file");
    const boost::shared_ptr<CardGroup> group = MakeGroup();
    ASSERT_TRUE(group->Load(StringToGuid(kGroup)));
    EXPECT_EQ(group->GetName(), "on file");
    EXPECT_EQ(group->GetParentGroup(), StringToGuid(kParent));
    EXPECT_EQ(GroupRows(*m_memory, kGroup), GroupRows(*m_file, kGroup));
    EXPECT_EQ(FamilyRows(*m_memory, kGroup), (Table{{kGroup, kParent}}));
    EXPECT_EQ(m_journal->GetCopiedGuids(), std::set<std::string>{kGroup});

    // A group of another family (an address group) has the entries and groups rows but no
    // bank_cards_groups row.
    const std::string address = GuidToString(RootAddressGroupGuid());
    EXPECT_FALSE(MakeGroup()->Load(RootAddressGroupGuid()));
    EXPECT_TRUE(FamilyRows(*m_memory, address).empty());

    // The family's root group is an ordinary group.
    const boost::shared_ptr<CardGroup> root = MakeGroup();
    ASSERT_TRUE(root->Load(RootBankCardGroupGuid()));
    EXPECT_EQ(root->GetName(), "Root");
    EXPECT_TRUE(root->GetParentGroup().is_nil());
}

TEST_F(GroupTest, ChildListingsOnOneConnection) {
    CreateGroup({m_memory}, kGroup, kNil, "g");
    const std::string a = "2a000000-0000-4000-8000-000000000001", b = "2b000000-0000-4000-8000-000000000002",
                      elsewhere = "2c000000-0000-4000-8000-000000000003";
    AddCard(*m_memory, b, kGroup, 1);
    AddCard(*m_memory, a, kGroup, 0);
    AddCard(*m_memory, elsewhere, kParent, 0);
    const std::string sub = "3a000000-0000-4000-8000-000000000001", deletedSub = "3b000000-0000-4000-8000-000000000002";
    CreateGroup({m_memory}, sub, kGroup, "sub");
    const boost::shared_ptr<CardGroup> deleted = CreateGroup({m_memory}, deletedSub, kGroup, "deleted");
    deleted->SetDeleted(true);
    deleted->Flush();

    const boost::shared_ptr<CardGroup> group = MakeGroup();
    ASSERT_TRUE(group->Load(StringToGuid(kGroup)));
    vault_test::StatementTrace trace(*m_memory);
    EXPECT_EQ(group->GetChildEntries(false), Guids({a, b}));
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"SELECT bank_cards.guid,entries.is_deleted FROM bank_cards,entries "
                                                     "WHERE ((entries.guid==bank_cards.guid)AND(bank_cards.parent_group=='" +
                                                     kGroup + "'))"});
    EXPECT_EQ(group->GetChildEntries(true), Guids({a}));
    EXPECT_EQ(group->GetChildGroups(false), Guids({sub, deletedSub}));
    EXPECT_EQ(group->GetChildGroups(true), Guids({sub}));
    EXPECT_TRUE(MakeGroup()->GetChildGroups(false).empty());  // not bound to a row yet
}

TEST_F(GroupTest, ChildListingsOverAWorkingConnectionAndItsParent) {
    CreateGroup({m_file}, kGroup, kNil, "g");
    const std::string moved = "4a000000-0000-4000-8000-000000000001", deletedAbove = "4b000000-0000-4000-8000-000000000002",
                      both = "4c000000-0000-4000-8000-000000000003", lower = "4d000000-0000-4000-8000-000000000004";
    for (const std::string& card : {moved, deletedAbove, both, lower}) AddCard(*m_file, card, kGroup, 0);
    // Copied into the working connection by a load, then moved to another group there.
    AddCard(*m_memory, moved, kParent, 0);
    m_journal->AddCopiedGuid(moved);
    // Marked deleted in the working connection, undeleted below.
    AddCard(*m_memory, deletedAbove, kGroup, 1);
    // In both, undeleted.
    AddCard(*m_memory, both, kGroup, 0);

    const boost::shared_ptr<CardGroup> group = MakeGroup();
    ASSERT_TRUE(group->Load(StringToGuid(kGroup)));
    EXPECT_EQ(group->GetChildEntries(true), Guids({both, lower}));
    EXPECT_EQ(group->GetChildEntries(false), Guids({deletedAbove, both, lower}));

    // Without a journal the copied card is listed from the parent again.
    const boost::shared_ptr<CardGroup> unjournalled = MakeGroup(Connections(), nullptr);
    ASSERT_TRUE(unjournalled->Load(StringToGuid(kGroup)));
    EXPECT_EQ(unjournalled->GetChildEntries(false), Guids({moved, deletedAbove, both, lower}));

    // A gone parent ends a listing without a result.
    boost::weak_ptr<Database> gone;
    {
        const boost::shared_ptr<Database> closed = boost::make_shared<Database>(*m_memory);
        gone = closed;
    }
    const boost::shared_ptr<CardGroup> cut =
        boost::make_shared<CardGroup>(group->GetEntryRow(), group->GetRow(), group->GetGroupRow(),
                                      ConnectionList{m_memory, gone}, m_groups, m_journal);
    EXPECT_THROW(cut->GetChildEntries(false), DaoAccessViolationException);
    EXPECT_TRUE(MakeGroup(ConnectionList{}, m_journal)->GetChildGroups(false).empty());
}

TEST_F(GroupTest, ACopyOfAnotherGroupsRowsIsCreatedUnderNewBindings) {
    const boost::shared_ptr<CardGroup> source = CreateGroup({m_file}, kGroup, kParent, "source");
    const boost::shared_ptr<CardGroup> copy = boost::make_shared<CardGroup>(
        source->GetEntryRow(), source->GetRow(), source->GetGroupRow(), ConnectionList{m_memory}, m_groups, m_journal);
    copy->Create(copy->GetGuid());
    EXPECT_EQ(GroupRows(*m_memory, kGroup), GroupRows(*m_file, kGroup));
    EXPECT_EQ(FamilyRows(*m_memory, kGroup), (Table{{kGroup, kParent}}));
}

// The account family's group row carries account_type beside the parent link; its members
// are the rows of "accounts".
class AccountGroup : public GroupImpl<IGroup, accounts::AccountGroup, accounts::Account> {
public:
    using GroupImpl::GroupImpl;
    void SetAccountType(std::int32_t type) { m_groupRow.account_type = type; }
    std::int32_t GetAccountType() const { return m_groupRow.account_type; }
};

TEST_F(GroupTest, TheAccountFamilysGroupRowWithItsAccountType) {
    const boost::shared_ptr<AccountGroup> group = boost::make_shared<AccountGroup>(Connections(), m_groups, m_journal);
    EXPECT_EQ(group->GetRow().group_table, "accounts");
    group->SetAccountType(1);
    group->SetParentGroup(RootWebAccountGroupGuid());
    group->SetName("web");
    group->Create(StringToGuid(kGroup));
    EXPECT_EQ(Rows(*m_memory, "SELECT * FROM account_groups WHERE guid = '" + kGroup + "'"),
              (Table{{kGroup, GuidToString(RootWebAccountGroupGuid()), "1"}}));

    const boost::shared_ptr<AccountGroup> loaded = boost::make_shared<AccountGroup>(Connections(), m_groups, m_journal);
    ASSERT_TRUE(loaded->Load(StringToGuid(kGroup)));
    EXPECT_EQ(loaded->GetAccountType(), 1);

    const boost::shared_ptr<AccountGroup> root = boost::make_shared<AccountGroup>(Connections(), m_groups, m_journal);
    ASSERT_TRUE(root->Load(RootWebAccountGroupGuid()));
    EXPECT_EQ(root->GetChildGroups(false), Guids({kGroup}));
    EXPECT_TRUE(root->GetChildEntries(false).empty());
}

}  // namespace
