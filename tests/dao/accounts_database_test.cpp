// The accounts database on a working copy's connection list (in-memory working connection
// over the vault file): construction and teardown of its own subscriptions, lookups, creation,
// the client subscriptions, and the cascades that carry a deletion over to the dependents.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "accounts_database_test_support.h"
#include "crypto/impl/sqlite3_exception.h"
#include "dao/dao_exceptions.h"
#include "dao/iaccount.h"
#include "dao/iaccount_group.h"
#include "dao/iaccount_icon.h"
#include "dao/iaccount_login.h"
#include "dao/iapp_account.h"
#include "dao/ilogin.h"
#include "dao/iweb_account.h"
#include "dao/vault_schema.h"
#include "entry_test_support.h"

namespace {

using accounts_test::G;
using accounts_test::GuidText;
using accounts_test::Guids;
using entry_test::Recorder;
using entry_test::Rows;
using vlt::dao::AccountsDatabase;
using vlt::dao::AccountType;
using vlt::dao::Database;
using vlt::dao::EventKind;
using vlt::dao::Guid;
using vlt::dao::NotificationCenter;

class AccountsDatabaseTest : public accounts_test::AccountsDatabaseTest {
protected:
    // The entries row of guid on connection (six columns as text), or none.
    static std::vector<std::vector<std::string>> EntryRows(Database& connection, int number) {
        return RowsOf(connection, "entries", G(number));
    }
    static bool Stored(Database& connection, const char* table, int number) {
        return Holds(connection, table, G(number));
    }
    bool IsDeleted(int number) { return ColumnOf(*m_memory, "entries", "is_deleted", G(number)) == "1"; }
};

TEST_F(AccountsDatabaseTest, ConstructionNeedsTheWorkingConnection) {
    EXPECT_THROW(MakeDatabase({}), std::out_of_range);
    vlt::dao::ConnectionList connections = {m_memory};
    connections.front().reset();
    EXPECT_THROW(MakeDatabase(connections), vlt::dao::DaoAccessViolationException);
    connections.front() = boost::make_shared<Database>(*m_file);  // gone at once
    EXPECT_THROW(MakeDatabase(connections), vlt::dao::DaoAccessViolationException);
}

// ---- lookups ----

TEST_F(AccountsDatabaseTest, LookupsFindEachKindByGuid) {
    m_db->CreateWebAccount("web", Guid{}, G(1));
    m_db->CreateAppAccount("app", Guid{}, G(2));
    m_db->CreateLogin("user", G(3));
    m_db->CreateAccountLogin(G(1), G(3), G(4));
    m_db->CreateAccountIcon(G(1), 2, G(5));
    m_db->CreateWebAccountGroup(Guid{}, "web group", G(6));
    m_db->CreateAppAccountGroup(Guid{}, "app group", G(7));

    EXPECT_EQ(m_db->GetWebAccount(G(1))->GetName(), "web");
    EXPECT_EQ(m_db->GetAppAccount(G(2))->GetName(), "app");
    EXPECT_EQ(m_db->GetLogin(G(3))->GetUserName(), "user");
    EXPECT_EQ(m_db->GetAccountLogin(G(4))->GetLogin(), G(3));
    EXPECT_EQ(m_db->GetAccountIcon(G(5))->GetSizeType(), 2);
    EXPECT_EQ(m_db->GetWebAccountGroup(G(6))->GetName(), "web group");
    EXPECT_EQ(m_db->GetAppAccountGroup(G(7))->GetName(), "app group");
    EXPECT_EQ(m_db->GetAccount(G(1))->GetAccountType(), AccountType::Web);
    EXPECT_EQ(m_db->GetAccount(G(2))->GetAccountType(), AccountType::Application);

    // Nothing under another kind's GUID, nor under an unknown one.
    EXPECT_FALSE(m_db->GetWebAccount(G(2)));
    EXPECT_FALSE(m_db->GetAppAccount(G(1)));
    EXPECT_FALSE(m_db->GetLogin(G(4)));
    EXPECT_FALSE(m_db->GetAccountLogin(G(3)));
    EXPECT_FALSE(m_db->GetAccountIcon(G(1)));
    EXPECT_FALSE(m_db->GetAccount(G(3)));
    EXPECT_FALSE(m_db->GetAccount(G(99)));
    EXPECT_FALSE(m_db->GetWebAccountGroup(G(99)));
}

TEST_F(AccountsDatabaseTest, LookupOfARowOnlyTheFileHoldsCopiesItIntoTheWorkingConnection) {
    accounts_test::AddLogin(*m_file, 3);
    const auto login = m_db->GetLogin(G(3));
    ASSERT_TRUE(login);
    EXPECT_EQ(login->GetUserName(), "user");
    EXPECT_TRUE(Stored(*m_memory, "logins", 3));
    EXPECT_EQ(m_journal->GetCopiedGuids(), std::set<std::string>{GuidText(3)});
}

TEST_F(AccountsDatabaseTest, RootGroupsAreTheFixedGroupsAndCreateTablesMakesThem) {
    EXPECT_EQ(m_db->GetRootWebAccountGroup()->GetGuid(), vlt::dao::RootWebAccountGroupGuid());
    EXPECT_EQ(m_db->GetRootAppAccountGroup()->GetGuid(), vlt::dao::RootAppAccountGroupGuid());
    EXPECT_EQ(m_db->GetRootAppAccountGroup()->GetParentGroup(), Guid{});

    // A connection with the common tables only: no roots, until CreateTables.
    const auto bare = boost::make_shared<Database>(*m_file, sqlite3_wrapper::SQLCrypto::kInMemory);
    bare->CreateTable(vlt::dao::entries::Entry{}, dao_details::CreateTableBuilder::kIfNotExists);
    bare->CreateTable(vlt::dao::entries::EntryKeyValue{}, dao_details::CreateTableBuilder::kIfNotExists);
    bare->CreateTable(vlt::dao::entries::Group{}, dao_details::CreateTableBuilder::kIfNotExists);
    const auto database = MakeDatabase({bare});
    EXPECT_FALSE(database->GetRootWebAccountGroup());
    database->CreateTables();
    database->CreateTables();  // a second time changes nothing
    for (const char* table : {"logins", "accounts_logins", "accounts", "web_sites", "url_parts", "applications",
                              "account_groups", "account_icon"}) {
        EXPECT_EQ(vault_test::CountRows(*bare, std::string("SELECT * FROM ") + table),
                  std::string(table) == "account_groups" ? 2 : 0)
            << table;
    }
    EXPECT_EQ(Rows(*bare, "SELECT guid,group_table,name FROM groups ORDER BY guid"),
              (std::vector<std::vector<std::string>>{
                  {"2879627f-a072-48e6-ab8f-0c06a1427363", "accounts", vlt::dao::kRootGroupName},
                  {"45b4daf6-a58d-4c68-acc0-e8e8eb8bc2e3", "accounts", vlt::dao::kRootGroupName}}));
    EXPECT_EQ(database->GetRootWebAccountGroup()->GetAccountType(), AccountType::Web);
    EXPECT_EQ(database->GetRootAppAccountGroup()->GetAccountType(), AccountType::Application);
}

// ---- creation ----

struct CreateCase {
    const char* operation;
    // Creates the entry with guid on db and answers its GUID.
    std::function<Guid(AccountsDatabase&, const Guid&)> create;
    const char* kindTable;
    const char* entryTable;
};

TEST_F(AccountsDatabaseTest, CreateStoresTheGivenOrANewVersion4Guid) {
    const std::vector<CreateCase> cases = {
        {"CreateWebAccount", [](AccountsDatabase& db, const Guid& g) { return db.CreateWebAccount("n", G(90), g)->GetGuid(); },
         "accounts", "accounts"},
        {"CreateAppAccount", [](AccountsDatabase& db, const Guid& g) { return db.CreateAppAccount("n", G(90), g)->GetGuid(); },
         "accounts", "accounts"},
        {"CreateLogin", [](AccountsDatabase& db, const Guid& g) { return db.CreateLogin("u", g)->GetGuid(); }, "logins",
         "logins"},
        {"CreateAccountLogin",
         [](AccountsDatabase& db, const Guid& g) { return db.CreateAccountLogin(G(90), G(91), g)->GetGuid(); },
         "accounts_logins", "accounts_logins"},
        {"CreateWebAccountGroup",
         [](AccountsDatabase& db, const Guid& g) { return db.CreateWebAccountGroup(G(90), "n", g)->GetGuid(); },
         "account_groups", "groups"},
        {"CreateAppAccountGroup",
         [](AccountsDatabase& db, const Guid& g) { return db.CreateAppAccountGroup(G(90), "n", g)->GetGuid(); },
         "account_groups", "groups"},
        {"CreateAccountIcon",
         [](AccountsDatabase& db, const Guid& g) { return db.CreateAccountIcon(G(90), 1, g)->GetGuid(); },
         "account_icon", "account_icon"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const CreateCase& c = cases[i];
        SCOPED_TRACE(c.operation);
        const Guid random = c.create(*m_db, Guid{});
        EXPECT_EQ(random.data[6] & 0xF0, 0x40);
        EXPECT_EQ(random.data[8] & 0xC0, 0x80);
        EXPECT_NE(c.create(*m_db, Guid{}), random);

        const int number = static_cast<int>(i) + 1;
        EXPECT_EQ(c.create(*m_db, G(number)), G(number));
        const std::string text = GuidText(number);
        EXPECT_EQ(Rows(*m_memory, std::string("SELECT guid FROM ") + c.kindTable + " WHERE guid='" + text + "'").size(),
                  1u);
        EXPECT_EQ(Rows(*m_memory, "SELECT entry_table,date_deleted,is_deleted,is_synchronized FROM entries "
                                  "WHERE guid='" + text + "'"),
                  (std::vector<std::vector<std::string>>{{c.entryTable, "", "0", "0"}}));
        EXPECT_TRUE(EntryRows(*m_file, number).empty());  // written on the working connection only

        try {
            c.create(*m_db, G(number));
            ADD_FAILURE() << "a second entry under one GUID";
        } catch (const vlt::crypto::sqlite::SQLite3Exception& e) {
            EXPECT_EQ(e.GetCode(), 19);
        }
    }
}

TEST_F(AccountsDatabaseTest, CreatedRowsCarryTheArguments) {
    m_db->CreateWebAccount("O'Web", G(90), G(1));
    m_db->CreateAppAccount("App", G(91), G(2));
    m_db->CreateAccountIcon(G(1), 7, G(3));
    m_db->CreateAppAccountGroup(G(91), "Group", G(4));
    EXPECT_EQ(Rows(*m_memory, "SELECT guid,name,parent_group,account_type FROM accounts ORDER BY guid"),
              (std::vector<std::vector<std::string>>{{GuidText(1), "O'Web", GuidText(90), "1"},
                                                     {GuidText(2), "App", GuidText(91), "0"}}));
    EXPECT_EQ(Rows(*m_memory, "SELECT account,size_type FROM account_icon"),
              (std::vector<std::vector<std::string>>{{GuidText(1), "7"}}));
    EXPECT_EQ(Rows(*m_memory, "SELECT parent_group,account_type FROM account_groups WHERE guid='" + GuidText(4) + "'"),
              (std::vector<std::vector<std::string>>{{GuidText(91), "0"}}));
}

TEST_F(AccountsDatabaseTest, CreateLoginForAccountStoresTheLoginAndItsLink) {
    Recorder<vlt::dao::ILogin> logins;
    Recorder<vlt::dao::IAccountLogin> links;
    m_db->SubscribeLoginEvents(&logins);
    m_db->SubscribeAccountLoginEvents(&links);

    const auto login = m_db->CreateLoginForAccount("user", G(1), G(20), G(10));
    EXPECT_EQ(login->GetGuid(), G(10));
    EXPECT_EQ(Rows(*m_memory, "SELECT guid,username FROM logins"),
              (std::vector<std::vector<std::string>>{{GuidText(10), "user"}}));
    EXPECT_EQ(Rows(*m_memory, "SELECT guid,login,account FROM accounts_logins"),
              (std::vector<std::vector<std::string>>{{GuidText(20), GuidText(10), GuidText(1)}}));
    EXPECT_EQ(logins.Kinds(), std::vector<EventKind>{EventKind::Added});
    EXPECT_EQ(links.Kinds(), std::vector<EventKind>{EventKind::Added});

    // The login stays when its link cannot be made.
    EXPECT_THROW(m_db->CreateLoginForAccount("other", G(1), G(20), G(11)),
                 vlt::crypto::sqlite::SQLite3Exception);
    EXPECT_TRUE(Stored(*m_memory, "logins", 11));
}

// ---- client subscriptions ----

// Subscribes a recorder through subscribe, makes change() post one event of the kind, then
// unsubscribes through unsubscribe and changes again.
template <typename X>
void CheckClientSubscription(const std::function<void(vlt::dao::IEvents<X>*)>& subscribe,
                             const std::function<void(vlt::dao::IEvents<X>*)>& unsubscribe,
                             const std::function<void()>& change) {
    Recorder<X> recorder;
    EXPECT_THROW(subscribe(nullptr), std::logic_error);
    subscribe(&recorder);
    try {
        subscribe(&recorder);
        ADD_FAILURE() << "subscribed twice";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Events already subscribed");
    }
    change();
    EXPECT_EQ(recorder.heard.size(), 1u);
    unsubscribe(&recorder);
    unsubscribe(&recorder);  // not there: nothing
    change();
    EXPECT_EQ(recorder.heard.size(), 1u);
}

TEST_F(AccountsDatabaseTest, ClientSubscriptionsReachTheListOfTheirKind) {
    AccountsDatabase& db = *m_db;
    int next = 100;
    CheckClientSubscription<vlt::dao::IWebAccount>(
        [&](auto* s) { db.SubscribeWebAccountEvents(s); }, [&](auto* s) { db.UnsubscribeWebAccountEvents(s); },
        [&] { db.CreateWebAccount("w", Guid{}, G(++next)); });
    CheckClientSubscription<vlt::dao::IAppAccount>(
        [&](auto* s) { db.SubscribeAppAccountEvents(s); }, [&](auto* s) { db.UnsubscribeAppAccountEvents(s); },
        [&] { db.CreateAppAccount("a", Guid{}, G(++next)); });
    CheckClientSubscription<vlt::dao::ILogin>(
        [&](auto* s) { db.SubscribeLoginEvents(s); }, [&](auto* s) { db.UnsubscribeLoginEvents(s); },
        [&] { db.CreateLogin("u", G(++next)); });
    CheckClientSubscription<vlt::dao::IAccountLogin>(
        [&](auto* s) { db.SubscribeAccountLoginEvents(s); }, [&](auto* s) { db.UnsubscribeAccountLoginEvents(s); },
        [&] { db.CreateAccountLogin(G(1), G(2), G(++next)); });
    CheckClientSubscription<vlt::dao::IWebAccountGroup>(
        [&](auto* s) { db.SubscribeWebAccountGroupEvents(s); },
        [&](auto* s) { db.UnsubscribeWebAccountGroupEvents(s); },
        [&] { db.CreateWebAccountGroup(Guid{}, "g", G(++next)); });
    CheckClientSubscription<vlt::dao::IAppAccountGroup>(
        [&](auto* s) { db.SubscribeAppAccountGroupEvents(s); },
        [&](auto* s) { db.UnsubscribeAppAccountGroupEvents(s); },
        [&] { db.CreateAppAccountGroup(Guid{}, "g", G(++next)); });
    CheckClientSubscription<vlt::dao::IAccountIcon>(
        [&](auto* s) { db.SubscribeAccountIconEvents(s); }, [&](auto* s) { db.UnsubscribeAccountIconEvents(s); },
        [&] { db.CreateAccountIcon(G(1), 0, G(++next)); });
}

TEST_F(AccountsDatabaseTest, ClientSinksHearOnlyCommittedChangesWhileTheCascadesRunAtOnce) {
    Recorder<vlt::dao::IWebAccount> web;
    Recorder<vlt::dao::ILogin> logins;
    m_db->SubscribeWebAccountEvents(&web);
    m_db->SubscribeLoginEvents(&logins);
    m_db->CreateLogin("u", G(10));
    const auto link = m_db->CreateAccountLogin(G(1), G(10), G(20));
    logins.heard.clear();

    m_center->BeginDeferring();
    m_db->CreateWebAccount("w", Guid{}, G(1));
    link->Delete();                               // the login's only link
    EXPECT_FALSE(Stored(*m_memory, "logins", 10));  // deleted by the cascade at once
    EXPECT_TRUE(web.heard.empty());
    EXPECT_TRUE(logins.heard.empty());
    m_center->EndDeferring(true);
    EXPECT_EQ(web.Kinds(), std::vector<EventKind>{EventKind::Added});
    EXPECT_EQ(logins.Kinds(), std::vector<EventKind>{EventKind::Deleted});

    m_center->BeginDeferring();
    m_db->CreateWebAccount("w", Guid{}, G(2));
    m_center->EndDeferring(false);
    EXPECT_EQ(web.heard.size(), 1u);
}

// ---- teardown ----

TEST_F(AccountsDatabaseTest, TeardownRemovesTheOwnSinksAndLeavesTheListsWorking) {
    const vlt::dao::EventSource source = m_memory.get();
    auto* webSink = static_cast<vlt::dao::IEvents<vlt::dao::IWebAccount>*>(m_db.get());
    auto* appSink = static_cast<vlt::dao::IEvents<vlt::dao::IAppAccount>*>(m_db.get());
    auto* loginSink = static_cast<vlt::dao::IEvents<vlt::dao::ILogin>*>(m_db.get());
    auto* linkSink = static_cast<vlt::dao::IEvents<vlt::dao::IAccountLogin>*>(m_db.get());
    auto* webGroupSink = static_cast<vlt::dao::IEvents<vlt::dao::IWebAccountGroup>*>(m_db.get());
    auto* appGroupSink = static_cast<vlt::dao::IEvents<vlt::dao::IAppAccountGroup>*>(m_db.get());
    // While the database lives, its sinks are on the lists (a second equal entry is refused).
    EXPECT_THROW(m_center->List<NotificationCenter::kWebAccounts>()->Subscribe(webSink, source, true),
                 std::logic_error);

    m_db.reset();
    // The addresses are only compared, never called: each list takes the entry anew.
    m_center->List<NotificationCenter::kWebAccounts>()->Subscribe(webSink, source, true);
    m_center->List<NotificationCenter::kAppAccounts>()->Subscribe(appSink, source, true);
    m_center->List<NotificationCenter::kLogins>()->Subscribe(loginSink, source, true);
    m_center->List<NotificationCenter::kAccountLogins>()->Subscribe(linkSink, source, true);
    m_center->List<NotificationCenter::kWebAccountGroups>()->Subscribe(webGroupSink, source, true);
    m_center->List<NotificationCenter::kAppAccountGroups>()->Subscribe(appGroupSink, source, true);
    m_center->List<NotificationCenter::kWebAccounts>()->UnsubscribeAll(webSink);
    m_center->List<NotificationCenter::kAppAccounts>()->UnsubscribeAll(appSink);
    m_center->List<NotificationCenter::kLogins>()->UnsubscribeAll(loginSink);
    m_center->List<NotificationCenter::kAccountLogins>()->UnsubscribeAll(linkSink);
    m_center->List<NotificationCenter::kWebAccountGroups>()->UnsubscribeAll(webGroupSink);
    m_center->List<NotificationCenter::kAppAccountGroups>()->UnsubscribeAll(appGroupSink);

    // A new database over the same center: its entries post, and only live sinks hear.
    m_db = MakeDatabase(Connections());
    Recorder<vlt::dao::IAccountLogin> links;
    m_db->SubscribeAccountLoginEvents(&links);
    m_db->CreateLogin("u", G(10));
    m_db->CreateAccountLogin(G(1), G(10), G(20))->Delete();
    EXPECT_EQ(links.Kinds(), (std::vector<EventKind>{EventKind::Added, EventKind::Deleted}));
    EXPECT_FALSE(Stored(*m_memory, "logins", 10));  // the new database's cascade
}

// ---- cascades ----

class CascadeTest : public AccountsDatabaseTest {
protected:
    // Account 1 (web) with links 20 and 22 (marked deleted) to login 10, which account 2 also
    // uses through link 23, and link 21 to login 11; icons 30 and 31 (marked deleted). The
    // entries marked deleted are marked synchronized afterwards, to show whether they are
    // touched again.
    void MakeAccountWithDependents() {
        m_db->CreateWebAccount("one", Guid{}, G(1));
        m_db->CreateAppAccount("two", Guid{}, G(2));
        for (int login : {10, 11}) m_db->CreateLogin("u", G(login));
        m_db->CreateAccountLogin(G(1), G(10), G(20));
        m_db->CreateAccountLogin(G(1), G(11), G(21));
        MarkDeletedAndSynchronized(m_db->CreateAccountLogin(G(1), G(10), G(22)));
        m_db->CreateAccountLogin(G(2), G(10), G(23));
        m_db->CreateAccountIcon(G(1), 0, G(30));
        MarkDeletedAndSynchronized(m_db->CreateAccountIcon(G(1), 1, G(31)));
    }

    template <typename Entry>
    static void MarkDeletedAndSynchronized(const boost::shared_ptr<Entry>& entry) {
        entry->SetDeleted(true);
        entry->SetSynchronized(true);
        entry->Flush();
    }

    bool IsSynchronized(int number) { return ColumnOf(*m_memory, "entries", "is_synchronized", G(number)) == "1"; }

    template <typename Entry>
    static void MarkDeleted(const boost::shared_ptr<Entry>& entry) {
        entry->SetDeleted(true);
        entry->Flush();
    }
};

TEST_F(CascadeTest, MarkingAnAccountDeletedMarksItsLiveLinksIconsAndOrphanedLogins) {
    MakeAccountWithDependents();
    MarkDeleted(m_db->GetWebAccount(G(1)));

    for (int entry : {20, 21, 30}) EXPECT_TRUE(IsDeleted(entry)) << entry;
    EXPECT_TRUE(IsDeleted(11));   // its only live link is gone
    EXPECT_FALSE(IsDeleted(10));  // still linked to account 2
    EXPECT_FALSE(IsDeleted(23));
    EXPECT_FALSE(IsDeleted(2));
    // Entries marked before are not touched again.
    EXPECT_TRUE(IsSynchronized(22));
    EXPECT_TRUE(IsSynchronized(31));
}

TEST_F(CascadeTest, DeletingAnAccountDeletesItsLinksAndLiveIcons) {
    MakeAccountWithDependents();
    m_db->GetWebAccount(G(1))->Delete();

    for (int link : {20, 21, 22}) EXPECT_FALSE(Stored(*m_memory, "accounts_logins", link)) << link;
    EXPECT_FALSE(Stored(*m_memory, "account_icon", 30));
    EXPECT_TRUE(Stored(*m_memory, "account_icon", 31));  // marked deleted: left as it is
    // A login left without a link goes with its link; login 10 keeps link 23.
    EXPECT_FALSE(Stored(*m_memory, "logins", 11));
    EXPECT_TRUE(Stored(*m_memory, "logins", 10));
    EXPECT_TRUE(Stored(*m_memory, "accounts_logins", 23));
    EXPECT_TRUE(Stored(*m_memory, "accounts", 2));
}

TEST_F(CascadeTest, DeletingALinkDeletesALoginLeftWithoutLinks) {
    m_db->CreateLogin("u", G(10));
    m_db->CreateAccountLogin(G(1), G(10), G(20));
    m_db->CreateAccountLogin(G(2), G(10), G(21));
    m_db->GetAccountLogin(G(20))->Delete();
    EXPECT_TRUE(Stored(*m_memory, "logins", 10));
    MarkDeleted(m_db->GetAccountLogin(G(21)));  // no live link left: marked deleted,
    EXPECT_TRUE(IsDeleted(10));
    EXPECT_TRUE(Stored(*m_memory, "logins", 10));      // but kept while a link is stored
    m_db->GetAccountLogin(G(21))->Delete();
    EXPECT_FALSE(Stored(*m_memory, "logins", 10));
}

TEST_F(CascadeTest, DeletingTheDefaultLinkMovesTheDefaultToTheFirstRemainingLink) {
    m_db->CreateWebAccount("a", Guid{}, G(1));
    m_db->CreateLogin("u", G(10));
    for (int link : {20, 21, 22}) m_db->CreateAccountLogin(G(1), G(10), G(link));
    MarkDeleted(m_db->GetAccountLogin(G(20)));
    auto account = m_db->GetWebAccount(G(1));
    account->SetDefaultLogin(G(21));
    account->Flush();

    const auto defaultAfterDeleting = [&](int link) {
        m_db->GetAccountLogin(G(link))->Delete();
        return m_db->GetWebAccount(G(1))->GetDefaultLogin();
    };
    EXPECT_EQ(defaultAfterDeleting(21), G(20));  // marked deleted, still the first in byte order
    EXPECT_EQ(defaultAfterDeleting(22), G(20));  // not the default: unchanged
    EXPECT_EQ(defaultAfterDeleting(20), Guid{});
    EXPECT_FALSE(Stored(*m_memory, "logins", 10));
}

TEST_F(CascadeTest, LoginDeletionReachesItsLinks) {
    MakeAccountWithDependents();
    MarkDeleted(m_db->GetLogin(G(10)));
    EXPECT_TRUE(IsDeleted(20));
    EXPECT_TRUE(IsDeleted(23));
    EXPECT_TRUE(IsSynchronized(22));  // marked before: not touched
    EXPECT_FALSE(IsDeleted(21));

    m_db->GetLogin(G(10))->Delete();
    for (int link : {20, 22, 23}) EXPECT_FALSE(Stored(*m_memory, "accounts_logins", link)) << link;
    EXPECT_TRUE(Stored(*m_memory, "accounts_logins", 21));
    EXPECT_TRUE(Stored(*m_memory, "accounts", 1));
    EXPECT_TRUE(Stored(*m_memory, "accounts", 2));
}

// Group 100 holds account 1 (with link 20 to login 10), application account 3 and group
// 101, which holds group 102, which holds account 2.
class GroupCascadeTest : public CascadeTest {
protected:
    void SetUp() override {
        CascadeTest::SetUp();
        m_db->CreateWebAccountGroup(vlt::dao::RootWebAccountGroupGuid(), "top", G(100));
        m_db->CreateWebAccountGroup(G(100), "middle", G(101));
        m_db->CreateWebAccountGroup(G(101), "bottom", G(102));
        m_db->CreateWebAccount("one", G(100), G(1));
        m_db->CreateWebAccount("two", G(102), G(2));
        m_db->CreateAppAccount("app", G(100), G(3));
        m_db->CreateLoginForAccount("u", G(1), G(20), G(10));
    }
};

TEST_F(GroupCascadeTest, MarkingAGroupDeletedMarksItsTree) {
    MarkDeleted(m_db->GetWebAccountGroup(G(100)));
    for (int entry : {100, 101, 102, 1, 2, 20, 10}) EXPECT_TRUE(IsDeleted(entry)) << entry;
    EXPECT_FALSE(IsDeleted(3));  // not a web account
    EXPECT_FALSE(m_db->GetRootWebAccountGroup()->IsDeleted());
}

TEST_F(GroupCascadeTest, DeletingAGroupDeletesItsTree) {
    m_db->GetWebAccountGroup(G(100))->Delete();
    for (int entry : {100, 101, 102, 1, 2, 20, 10}) EXPECT_TRUE(EntryRows(*m_memory, entry).empty()) << entry;
    EXPECT_TRUE(Stored(*m_memory, "accounts", 3));
    EXPECT_TRUE(m_db->GetRootWebAccountGroup());
}

TEST_F(CascadeTest, ApplicationAccountGroupsCascadeToApplicationAccounts) {
    m_db->CreateAppAccountGroup(Guid{}, "top", G(100));
    m_db->CreateAppAccountGroup(G(100), "sub", G(101));
    m_db->CreateAppAccount("a", G(101), G(1));
    MarkDeleted(m_db->GetAppAccountGroup(G(100)));
    EXPECT_TRUE(IsDeleted(101));
    EXPECT_TRUE(IsDeleted(1));
    m_db->GetAppAccountGroup(G(100))->Delete();
    for (int entry : {100, 101, 1}) EXPECT_TRUE(EntryRows(*m_memory, entry).empty()) << entry;
}

TEST_F(CascadeTest, DependentsOnTheFileAreCopiedUpAndRemovedInTheWorkingCopy) {
    accounts_test::AddWebSite(*m_file, 2, "x.y", 0);  // the web account in full
    accounts_test::AddLogin(*m_file, 10);
    accounts_test::AddLink(*m_file, 20, 10, 2);
    m_db->GetWebAccount(G(2))->Delete();

    EXPECT_TRUE(EntryRows(*m_memory, 20).empty());
    EXPECT_TRUE(EntryRows(*m_memory, 2).empty());
    EXPECT_TRUE(Stored(*m_file, "accounts_logins", 20));  // the file changes only when the copy is kept
    EXPECT_EQ(m_journal->GetRecords(vlt::dao::Journal::kRemoval, "accounts_logins"), Guids({20}));
    EXPECT_EQ(m_journal->GetRecords(vlt::dao::Journal::kRemoval, "logins"), Guids({10}));
    EXPECT_TRUE(m_db->GetAccountLoginGuids(false).empty());
    EXPECT_TRUE(m_db->GetLoginGuids(false).empty());
    // What the working copy deleted stays deleted there: no lookup brings it back.
    EXPECT_FALSE(m_db->GetWebAccount(G(2)));
    EXPECT_FALSE(m_db->GetAccountLogin(G(20)));
    EXPECT_FALSE(m_db->GetLogin(G(10)));
    EXPECT_TRUE(m_db->GetWebAccountGuids(false).empty());
}

TEST_F(CascadeTest, ChangesThroughAnotherWorkingConnectionCauseNoCascadeHere) {
    // A second database over the file alone, on the same center: its entries post with the
    // file connection as their source.
    const auto fileDatabase = MakeDatabase({m_file});
    fileDatabase->CreateLogin("u", G(10));
    const auto link = fileDatabase->CreateAccountLogin(G(1), G(10), G(20));
    link->SetDeleted(true);
    link->Flush();
    link->Delete();

    // The file database's own cascade handled the login; this one copied nothing up.
    EXPECT_FALSE(Stored(*m_file, "logins", 10));
    EXPECT_TRUE(m_journal->GetCopiedGuids().empty());
    EXPECT_TRUE(Rows(*m_memory, "SELECT guid FROM logins").empty());
}

TEST_F(CascadeTest, AFailingLookupEndsTheCascadeAndReachesThePoster) {
    vlt::dao::ConnectionList connections = {m_memory};
    connections.push_back(boost::make_shared<Database>(*m_file));  // gone at once
    m_db.reset();
    m_db = MakeDatabase(connections);
    // The link's login is not in the working connection: looking it up reaches the gone one.
    const auto link = m_db->CreateAccountLogin(G(1), G(10), G(20));
    link->SetDeleted(true);
    EXPECT_THROW(link->Flush(), vlt::dao::DaoAccessViolationException);
    EXPECT_TRUE(IsDeleted(20));  // the link's own flush stays done
}

}  // namespace
