// The secure memos and the bookmarks databases, which share their make-up: an in-memory
// working copy over the vault file, the statements of creation and of the listings, lookups
// by GUID, the root group, the journal, the group cascades, client subscriptions and the
// database's own subscription. Every test runs for both families.

#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "crypto/impl/sqlite3_exception.h"
#include "dao/bookmarks_database.h"
#include "dao/column_text.h"
#include "dao/dao_exceptions.h"
#include "dao/secure_memos_database.h"
#include "dao/vault_schema.h"
#include "record_database_test_support.h"
#include "statement_trace.h"

namespace {

using namespace vlt::dao;
using record_test::Guids;
using record_test::MarkDeletedAndSynchronized;
using record_test::Table;

struct Memos {
    using Db = SecureMemosDatabase;
    using Member = ISecureMemo;
    using MemberImpl = SecureMemoImpl;
    using GroupEntry = SecureMemoGroupImpl;
    static constexpr const char* kMemberTable = "secure_memos";
    static constexpr const char* kGroupTable = "secure_memo_groups";
    static constexpr const char* kThirdColumn = "content";
    static constexpr auto kMemberList = NotificationCenter::kSecureMemos;
    static constexpr auto kGroupList = NotificationCenter::kSecureMemoGroups;
    static constexpr bool kKeyListingAppliesJournal = false;
    static const Guid& Root() { return RootSecureMemoGroupGuid(); }

    static boost::shared_ptr<Member> Get(Db& db, const Guid& guid) { return db.GetSecureMemo(guid); }
    static boost::shared_ptr<IGroup> GetGroup(Db& db, const Guid& guid) { return db.GetSecureMemoGroup(guid); }
    static boost::shared_ptr<IGroup> GetRoot(Db& db) { return db.GetRootSecureMemoGroup(); }
    static boost::shared_ptr<Member> Create(Db& db, const std::string& name, const Guid& parent, const Guid& guid) {
        return db.CreateSecureMemo(name, parent, guid);
    }
    static boost::shared_ptr<IGroup> CreateGroup(Db& db, const Guid& parent, const std::string& name,
                                                 const Guid& guid) {
        return db.CreateSecureMemoGroup(parent, name, guid);
    }
    static std::vector<Guid> All(Db& db, bool excludeDeleted) { return db.GetAllSecureMemoGuids(excludeDeleted); }
    static std::vector<Guid> ByName(Db& db, const std::string& name, bool excludeDeleted) {
        return db.FindSecureMemoGuidsByName(name, excludeDeleted);
    }
    static std::vector<Guid> GroupsByName(Db& db, const std::string& name, bool excludeDeleted) {
        return db.FindSecureMemoGroupGuidsByName(name, excludeDeleted);
    }
    static std::vector<Guid> AllGroups(Db& db, bool excludeDeleted) {
        return db.GetAllSecureMemoGroupGuids(excludeDeleted);
    }
    static void Subscribe(Db& db, IEvents<Member>* sink) { db.SubscribeSecureMemoEvents(sink); }
    static void Unsubscribe(Db& db, IEvents<Member>* sink) { db.UnsubscribeSecureMemoEvents(sink); }
    static void SubscribeGroups(Db& db, IEvents<IGroup>* sink) { db.SubscribeSecureMemoGroupEvents(sink); }
    static void UnsubscribeGroups(Db& db, IEvents<IGroup>* sink) { db.UnsubscribeSecureMemoGroupEvents(sink); }
};

struct Bookmarks {
    using Db = BookmarksDatabase;
    using Member = IBookmark;
    using MemberImpl = BookmarkImpl;
    using GroupEntry = BookmarkGroupImpl;
    static constexpr const char* kMemberTable = "bookmarks";
    static constexpr const char* kGroupTable = "bookmark_groups";
    static constexpr const char* kThirdColumn = "url";
    static constexpr auto kMemberList = NotificationCenter::kBookmarks;
    static constexpr auto kGroupList = NotificationCenter::kBookmarkGroups;
    static constexpr bool kKeyListingAppliesJournal = true;
    static const Guid& Root() { return RootBookmarkGroupGuid(); }

    static boost::shared_ptr<Member> Get(Db& db, const Guid& guid) { return db.GetBookmark(guid); }
    static boost::shared_ptr<IGroup> GetGroup(Db& db, const Guid& guid) { return db.GetBookmarkGroup(guid); }
    static boost::shared_ptr<IGroup> GetRoot(Db& db) { return db.GetRootBookmarkGroup(); }
    static boost::shared_ptr<Member> Create(Db& db, const std::string& name, const Guid& parent, const Guid& guid) {
        return db.CreateBookmark(name, parent, guid);
    }
    static boost::shared_ptr<IGroup> CreateGroup(Db& db, const Guid& parent, const std::string& name,
                                                 const Guid& guid) {
        return db.CreateBookmarkGroup(parent, name, guid);
    }
    static std::vector<Guid> All(Db& db, bool excludeDeleted) { return db.GetAllBookmarkGuids(excludeDeleted); }
    static std::vector<Guid> ByName(Db& db, const std::string& name, bool excludeDeleted) {
        return db.FindBookmarkGuidsByName(name, excludeDeleted);
    }
    static std::vector<Guid> GroupsByName(Db& db, const std::string& name, bool excludeDeleted) {
        return db.FindBookmarkGroupGuidsByName(name, excludeDeleted);
    }
    static std::vector<Guid> AllGroups(Db& db, bool excludeDeleted) { return db.GetAllBookmarkGroupGuids(excludeDeleted); }
    static void Subscribe(Db& db, IEvents<Member>* sink) { db.SubscribeBookmarkEvents(sink); }
    static void Unsubscribe(Db& db, IEvents<Member>* sink) { db.UnsubscribeBookmarkEvents(sink); }
    static void SubscribeGroups(Db& db, IEvents<IGroup>* sink) { db.SubscribeBookmarkGroupEvents(sink); }
    static void UnsubscribeGroups(Db& db, IEvents<IGroup>* sink) { db.UnsubscribeBookmarkGroupEvents(sink); }
};

const Guid kA = StringToGuid("a0000000-0000-4000-8000-000000000001");
const Guid kB = StringToGuid("0b000000-0000-4000-8000-000000000002");
const Guid kC = StringToGuid("c0000000-0000-4000-8000-000000000003");
const Guid kD = StringToGuid("0d000000-0000-4000-8000-000000000004");
const Guid kE = StringToGuid("e0000000-0000-4000-8000-000000000005");
const Guid kF = StringToGuid("0f000000-0000-4000-8000-000000000006");
const Guid kG = StringToGuid("70000000-0000-4000-8000-000000000007");
const Guid kH = StringToGuid("90000000-0000-4000-8000-000000000008");

template <typename Family>
class GroupedEntriesDatabaseTest : public record_test::RecordDatabaseFixture<typename Family::Db> {
protected:
    using Db = typename Family::Db;

    static std::string Deleted(Database& connection, const Guid& guid) {
        return GroupedEntriesDatabaseTest::ColumnOf(connection, "entries", "is_deleted", guid);
    }
    static std::string Synchronized(Database& connection, const Guid& guid) {
        return GroupedEntriesDatabaseTest::ColumnOf(connection, "entries", "is_synchronized", guid);
    }
    // The tree below group kA: members kB (marked deleted before) and kC, group kD with member
    // kE and group kF (marked deleted before) with member kG.
    void BuildTree() {
        using F = Family;
        Db& db = *this->m_db;
        F::CreateGroup(db, F::Root(), "top", kA);
        MarkDeletedAndSynchronized(F::Create(db, "b", kA, kB));
        F::Create(db, "c", kA, kC);
        F::CreateGroup(db, kA, "d", kD);
        F::Create(db, "e", kD, kE);
        MarkDeletedAndSynchronized(F::CreateGroup(db, kD, "f", kF));
        F::Create(db, "g", kF, kG);
    }
};

using Families = ::testing::Types<Memos, Bookmarks>;
TYPED_TEST_SUITE(GroupedEntriesDatabaseTest, Families);

TYPED_TEST(GroupedEntriesDatabaseTest, CreateWritesTheRowsWithTheirExactStatements) {
    using F = TypeParam;
    vault_test::StatementTrace trace(*this->m_memory);
    const auto group = F::CreateGroup(*this->m_db, F::Root(), "Trips", kB);
    const auto member = F::Create(*this->m_db, "O'Brien", kB, kA);
    const std::vector<std::string> statements = trace.Take();
    const std::string a = GuidToString(kA);
    const std::string b = GuidToString(kB);
    const std::string root = GuidToString(F::Root());
    const std::string groupDate = this->ColumnOf(*this->m_memory, "entries", "date_modified", kB);
    const std::string memberDate = this->ColumnOf(*this->m_memory, "entries", "date_modified", kA);
    const std::vector<std::string> expected = {
        "INSERT INTO entries(guid,entry_table,date_modified,date_deleted,is_deleted,is_synchronized) VALUES ('" + b +
            "','groups','" + groupDate + "','','0','0')",
        "INSERT INTO groups(guid,group_table,name,comment,category) VALUES ('" + b + "','" + F::kMemberTable +
            "','Trips','','0')",
        std::string("INSERT INTO ") + F::kGroupTable + "(guid,parent_group) VALUES ('" + b + "','" + root + "')",
        "INSERT INTO entries(guid,entry_table,date_modified,date_deleted,is_deleted,is_synchronized) VALUES ('" + a +
            "','" + F::kMemberTable + "','" + memberDate + "','','0','0')",
        std::string("INSERT INTO ") + F::kMemberTable + "(guid,name," + F::kThirdColumn + ",parent_group) VALUES ('" +
            a + "','O''Brien','','" + b + "')",
    };
    EXPECT_EQ(statements, expected);
    // The setters stamped the new entries before Create.
    EXPECT_NE(groupDate, "");
    EXPECT_NE(memberDate, "");
    EXPECT_EQ(member->GetName(), "O'Brien");
    EXPECT_EQ(member->GetParentGroup(), kB);
    EXPECT_EQ(group->GetName(), "Trips");
    EXPECT_EQ(group->GetParentGroup(), F::Root());
    // Nothing reached the vault file.
    EXPECT_FALSE(this->Holds(*this->m_file, "entries", kA));
    EXPECT_FALSE(this->Holds(*this->m_file, "entries", kB));
}

TYPED_TEST(GroupedEntriesDatabaseTest, CreateDrawsAVersionFourGuidForTheNilGuidAndRefusesATakenOne) {
    using F = TypeParam;
    const auto first = F::Create(*this->m_db, "a", F::Root(), Guid{});
    const auto second = F::Create(*this->m_db, "a", F::Root(), Guid{});
    const auto group = F::CreateGroup(*this->m_db, F::Root(), "g", Guid{});
    for (const Guid& guid : {first->GetGuid(), second->GetGuid(), group->GetGuid()}) {
        EXPECT_EQ(guid.version(), Guid::version_random_number_based);
        EXPECT_EQ(guid.variant(), Guid::variant_rfc_4122);
    }
    EXPECT_NE(first->GetGuid(), second->GetGuid());

    F::Create(*this->m_db, "taken", F::Root(), kA);
    try {
        F::Create(*this->m_db, "again", F::Root(), kA);
        FAIL() << "a second entry under one GUID";
    } catch (const vlt::crypto::sqlite::SQLite3Exception& e) {
        EXPECT_EQ(e.GetCode(), 19);
    }
    EXPECT_EQ(this->ColumnOf(*this->m_memory, F::kMemberTable, "name", kA), "taken");
    EXPECT_THROW(F::CreateGroup(*this->m_db, F::Root(), "again", group->GetGuid()),
                 vlt::crypto::sqlite::SQLite3Exception);
}

TYPED_TEST(GroupedEntriesDatabaseTest, LookupsFindOnlyTheirOwnKind) {
    using F = TypeParam;
    F::Create(*this->m_db, "member", F::Root(), kA);
    F::CreateGroup(*this->m_db, F::Root(), "group", kB);
    EXPECT_TRUE(F::Get(*this->m_db, kA));
    EXPECT_TRUE(F::GetGroup(*this->m_db, kB));
    EXPECT_FALSE(F::Get(*this->m_db, kB));
    EXPECT_FALSE(F::GetGroup(*this->m_db, kA));
    EXPECT_FALSE(F::Get(*this->m_db, kC));
    // Two lookups give two objects over the same rows.
    EXPECT_NE(F::Get(*this->m_db, kA), F::Get(*this->m_db, kA));
    // The other family's entries and groups are not found, though they are entries and groups.
    BookmarksDatabase bookmarks(this->Connections(), this->m_center, this->m_journal);
    SecureMemosDatabase memos(this->Connections(), this->m_center, this->m_journal);
    bookmarks.CreateBookmark("b", Guid{}, kC);
    bookmarks.CreateBookmarkGroup(Guid{}, "bg", kD);
    memos.CreateSecureMemo("m", Guid{}, kE);
    memos.CreateSecureMemoGroup(Guid{}, "mg", kF);
    const bool memo = std::is_same_v<F, Memos>;
    EXPECT_FALSE(F::Get(*this->m_db, memo ? kC : kE));
    EXPECT_FALSE(F::GetGroup(*this->m_db, memo ? kD : kF));
    EXPECT_TRUE(F::Get(*this->m_db, memo ? kE : kC));
}

TYPED_TEST(GroupedEntriesDatabaseTest, RootGroupIsLookedUpAndMadeByCreateTablesButNeverListed) {
    using F = TypeParam;
    const auto root = F::GetRoot(*this->m_db);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetGuid(), F::Root());
    EXPECT_EQ(root->GetName(), "Root");
    EXPECT_TRUE(root->GetParentGroup().is_nil());
    F::CreateGroup(*this->m_db, F::Root(), "Root", kA);
    EXPECT_EQ(F::AllGroups(*this->m_db, false), Guids({GuidToString(kA)}));
    EXPECT_EQ(F::GroupsByName(*this->m_db, "Root", false), (std::vector<Guid>{F::Root(), kA}));

    // A vault without the family's tables: CreateTables makes them and the root group, once.
    const auto bare = boost::make_shared<Database>(*this->m_file, sqlite3_wrapper::SQLCrypto::kInMemory);
    bare->CreateTable(entries::Entry{}, 1);
    bare->CreateTable(entries::EntryKeyValue{}, 1);
    bare->CreateTable(entries::Group{}, 1);
    const auto db = this->MakeDatabase({bare}, nullptr);
    EXPECT_FALSE(F::GetRoot(*db));
    db->CreateTables();
    ASSERT_TRUE(F::GetRoot(*db));
    EXPECT_EQ(this->ColumnOf(*bare, F::kGroupTable, "parent_group", F::Root()), GuidToString(Guid{}));
    EXPECT_EQ(this->ColumnOf(*bare, "groups", "name", F::Root()), "Root");
    db->CreateTables();
    EXPECT_EQ(entry_test::Rows(*bare, "SELECT guid FROM groups").size(), 1u);
    // Without its rows the root group is not there.
    bare->Execute("DELETE FROM " + std::string(F::kGroupTable));
    EXPECT_FALSE(F::GetRoot(*db));
}

TYPED_TEST(GroupedEntriesDatabaseTest, ListingsSendTheirExactStatements) {
    using F = TypeParam;
    const auto member = F::Create(*this->m_db, "it's", F::Root(), kA);
    member->SetKeyValue("k'ey", "v");
    F::CreateGroup(*this->m_db, F::Root(), "it's", kB);
    vault_test::StatementTrace trace(*this->m_memory);
    const std::string table = F::kMemberTable;
    EXPECT_EQ(F::All(*this->m_db, true), Guids({GuidToString(kA)}));
    EXPECT_EQ(F::ByName(*this->m_db, "it's", true), Guids({GuidToString(kA)}));
    EXPECT_TRUE(F::ByName(*this->m_db, "IT'S", true).empty());
    EXPECT_EQ(F::GroupsByName(*this->m_db, "it's", true), Guids({GuidToString(kB)}));
    EXPECT_EQ(F::AllGroups(*this->m_db, true), Guids({GuidToString(kB)}));
    EXPECT_EQ(this->m_db->FindEntryGuidsByKey("k'ey", true), Guids({GuidToString(kA)}));
    const std::vector<std::string> expected = {
        "SELECT " + table + ".guid,entries.is_deleted FROM " + table + ",entries WHERE (entries.guid==" + table +
            ".guid)",
        "SELECT " + table + ".guid,entries.is_deleted FROM " + table + ",entries WHERE ((entries.guid==" + table +
            ".guid)AND(" + table + ".name=='it''s'))",
        "SELECT " + table + ".guid,entries.is_deleted FROM " + table + ",entries WHERE ((entries.guid==" + table +
            ".guid)AND(" + table + ".name=='IT''S'))",
        "SELECT groups.guid,entries.is_deleted FROM groups,entries WHERE (((entries.guid==groups.guid)AND"
        "(groups.name=='it''s'))AND(groups.group_table=='" + table + "'))",
        "SELECT groups.guid,entries.is_deleted FROM groups,entries WHERE (((entries.guid==groups.guid)AND"
        "(groups.guid!='" + GuidToString(F::Root()) + "'))AND(groups.group_table=='" + table + "'))",
        "SELECT entry_keyvalues.guid,entries.is_deleted FROM entry_keyvalues,entries WHERE "
        "((entries.guid==entry_keyvalues.guid)AND(entry_keyvalues.key=='k''ey'))",
    };
    EXPECT_EQ(trace.Statements(), expected);
}

TYPED_TEST(GroupedEntriesDatabaseTest, ListingsTakeTheWorkingCopysStateOverTheFiles) {
    using F = TypeParam;
    // Stored in the vault file by the file's own database.
    const auto fileDb = this->MakeDatabase({this->m_file}, nullptr);
    F::Create(*fileDb, "old", F::Root(), kA)->SetKeyValue("key", "v");
    F::Create(*fileDb, "gone", F::Root(), kB);
    F::Create(*fileDb, "kept", F::Root(), kC);
    F::CreateGroup(*fileDb, F::Root(), "group", kD);
    F::CreateGroup(*fileDb, F::Root(), "marked", kE);

    // The working copy renames kA, removes kB and kD, marks kE deleted (each copied in by its
    // lookup first).
    const auto renamed = F::Get(*this->m_db, kA);
    renamed->SetName("new");
    renamed->Flush();
    F::Get(*this->m_db, kB)->Delete();
    F::GetGroup(*this->m_db, kD)->Delete();
    const auto marked = F::GetGroup(*this->m_db, kE);
    marked->SetDeleted(true);
    marked->Flush();

    EXPECT_EQ(F::All(*this->m_db, true), Guids({GuidToString(kA), GuidToString(kC)}));
    EXPECT_TRUE(F::ByName(*this->m_db, "old", true).empty());
    EXPECT_TRUE(F::ByName(*this->m_db, "gone", false).empty());
    EXPECT_EQ(F::ByName(*this->m_db, "new", true), Guids({GuidToString(kA)}));
    EXPECT_TRUE(F::GroupsByName(*this->m_db, "group", false).empty());
    EXPECT_TRUE(F::AllGroups(*this->m_db, true).empty());
    EXPECT_EQ(F::AllGroups(*this->m_db, false), Guids({GuidToString(kE)}));
    // kA's pair stayed on the file alone: the memos' key listing reads the file for it, the
    // bookmarks' leaves the copied entry to the working copy, which has no pair.
    EXPECT_EQ(this->m_db->FindEntryGuidsByKey("key", true).size(), F::kKeyListingAppliesJournal ? 0u : 1u);
    // The file's own database still sees the file as it was.
    EXPECT_EQ(F::ByName(*fileDb, "old", true), Guids({GuidToString(kA)}));
    EXPECT_EQ(F::AllGroups(*fileDb, true), Guids({GuidToString(kD), GuidToString(kE)}));
}

TYPED_TEST(GroupedEntriesDatabaseTest, MarkingAGroupDeletedMarksWhatIsBelowIt) {
    using F = TypeParam;
    this->BuildTree();
    Database& db = *this->m_memory;

    const auto top = F::GetGroup(*this->m_db, kA);
    top->SetName("unchanged content");
    top->Flush();
    for (const Guid& guid : {kC, kD, kE, kG}) EXPECT_EQ(this->Deleted(db, guid), "0");

    top->SetDeleted(true);
    top->Flush();
    for (const Guid& guid : {kA, kC, kD, kE}) EXPECT_EQ(this->Deleted(db, guid), "1") << GuidToString(guid);
    // Already marked: left as they were, and nothing below kF is visited.
    EXPECT_EQ(this->Synchronized(db, kB), "1");
    EXPECT_EQ(this->Synchronized(db, kF), "1");
    EXPECT_EQ(this->Deleted(db, kG), "0");

    // Unmarking the group restores nothing.
    top->SetDeleted(false);
    top->Flush();
    EXPECT_EQ(this->Deleted(db, kC), "1");
}

TYPED_TEST(GroupedEntriesDatabaseTest, DeletingAGroupDeletesEverythingBelowIt) {
    using F = TypeParam;
    this->BuildTree();
    F::Create(*this->m_db, "outside", F::Root(), kH);
    F::GetGroup(*this->m_db, kA)->Delete();
    for (const Guid& guid : {kA, kB, kC, kD, kE, kF, kG}) {
        EXPECT_FALSE(this->Holds(*this->m_memory, "entries", guid)) << GuidToString(guid);
    }
    EXPECT_EQ(F::All(*this->m_db, false).size(), 1u);
    EXPECT_TRUE(F::AllGroups(*this->m_db, false).empty());
    const std::set<Guid> members{kB, kC, kE, kG};
    const std::set<Guid> groups{kA, kD, kF};
    EXPECT_EQ(this->m_journal->GetRecords(Journal::kRemoval, F::kMemberTable),
              std::vector<Guid>(members.begin(), members.end()));
    EXPECT_EQ(this->m_journal->GetRecords(Journal::kRemoval, F::kGroupTable),
              std::vector<Guid>(groups.begin(), groups.end()));
    EXPECT_EQ(this->m_journal->GetRecords(Journal::kRemoval, "groups"), std::vector<Guid>(groups.begin(), groups.end()));
}

TYPED_TEST(GroupedEntriesDatabaseTest, GroupsOfAnotherWorkingConnectionCauseNoCascade) {
    using F = TypeParam;
    // A database over the file shares the center: its groups are the file's.
    auto fileDb = this->MakeDatabase({this->m_file}, nullptr);
    F::CreateGroup(*fileDb, F::Root(), "file group", kA);
    F::Create(*fileDb, "member", kA, kB);
    // Only the working copy's database is left; a group on the file is deleted through an
    // entry of its own: nothing below it follows.
    fileDb.reset();
    auto group = boost::make_shared<typename F::GroupEntry>(ConnectionList{this->m_file},
                                                            this->m_center->template List<F::kGroupList>(), nullptr);
    ASSERT_TRUE(group->Load(kA));
    group->Delete();
    EXPECT_TRUE(this->Holds(*this->m_file, F::kMemberTable, kB));
}

TYPED_TEST(GroupedEntriesDatabaseTest, ClientSubscriptionsHearEveryConnectionAfterTheTransaction) {
    using F = TypeParam;
    entry_test::Recorder<typename F::Member> members;
    entry_test::Recorder<IGroup> groups;
    F::Subscribe(*this->m_db, &members);
    F::SubscribeGroups(*this->m_db, &groups);
    try {
        F::Subscribe(*this->m_db, &members);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Events already subscribed");
    }
    try {
        F::SubscribeGroups(*this->m_db, nullptr);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Null pointer argument");
    }
    entry_test::Recorder<typename F::Member> stranger;
    F::Unsubscribe(*this->m_db, &stranger);

    this->m_center->BeginDeferring();
    const auto member = F::Create(*this->m_db, "m", F::Root(), kA);
    F::CreateGroup(*this->m_db, F::Root(), "g", kB)->Delete();
    EXPECT_TRUE(members.heard.empty());
    this->m_center->EndDeferring(true);
    EXPECT_EQ(members.Kinds(), std::vector<EventKind>{EventKind::Added});
    EXPECT_EQ(members.heard.at(0).entity, member);
    EXPECT_EQ(groups.Kinds(), (std::vector<EventKind>{EventKind::Added, EventKind::Deleted}));

    // A database over the file shares the center: its changes reach the sinks too.
    F::Create(*this->MakeDatabase({this->m_file}, nullptr), "file", F::Root(), kC);
    EXPECT_EQ(members.heard.size(), 2u);

    F::Unsubscribe(*this->m_db, &members);
    F::UnsubscribeGroups(*this->m_db, &groups);
    F::Create(*this->m_db, "later", F::Root(), kD);
    EXPECT_EQ(members.heard.size(), 2u);
}

TYPED_TEST(GroupedEntriesDatabaseTest, TheDatabaseLeavesNoSinkBehind) {
    using F = TypeParam;
    F::CreateGroup(*this->m_db, F::Root(), "g", kA);
    F::Create(*this->m_db, "m", kA, kB);
    const auto group = F::GetGroup(*this->m_db, kA);
    this->m_db.reset();
    // No cascade any more (and no sink left dangling on the list).
    group->Delete();
    EXPECT_TRUE(this->Holds(*this->m_memory, F::kMemberTable, kB));
}

TYPED_TEST(GroupedEntriesDatabaseTest, ConstructionNeedsTheWorkingConnection) {
    EXPECT_THROW(this->MakeDatabase({}, nullptr), std::out_of_range);
    boost::weak_ptr<Database> gone;
    {
        const auto connection = boost::make_shared<Database>(*this->m_file, sqlite3_wrapper::SQLCrypto::kInMemory);
        gone = connection;
    }
    EXPECT_THROW(this->MakeDatabase({gone, this->m_file}, nullptr), DaoAccessViolationException);
    // A gone lower connection fails the listings.
    const auto db = this->MakeDatabase({this->m_memory, gone}, nullptr);
    EXPECT_THROW(TypeParam::All(*db, true), DaoAccessViolationException);
}

}  // namespace
