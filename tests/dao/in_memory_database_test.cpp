// The working copy of the vault in memory in front of the vault file: what a new one holds,
// reading through to the file, removals in its journal, and CopyTo, which writes it into the
// file (or into another working copy) in one transaction with the events at the commit, or
// leaves the target as it was.

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <boost/pointer_cast.hpp>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "dao/column_text.h"
#include "dao/dao_exceptions.h"
#include "dao/database_impl.h"
#include "dao/iaccount_group.h"
#include "dao/iaccounts_database.h"
#include "dao/iaddresses_database.h"
#include "dao/iapp_account.h"
#include "dao/ibank_cards_database.h"
#include "dao/ibookmarks_database.h"
#include "dao/iidentities_database.h"
#include "dao/ilogin.h"
#include "dao/in_memory_database_impl.h"
#include "dao/isecure_memo.h"
#include "dao/isecure_memos_database.h"
#include "dao/iweb_account.h"
#include "dao/notification_center.h"
#include "dao/schema_rows.h"
#include "dao/table_query.h"
#include "dao/vault_schema.h"
#include "dao_test_support.h"
#include "entry_test_support.h"
#include "statement_trace.h"
#include "vault_test_support.h"

namespace {

using boost::shared_ptr;
using vlt::dao::Database;
using vlt::dao::Guid;
using vlt::dao::GuidToString;
using vlt::dao::IDao;
using vlt::dao::IInMemoryDao;
using vlt::dao::InMemoryDatabaseImpl;
using vlt::dao::Journal;
using vlt::dao::NotificationCenter;
using entry_test::RowsOf;
using vlt::dao::StringToGuid;
using Table = std::vector<std::vector<std::string>>;
// Every table of a database with its rows, sorted.
using Dump = std::map<std::string, Table>;

Guid G(int n) {
    char text[37];
    std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", n, n);
    return StringToGuid(text);
}

const Guid kA = G(0xa);
const Guid kB = G(0xb);
const Guid kC = G(0xc);
const Guid kD = G(0xd);
const Guid kE = G(0xe);
const Guid kF = G(0xf);

shared_ptr<InMemoryDatabaseImpl> Impl(const shared_ptr<IInMemoryDao>& copy) {
    return boost::dynamic_pointer_cast<InMemoryDatabaseImpl>(copy);
}

Database& ConnectionOf(const shared_ptr<IInMemoryDao>& copy) { return *Impl(copy)->GetConnection(); }

Dump DumpAll(Database& connection) {
    Dump dump;
    for (const std::string& table :
         vault_test::Column(connection, "SELECT name FROM sqlite_master WHERE type='table'")) {
        Table rows = entry_test::Rows(connection, "SELECT * FROM " + table);
        std::sort(rows.begin(), rows.end());
        dump[table] = rows;
    }
    return dump;
}

template <typename T>
std::vector<T> Sorted(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values;
}

// Records "added <guid>", "changed <guid>", "deleted <guid>", and whether every event came
// when the file connection was no longer inside a transaction.
template <typename X>
class CommitSink : public vlt::dao::IEvents<X> {
public:
    explicit CommitSink(Database& file) : m_file(file.GetHandle()) {}

    void OnAdded(shared_ptr<X> entity) override { Record("added ", entity); }
    void OnChanged(shared_ptr<X> entity) override { Record("changed ", entity); }
    void OnDeleted(shared_ptr<X> entity) override { Record("deleted ", entity); }

    std::vector<std::string> Heard() const { return Sorted(m_heard); }
    bool AllAfterCommit() const { return m_allAfterCommit; }

private:
    void Record(const char* what, const shared_ptr<X>& entity) {
        m_heard.push_back(what + GuidToString(entity->GetGuid()));
        if (sqlite3_get_autocommit(m_file) == 0) m_allAfterCommit = false;
    }

    sqlite3* m_file;
    std::vector<std::string> m_heard;
    bool m_allAfterCommit = true;
};

// A client subscription to list N of center for the life of the object.
template <std::size_t N, typename Sink>
class Subscribed {
public:
    Subscribed(const shared_ptr<NotificationCenter>& center, Sink& sink) : m_center(center), m_sink(sink) {
        m_center->List<N>()->Subscribe(&m_sink, nullptr, false);
    }
    ~Subscribed() { m_center->List<N>()->UnsubscribeAll(&m_sink); }
    Subscribed(const Subscribed&) = delete;
    Subscribed& operator=(const Subscribed&) = delete;

private:
    shared_ptr<NotificationCenter> m_center;
    Sink& m_sink;
};

class InMemoryDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dao = dao_test::OpenDao(m_folder.File("vault.db"), "pw");
        m_file = boost::dynamic_pointer_cast<vlt::dao::DatabaseImpl>(m_dao);
        ASSERT_NE(m_file, nullptr);
    }

    Database& File() { return *m_file->GetConnection(); }
    const shared_ptr<NotificationCenter>& FileCenter() { return m_file->GetNotificationCenter(); }

    void AddMemo(const shared_ptr<IDao>& dao, const Guid& guid, const std::string& name) {
        dao->GetSecureMemosDatabase()->CreateSecureMemo(name, vlt::dao::RootSecureMemoGroupGuid(), guid);
    }
    static std::string MemoName(const shared_ptr<IDao>& dao, const Guid& guid) {
        const shared_ptr<vlt::dao::ISecureMemo> memo = dao->GetSecureMemosDatabase()->GetSecureMemo(guid);
        return memo ? memo->GetName() : "<none>";
    }
    static std::vector<Guid> Memos(const shared_ptr<IDao>& dao) {
        return Sorted(dao->GetSecureMemosDatabase()->GetAllSecureMemoGuids(false));
    }
    static void RenameMemo(const shared_ptr<IDao>& dao, const Guid& guid, const std::string& name) {
        const shared_ptr<vlt::dao::ISecureMemo> memo = dao->GetSecureMemosDatabase()->GetSecureMemo(guid);
        ASSERT_NE(memo, nullptr);
        memo->SetName(name);
        memo->Flush();
    }
    static void RemoveMemo(const shared_ptr<IDao>& dao, const Guid& guid) {
        const shared_ptr<vlt::dao::ISecureMemo> memo = dao->GetSecureMemosDatabase()->GetSecureMemo(guid);
        ASSERT_NE(memo, nullptr);
        memo->Delete();
    }

    // Memos kA and kB on the file; a working copy (outer) and one in front of it (inner),
    // in which kA is renamed "a changed" and kB removed.
    struct Nested {
        shared_ptr<IInMemoryDao> outer;
        shared_ptr<IInMemoryDao> inner;
    };
    Nested MakeNested() {
        AddMemo(m_dao, kA, "a");
        AddMemo(m_dao, kB, "b");
        Nested nested{m_dao->CreateInMemoryDatabase(), nullptr};
        nested.inner = nested.outer->CreateInMemoryDatabase();
        RenameMemo(nested.inner, kA, "a changed");
        RemoveMemo(nested.inner, kB);
        return nested;
    }

    vault_test::TempFolder m_folder;
    shared_ptr<IDao> m_dao;
    shared_ptr<vlt::dao::DatabaseImpl> m_file;
};

TEST_F(InMemoryDatabaseTest, ANewWorkingCopyHoldsTheRootGroupsAndNoRemovals) {
    const shared_ptr<IInMemoryDao> copy = m_dao->CreateInMemoryDatabase();
    ASSERT_NE(Impl(copy), nullptr);
    Database& memory = ConnectionOf(copy);

    EXPECT_EQ(vault_test::CountRows(memory, "SELECT name FROM sqlite_master WHERE type='table'"), 24);
    const std::vector<std::string> roots{
        GuidToString(vlt::dao::RootWebAccountGroupGuid()),  GuidToString(vlt::dao::RootAppAccountGroupGuid()),
        GuidToString(vlt::dao::RootBookmarkGroupGuid()),    GuidToString(vlt::dao::RootSecureMemoGroupGuid()),
        GuidToString(vlt::dao::RootAddressGroupGuid()),     GuidToString(vlt::dao::RootBankCardGroupGuid())};
    EXPECT_EQ(Sorted(vault_test::Column(memory, "SELECT guid FROM entries")), Sorted(roots));
    EXPECT_EQ(Sorted(vault_test::Column(memory, "SELECT guid FROM groups")), Sorted(roots));
    for (const char* table : {"accounts", "logins", "secure_memos", "identities", "bank_cards", "entry_keyvalues"}) {
        EXPECT_EQ(vault_test::CountRows(memory, std::string("SELECT * FROM ") + table), 0) << table;
    }
    EXPECT_TRUE(Impl(copy)->GetJournal()->GetRecords(Journal::kRemoval, "entries").empty());
    EXPECT_EQ(Impl(copy)->GetConnections().size(), 2u);

    for (const auto& operation : std::vector<std::function<void()>>{
             [&] { copy->CreateConnection(); }, [&] { copy->ChangePassword(vault_test::Secret("new")); },
             [&] { copy->GetAccessToken(); }}) {
        try {
            operation();
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Not supported");
        }
    }

    // A working copy in front of the working copy reads through both and the file.
    AddMemo(m_dao, kA, "on the file");
    const shared_ptr<IInMemoryDao> nested = copy->CreateInMemoryDatabase();
    ASSERT_NE(Impl(nested), nullptr);
    EXPECT_EQ(Impl(nested)->GetConnections().size(), 3u);
    EXPECT_EQ(MemoName(nested, kA), "on the file");
}

TEST_F(InMemoryDatabaseTest, ReadsThroughToTheFileAndKeepsItsChangesAndRemovalsToItself) {
    AddMemo(m_dao, kA, "a");
    AddMemo(m_dao, kB, "b");
    const shared_ptr<IInMemoryDao> copy = m_dao->CreateInMemoryDatabase();
    Database& memory = ConnectionOf(copy);
    const shared_ptr<Journal> journal = Impl(copy)->GetJournal();
    AddMemo(copy, kC, "c");

    // A record fetched from the file is copied in.
    EXPECT_TRUE(RowsOf(memory, "secure_memos", kA).empty());
    const shared_ptr<vlt::dao::ISecureMemo> a = copy->GetSecureMemosDatabase()->GetSecureMemo(kA);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(RowsOf(memory, "secure_memos", kA), RowsOf(File(), "secure_memos", kA));
    EXPECT_EQ(RowsOf(memory, "entries", kA), RowsOf(File(), "entries", kA));
    EXPECT_EQ(journal->GetCopiedGuids().count(GuidToString(kA)), 1u);

    // Listings: the file and the working copy, every record once.
    EXPECT_EQ(Memos(copy), Sorted(std::vector<Guid>{kA, kB, kC}));
    EXPECT_EQ(Memos(m_dao), Sorted(std::vector<Guid>{kA, kB}));

    a->SetName("a changed");
    a->Flush();
    EXPECT_EQ(MemoName(copy, kA), "a changed");
    EXPECT_EQ(MemoName(m_dao, kA), "a");

    // Removed (twice): gone from the working copy, recorded once per table, still on the file.
    const shared_ptr<vlt::dao::ISecureMemo> b = copy->GetSecureMemosDatabase()->GetSecureMemo(kB);
    ASSERT_NE(b, nullptr);
    b->Delete();
    b->Delete();
    EXPECT_TRUE(RowsOf(memory, "secure_memos", kB).empty());
    EXPECT_TRUE(RowsOf(memory, "entries", kB).empty());
    EXPECT_EQ(journal->GetRecords(Journal::kRemoval, "entries"), std::vector<Guid>{kB});
    EXPECT_EQ(journal->GetRecords(Journal::kRemoval, "secure_memos"), std::vector<Guid>{kB});
    EXPECT_EQ(Memos(copy), Sorted(std::vector<Guid>{kA, kC}));
    EXPECT_EQ(MemoName(copy, kB), "<none>");
    EXPECT_EQ(MemoName(m_dao, kB), "b");
}

TEST_F(InMemoryDatabaseTest, DroppingAWorkingCopyLeavesTheFileAsItWas) {
    AddMemo(m_dao, kA, "a");
    AddMemo(m_dao, kB, "b");
    const Dump before = DumpAll(File());
    {
        const shared_ptr<IInMemoryDao> copy = m_dao->CreateInMemoryDatabase();
        AddMemo(copy, kC, "c");
        RenameMemo(copy, kA, "changed");
        RemoveMemo(copy, kB);
        copy->GetAccountsDatabase()->CreateLogin("me", kD)->SetPassword("secret");
    }
    EXPECT_EQ(DumpAll(File()), before);
}

// Key/value pairs removed through a working copy stay in the file until CopyTo: removed one
// by one or with their entry, dropped with the copy they are all still there; copied, they
// are gone, and a pair set again after its removal arrives with its new value.
TEST_F(InMemoryDatabaseTest, PairsRemovedThroughAWorkingCopyLeaveTheFileOnlyAtCopyTo) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    const auto pairsOnFile = [&](const Guid& guid) {
        return entry_test::Rows(File(), "SELECT key, value FROM entry_keyvalues WHERE guid='" + GuidToString(guid) +
                                            "' ORDER BY key");
    };
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copied" : "dropped");
        const Guid kept = G(copy ? 0x10 : 0x20);
        const Guid deleted = G(copy ? 0x11 : 0x21);
        AddMemo(m_dao, kept, "kept");
        AddMemo(m_dao, deleted, "deleted");
        for (const Guid& guid : {kept, deleted}) {
            const shared_ptr<vlt::dao::ISecureMemo> memo = m_dao->GetSecureMemosDatabase()->GetSecureMemo(guid);
            for (const char* key : {"a", "b", "c", "Ignoreable#x"}) memo->SetKeyValue(key, std::string("file ") + key);
        }
        const Table keptBefore = pairsOnFile(kept);
        const Table deletedBefore = pairsOnFile(deleted);
        {
            const shared_ptr<IInMemoryDao> working = m_dao->CreateInMemoryDatabase();
            const shared_ptr<vlt::dao::ISecureMemo> memo = working->GetSecureMemosDatabase()->GetSecureMemo(kept);
            ASSERT_NE(memo, nullptr);
            memo->RemoveKeyValue("a");
            memo->RemoveKeyValue("Ignoreable#x");
            memo->RemoveKeyValue("b");
            memo->SetKeyValue("b", "set again");
            RemoveMemo(working, deleted);

            // Through the working copy the removed pairs are gone at once; the file keeps them.
            const shared_ptr<vlt::dao::ISecureMemo> again = working->GetSecureMemosDatabase()->GetSecureMemo(kept);
            EXPECT_FALSE(again->HasKeyValue("a"));
            EXPECT_EQ(again->GetKeyValue("Ignoreable#x", "none"), "none");
            EXPECT_EQ(again->GetKeyValue("b", ""), "set again");
            EXPECT_EQ(again->GetKeyValues(), (Pairs{{"b", "set again"}, {"c", "file c"}}));
            EXPECT_EQ(pairsOnFile(kept), keptBefore);
            EXPECT_EQ(pairsOnFile(deleted), deletedBefore);

            if (copy) working->CopyTo(m_dao);
        }
        if (copy) {
            EXPECT_EQ(pairsOnFile(kept), (Table{{"b", "set again"}, {"c", "file c"}}));
            EXPECT_TRUE(pairsOnFile(deleted).empty());
            EXPECT_EQ(MemoName(m_dao, deleted), "<none>");
        } else {
            EXPECT_EQ(pairsOnFile(kept), keptBefore);
            EXPECT_EQ(pairsOnFile(deleted), deletedBefore);
            EXPECT_EQ(MemoName(m_dao, deleted), "deleted");
        }
    }
}

// Pair removals pass through a working copy in front of a working copy: written into the
// outer copy, they are recorded there and reach the file only with the outer copy's CopyTo;
// and a working copy made in front of one that removed a pair does not see it either.
TEST_F(InMemoryDatabaseTest, PairRemovalsOfNestedWorkingCopies) {
    AddMemo(m_dao, kA, "a");
    const shared_ptr<vlt::dao::ISecureMemo> onFile = m_dao->GetSecureMemosDatabase()->GetSecureMemo(kA);
    for (const char* key : {"inner", "outer", "kept"}) onFile->SetKeyValue(key, "file");
    const auto keysOnFile = [&] {
        return vault_test::Column(File(), "SELECT key FROM entry_keyvalues WHERE guid='" + GuidToString(kA) +
                                              "' ORDER BY key");
    };
    const auto keysThrough = [](const shared_ptr<IDao>& dao) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : dao->GetSecureMemosDatabase()->GetSecureMemo(kA)->GetKeyValues()) {
            keys.push_back(key);
        }
        return Sorted(keys);
    };
    const std::vector<std::string> all{"inner", "kept", "outer"};

    const shared_ptr<IInMemoryDao> outer = m_dao->CreateInMemoryDatabase();
    outer->GetSecureMemosDatabase()->GetSecureMemo(kA)->RemoveKeyValue("outer");
    const shared_ptr<IInMemoryDao> inner = outer->CreateInMemoryDatabase();
    EXPECT_EQ(keysThrough(inner), (std::vector<std::string>{"inner", "kept"}));
    inner->GetSecureMemosDatabase()->GetSecureMemo(kA)->RemoveKeyValue("inner");
    EXPECT_EQ(keysThrough(inner), std::vector<std::string>{"kept"});
    EXPECT_EQ(keysThrough(outer), (std::vector<std::string>{"inner", "kept"}));

    inner->CopyTo(outer);
    EXPECT_EQ(keysThrough(outer), std::vector<std::string>{"kept"});
    EXPECT_EQ(Impl(outer)->GetJournal()->GetKeyValueRemovals(),
              (std::set<vlt::dao::KeyValueRemoval>{{GuidToString(kA), "secure_memos", "inner"},
                                                   {GuidToString(kA), "secure_memos", "outer"}}));
    EXPECT_EQ(keysOnFile(), all);

    outer->CopyTo(m_dao);
    EXPECT_EQ(keysOnFile(), std::vector<std::string>{"kept"});
}

// Added, changed and removed records, records removed that only the file had, and key/value
// rows reach the file in one transaction; the file's subscribers hear of them after it.
TEST_F(InMemoryDatabaseTest, CopyToWritesEverythingInOneTransactionAndAnnouncesItAtTheCommit) {
    AddMemo(m_dao, kA, "a");
    AddMemo(m_dao, kB, "b");
    AddMemo(m_dao, kD, "untouched");
    AddMemo(m_dao, kF, "removed twice");
    m_dao->GetAccountsDatabase()->CreateWebAccount("web", vlt::dao::RootWebAccountGroupGuid(), kE);

    const shared_ptr<IInMemoryDao> copy = m_dao->CreateInMemoryDatabase();
    RenameMemo(copy, kA, "a changed");
    RemoveMemo(copy, kB);
    RemoveMemo(copy, kF);
    copy->GetAccountsDatabase()->GetWebAccount(kE)->Delete();
    AddMemo(copy, kC, "c");
    const Guid added = G(0x100);
    const Guid gone = G(0x101);
    AddMemo(copy, added, "added");
    AddMemo(copy, gone, "added and removed");
    RemoveMemo(copy, gone);
    const shared_ptr<vlt::dao::ILogin> login = copy->GetAccountsDatabase()->CreateLogin("me", G(0x200));
    login->SetPassword("correct horse");
    login->Flush();
    // Keys that begin with "Ignoreable#" exactly stay behind.
    const shared_ptr<vlt::dao::ISecureMemo> c = copy->GetSecureMemosDatabase()->GetSecureMemo(kC);
    for (const char* key : {"Ignoreable#1", "Ignoreable#", "ignoreable#1", "Ignoreable", "plain"}) {
        c->SetKeyValue(key, std::string("value of ") + key);
    }
    // Meanwhile the file lost one of the removed records itself: passed over.
    RemoveMemo(m_dao, kF);

    const Dump memoryBefore = DumpAll(ConnectionOf(copy));
    CommitSink<vlt::dao::ISecureMemo> memos(File());
    CommitSink<vlt::dao::IWebAccount> webAccounts(File());
    CommitSink<vlt::dao::ILogin> logins(File());
    Subscribed<NotificationCenter::kSecureMemos, decltype(memos)> s1(FileCenter(), memos);
    Subscribed<NotificationCenter::kWebAccounts, decltype(webAccounts)> s2(FileCenter(), webAccounts);
    Subscribed<NotificationCenter::kLogins, decltype(logins)> s3(FileCenter(), logins);
    vault_test::StatementTrace trace(File());

    copy->CopyTo(m_dao);

    const std::vector<std::string> statements = trace.Take();
    ASSERT_FALSE(statements.empty());
    EXPECT_EQ(statements.front(), "BEGIN IMMEDIATE TRANSACTION");
    EXPECT_EQ(statements.back(), "COMMIT TRANSACTION");
    EXPECT_EQ(std::count(statements.begin(), statements.end(), "BEGIN IMMEDIATE TRANSACTION"), 1);
    EXPECT_EQ(std::count(statements.begin(), statements.end(), "COMMIT TRANSACTION"), 1);

    EXPECT_EQ(Memos(m_dao), Sorted(std::vector<Guid>{kA, kC, kD, added}));
    EXPECT_EQ(MemoName(m_dao, kA), "a changed");
    EXPECT_EQ(MemoName(m_dao, kD), "untouched");
    for (const Guid& guid : {kA, kC, added}) {
        EXPECT_EQ(RowsOf(File(), "entries", guid), RowsOf(ConnectionOf(copy), "entries", guid));
        EXPECT_EQ(RowsOf(File(), "secure_memos", guid), RowsOf(ConnectionOf(copy), "secure_memos", guid));
    }
    for (const Guid& guid : {kB, kE, gone}) {
        EXPECT_TRUE(RowsOf(File(), "entries", guid).empty()) << GuidToString(guid);
    }
    EXPECT_TRUE(RowsOf(File(), "accounts", kE).empty());
    EXPECT_EQ(m_dao->GetAccountsDatabase()->GetLogin(G(0x200))->GetPassword(), "correct horse");
    EXPECT_EQ(entry_test::Rows(File(), "SELECT key, value FROM entry_keyvalues WHERE guid='" + GuidToString(kC) +
                                           "' ORDER BY key"),
              (Table{{"Ignoreable", "value of Ignoreable"}, {"ignoreable#1", "value of ignoreable#1"},
                     {"plain", "value of plain"}}));

    // A fetched record is flushed over the file's rows (changed), a new one created (added).
    EXPECT_EQ(memos.Heard(), Sorted(std::vector<std::string>{"changed " + GuidToString(kA),
                                                             "added " + GuidToString(kC),
                                                             "added " + GuidToString(added),
                                                             "deleted " + GuidToString(kB)}));
    EXPECT_EQ(webAccounts.Heard(), std::vector<std::string>{"deleted " + GuidToString(kE)});
    EXPECT_EQ(logins.Heard(), std::vector<std::string>{"added " + GuidToString(G(0x200))});
    EXPECT_TRUE(memos.AllAfterCommit());
    EXPECT_TRUE(webAccounts.AllAfterCommit());

    // The working copy is unchanged and can be copied again (everything flushed over).
    EXPECT_EQ(DumpAll(ConnectionOf(copy)), memoryBefore);
    const Dump fileAfter = DumpAll(File());
    copy->CopyTo(m_dao);
    EXPECT_EQ(DumpAll(File()), fileAfter);
}

TEST_F(InMemoryDatabaseTest, CopyToOfAnUntouchedWorkingCopyWritesNothingAndTellsNobody) {
    const shared_ptr<IInMemoryDao> copy = m_dao->CreateInMemoryDatabase();
    const Dump before = DumpAll(File());
    CommitSink<vlt::dao::IGroup> memoGroups(File());
    CommitSink<vlt::dao::IWebAccountGroup> webGroups(File());
    Subscribed<NotificationCenter::kSecureMemoGroups, decltype(memoGroups)> s1(FileCenter(), memoGroups);
    Subscribed<NotificationCenter::kWebAccountGroups, decltype(webGroups)> s2(FileCenter(), webGroups);
    vault_test::StatementTrace trace(File());

    copy->CopyTo(m_dao);
    // The root groups, which every working copy holds, are never cloned.
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"BEGIN IMMEDIATE TRANSACTION", "COMMIT TRANSACTION"}));
    EXPECT_TRUE(memoGroups.Heard().empty());
    EXPECT_TRUE(webGroups.Heard().empty());
    EXPECT_EQ(DumpAll(File()), before);
}

// One record of every kind made in the working copy reaches the file with every row as the
// working copy holds it, through the list of its kind.
TEST_F(InMemoryDatabaseTest, CopyToCarriesEveryKind) {
    const shared_ptr<IInMemoryDao> copy = m_dao->CreateInMemoryDatabase();
    const auto accounts = copy->GetAccountsDatabase();
    accounts->CreateWebAccountGroup(vlt::dao::RootWebAccountGroupGuid(), "web group", G(1));
    accounts->CreateAppAccountGroup(vlt::dao::RootAppAccountGroupGuid(), "app group", G(2));
    const shared_ptr<vlt::dao::IWebAccount> web = accounts->CreateWebAccount("web", G(1), G(3));
    web->SetUrl("https://www.example.com/a/b.html");
    web->Flush();
    const shared_ptr<vlt::dao::IAppAccount> app = accounts->CreateAppAccount("app", G(2), G(4));
    app->SetPath("/usr/bin/app");
    app->Flush();
    const shared_ptr<vlt::dao::ILogin> login = accounts->CreateLogin("me", G(5));
    login->SetPassword("pw");
    login->Flush();
    accounts->CreateAccountLogin(G(3), G(5), G(6));
    accounts->CreateAccountIcon(G(3), 1, G(7));
    copy->GetBookmarksDatabase()->CreateBookmarkGroup(vlt::dao::RootBookmarkGroupGuid(), "bookmarks", G(8));
    copy->GetBookmarksDatabase()->CreateBookmark("bookmark", G(8), G(9));
    copy->GetSecureMemosDatabase()->CreateSecureMemoGroup(vlt::dao::RootSecureMemoGroupGuid(), "memos", G(10));
    copy->GetSecureMemosDatabase()->CreateSecureMemo("memo", G(10), G(11));
    copy->GetIdentitiesDatabase()->CreateIdentity("identity", G(12));
    copy->GetIdentitiesDatabase()->CreateIdentitySection("Identity_Internet", "net", G(12), G(13));
    copy->GetIdentitiesDatabase()->CreateIdentityRecord("Identity_Internet_SecurityAnswer", "answer", G(13), G(14));
    copy->GetAddressesDatabase()->CreateAddressGroup(vlt::dao::RootAddressGroupGuid(), "addresses", G(15));
    copy->GetAddressesDatabase()->CreateAddress("home", G(15), G(16));
    copy->GetAddressesDatabase()->CreateAddressRecord("Address_Street", "Main St", G(16), G(17));
    copy->GetBankCardsDatabase()->AddGroup(vlt::dao::RootBankCardGroupGuid(), "cards", G(18));
    copy->GetBankCardsDatabase()->AddBankCard("card", G(18), G(19));
    copy->GetBankCardsDatabase()->AddBankCardRecord("BankCard_#_Pin", "1234", G(19), G(20));
    // A row of account type 2 belongs to neither kind and stays behind.
    Database& memory = ConnectionOf(copy);
    memory.Execute("UPDATE accounts SET account_type=2 WHERE guid='" + GuidToString(G(4)) + "'");

    CommitSink<vlt::dao::IWebAccount> webAccounts(File());
    CommitSink<vlt::dao::IAppAccount> appAccounts(File());
    CommitSink<vlt::dao::IWebAccountGroup> webGroups(File());
    CommitSink<vlt::dao::IAppAccountGroup> appGroups(File());
    Subscribed<NotificationCenter::kWebAccounts, decltype(webAccounts)> s1(FileCenter(), webAccounts);
    Subscribed<NotificationCenter::kAppAccounts, decltype(appAccounts)> s2(FileCenter(), appAccounts);
    Subscribed<NotificationCenter::kWebAccountGroups, decltype(webGroups)> s3(FileCenter(), webGroups);
    Subscribed<NotificationCenter::kAppAccountGroups, decltype(appGroups)> s4(FileCenter(), appGroups);

    copy->CopyTo(m_dao);

    struct Case {
        int number;
        std::vector<std::string> tables;
    };
    const Case cases[] = {
        {1, {"entries", "groups", "account_groups"}},
        {2, {"entries", "groups", "account_groups"}},
        {3, {"entries", "accounts", "web_sites", "url_parts"}},
        {5, {"entries", "logins"}},
        {6, {"entries", "accounts_logins"}},
        {7, {"entries", "account_icon"}},
        {8, {"entries", "groups", "bookmark_groups"}},
        {9, {"entries", "bookmarks"}},
        {10, {"entries", "groups", "secure_memo_groups"}},
        {11, {"entries", "secure_memos"}},
        {12, {"entries", "identities"}},
        {13, {"entries", "identity_sections"}},
        {14, {"entries", "identity_records"}},
        {15, {"entries", "groups", "address_groups"}},
        {16, {"entries", "addresses"}},
        {17, {"entries", "address_records"}},
        {18, {"entries", "groups", "bank_cards_groups"}},
        {19, {"entries", "bank_cards"}},
        {20, {"entries", "bank_card_records"}},
    };
    for (const Case& c : cases) {
        for (const std::string& table : c.tables) {
            SCOPED_TRACE(std::to_string(c.number) + " " + table);
            const Table rows = RowsOf(memory, table, G(c.number));
            EXPECT_EQ(rows.size(), 1u);
            EXPECT_EQ(RowsOf(File(), table, G(c.number)), rows);
        }
    }
    EXPECT_TRUE(RowsOf(File(), "accounts", G(4)).empty());
    EXPECT_TRUE(RowsOf(File(), "applications", G(4)).empty());
    EXPECT_EQ(webAccounts.Heard(), std::vector<std::string>{"added " + GuidToString(G(3))});
    EXPECT_TRUE(appAccounts.Heard().empty());
    EXPECT_EQ(webGroups.Heard(), std::vector<std::string>{"added " + GuidToString(G(1))});
    EXPECT_EQ(appGroups.Heard(), std::vector<std::string>{"added " + GuidToString(G(2))});
    // Secret values are stored under the file's key and read back there.
    EXPECT_EQ(m_dao->GetAccountsDatabase()->GetLogin(G(5))->GetPassword(), "pw");
    EXPECT_EQ(m_dao->GetBankCardsDatabase()->GetBankCardRecord(G(20))->GetValue(), "1234");
    EXPECT_EQ(m_dao->GetIdentitiesDatabase()->GetIdentityRecord(G(14))->GetValue(), "answer");
}

// A copy that fails on the way leaves the file as it was and tells nobody; the working copy
// can be copied once the cause is gone.
TEST_F(InMemoryDatabaseTest, AFailedCopyLeavesTheFileAsItWas) {
    struct Case {
        const char* name;
        // Sets up the failure; returns what removes it again.
        std::function<std::function<void()>(const shared_ptr<IInMemoryDao>&)> arrange;
        std::function<void(const shared_ptr<IInMemoryDao>&)> copyAndExpectFailure;
    };
    const Case cases[] = {
        {"another connection holds the exclusive lock",
         [&](const shared_ptr<IInMemoryDao>&) -> std::function<void()> {
             const shared_ptr<IDao> other = m_dao->CreateConnection();
             EXPECT_TRUE(other->TryLock());
             return [other] { EXPECT_TRUE(other->Unlock()); };
         },
         [&](const shared_ptr<IInMemoryDao>& copy) {
             EXPECT_THROW(copy->CopyTo(m_dao), vlt::dao::DaoExclusiveLockException);
         }},
        {"an identity section that does not load",
         [&](const shared_ptr<IInMemoryDao>& copy) -> std::function<void()> {
             vlt::dao::identities::IdentitySection section;
             section.guid = GuidToString(G(0x300));
             dao_details::RowBinding(ConnectionOf(copy), section).Insert();
             return [copy] {
                 ConnectionOf(copy).Execute("DELETE FROM identity_sections WHERE guid='" + GuidToString(G(0x300)) +
                                            "'");
             };
         },
         [&](const shared_ptr<IInMemoryDao>& copy) { EXPECT_THROW(copy->CopyTo(m_dao), std::bad_cast); }},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Guid changed = G(0x400 + round);
        const Guid removed = G(0x500 + round);
        const Guid added = G(0x600 + round);
        ++round;
        AddMemo(m_dao, changed, "before");
        AddMemo(m_dao, removed, "removed");
        const shared_ptr<IInMemoryDao> copy = m_dao->CreateInMemoryDatabase();
        RenameMemo(copy, changed, "after");
        RemoveMemo(copy, removed);
        AddMemo(copy, added, "added");
        const std::function<void()> repair = c.arrange(copy);

        const Dump before = DumpAll(File());
        CommitSink<vlt::dao::ISecureMemo> memos(File());
        {
            Subscribed<NotificationCenter::kSecureMemos, decltype(memos)> subscribed(FileCenter(), memos);
            c.copyAndExpectFailure(copy);
        }
        EXPECT_EQ(DumpAll(File()), before);
        EXPECT_TRUE(memos.Heard().empty());
        EXPECT_NE(sqlite3_get_autocommit(File().GetHandle()), 0) << "the transaction is over";

        repair();
        copy->CopyTo(m_dao);
        EXPECT_EQ(MemoName(m_dao, changed), "after");
        EXPECT_EQ(MemoName(m_dao, removed), "<none>");
        EXPECT_EQ(MemoName(m_dao, added), "added");
    }
}

TEST_F(InMemoryDatabaseTest, CopyToRefusesATargetThatIsNoDataAccessObjectOfTheVault) {
    const shared_ptr<IInMemoryDao> copy = m_dao->CreateInMemoryDatabase();
    try {
        copy->CopyTo(shared_ptr<IDao>());
        ADD_FAILURE() << "copied";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Unsupported database implementation");
    }
}

// A working copy in front of a working copy is written into it; the outer one then carries
// the changes into the file.
TEST_F(InMemoryDatabaseTest, ANestedWorkingCopyIsWrittenIntoItsCreator) {
    const auto [outer, inner] = MakeNested();
    AddMemo(inner, kC, "c");
    const Dump file = DumpAll(File());

    inner->CopyTo(outer);
    EXPECT_EQ(DumpAll(File()), file);
    EXPECT_EQ(Memos(outer), Sorted(std::vector<Guid>{kA, kC}));
    EXPECT_EQ(MemoName(outer, kA), "a changed");
    EXPECT_EQ(Impl(outer)->GetJournal()->GetRecords(Journal::kRemoval, "secure_memos"), std::vector<Guid>{kB});

    // kA came into the outer copy by the copy, not by a load: removed there, it is hidden
    // from the outer copy's listings although the file still has it.
    RemoveMemo(outer, kA);
    EXPECT_EQ(Memos(outer), std::vector<Guid>{kC});

    outer->CopyTo(m_dao);
    EXPECT_EQ(Memos(m_dao), std::vector<Guid>{kC});
}

// The journal of a target working copy follows the rollback of a failed copy: removals and
// rows brought in during the copy are forgotten with the rows themselves.
TEST_F(InMemoryDatabaseTest, AFailedCopyIntoAWorkingCopyLeavesItsJournalAsItWas) {
    const auto [outer, inner] = MakeNested();
    // A bank card in the outer copy whose row does not read fails the last removal step,
    // after the memos have been written and removed.
    Database& outerMemory = ConnectionOf(outer);
    outerMemory.Execute("INSERT INTO entries(guid,entry_table,date_modified,date_deleted,is_deleted,is_synchronized) "
                        "VALUES ('" + GuidToString(kF) + "','bank_cards','','',0,0)");
    outerMemory.Execute("INSERT INTO bank_cards(guid,name,parent_group,is_default,is_active) VALUES ('" +
                        GuidToString(kF) + "','broken','','x',0)");
    Impl(inner)->GetJournal()->AddRecord(Journal::kRemoval, kF, "bank_cards");

    const Journal& journal = *Impl(outer)->GetJournal();
    const std::set<std::string> copiedBefore = journal.GetCopiedGuids();
    const Dump outerBefore = DumpAll(outerMemory);
    try {
        inner->CopyTo(outer);
        ADD_FAILURE() << "copied";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Invalid value format");
    }

    EXPECT_EQ(DumpAll(outerMemory), outerBefore);
    EXPECT_EQ(journal.GetCopiedGuids(), copiedBefore);
    EXPECT_TRUE(journal.GetKeyValueRemovals().empty());
    EXPECT_TRUE(journal.GetRecords(Journal::kRemoval, "entries").empty());
    EXPECT_TRUE(journal.GetRecords(Journal::kRemoval, "secure_memos").empty());
    EXPECT_EQ(Memos(outer), Sorted(std::vector<Guid>{kA, kB}));
    EXPECT_EQ(MemoName(outer, kA), "a");
    EXPECT_EQ(MemoName(outer, kB), "b");
}

}  // namespace
