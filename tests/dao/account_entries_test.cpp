// The web and application account entries: the rows they store, their setters, Flush and
// Delete with their events and journal records, Load over the connection list, and the
// account's look-ups of its icon entries and login links.

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "account_entries_test_support.h"
#include "crypto/impl/sqlite3_exception.h"
#include "dao/app_account_impl.h"
#include "dao/column_text.h"
#include "dao/dao_exceptions.h"
#include "dao/web_account_impl.h"
#include "statement_trace.h"

namespace {

using namespace account_test;
using vlt::dao::AccountType;
using vlt::dao::AppAccountImpl;
using vlt::dao::EventKind;
using vlt::dao::Guid;
using vlt::dao::IAppAccount;
using vlt::dao::IWebAccount;
using vlt::dao::PathApplyType;
using vlt::dao::UrlApplyType;
using vlt::dao::WebAccountImpl;
using Rows = std::vector<std::vector<std::string>>;

class AccountEntry : public AccountEntries {
protected:
    boost::shared_ptr<IWebAccount> NewWebAccount(const std::string& guid, const vlt::dao::ConnectionList& connections) {
        return WebAccountImpl::Create(connections, m_journal, "Mail", G(kParent), G(guid),
                                      m_center.List<NotificationCenter::kWebAccounts>());
    }
    boost::shared_ptr<IAppAccount> NewAppAccount(const std::string& guid, const vlt::dao::ConnectionList& connections) {
        return AppAccountImpl::Create(connections, m_journal, "Editor", G(kParent), G(guid),
                                      m_center.List<NotificationCenter::kAppAccounts>());
    }
    boost::shared_ptr<WebAccountImpl> EmptyWebAccount() {
        return boost::make_shared<WebAccountImpl>(Connections(), m_center.List<NotificationCenter::kWebAccounts>(),
                                                  m_journal);
    }
    boost::shared_ptr<AppAccountImpl> EmptyAppAccount() {
        return boost::make_shared<AppAccountImpl>(Connections(), m_center.List<NotificationCenter::kAppAccounts>(),
                                                  m_journal);
    }
};

TEST_F(AccountEntry, CreateStoresTheRowsOfEachKindAndPostsOneAddedFromTheWorkingConnection) {
    entry_test::Recorder<IWebAccount> webHeard;
    entry_test::Recorder<IWebAccount> fileHeard;
    m_center.List<NotificationCenter::kWebAccounts>()->Subscribe(&webHeard, m_memory.get(), false);
    m_center.List<NotificationCenter::kWebAccounts>()->Subscribe(&fileHeard, m_file.get(), false);
    entry_test::Recorder<IAppAccount> appHeard;
    ListHeardBy<NotificationCenter::kAppAccounts>(appHeard);

    const boost::shared_ptr<IWebAccount> web = NewWebAccount(kGuidA, Connections());
    const boost::shared_ptr<IAppAccount> app = NewAppAccount(kGuidB, Connections());

    const std::string webDate = vlt::dao::DateTimeToString(web->GetModifiedTime());
    EXPECT_EQ(RowsOf(*m_memory, "entries", kGuidA), (Rows{{kGuidA, "accounts", webDate, "", "0", "0"}}));
    EXPECT_EQ(RowsOf(*m_memory, "accounts", kGuidA), (Rows{{kGuidA, "Mail", "", kParent, "", "1", "0", "0", "0", ""}}));
    EXPECT_EQ(RowsOf(*m_memory, "web_sites", kGuidA), (Rows{{kGuidA, "", "0"}}));
    EXPECT_EQ(RowsOf(*m_memory, "url_parts", kGuidA), (Rows{{kGuidA, "", "", "", "", "", "", "", ""}}));
    EXPECT_EQ(RowsOf(*m_memory, "applications", kGuidA), Rows{});

    const std::string appDate = vlt::dao::DateTimeToString(app->GetModifiedTime());
    EXPECT_EQ(RowsOf(*m_memory, "entries", kGuidB), (Rows{{kGuidB, "accounts", appDate, "", "0", "0"}}));
    EXPECT_EQ(RowsOf(*m_memory, "accounts", kGuidB),
              (Rows{{kGuidB, "Editor", "", kParent, "", "0", "0", "0", "0", ""}}));
    EXPECT_EQ(RowsOf(*m_memory, "applications", kGuidB), (Rows{{kGuidB, "", "", "", "", "0", "0"}}));
    EXPECT_EQ(RowsOf(*m_memory, "web_sites", kGuidB), Rows{});

    // Nothing reaches the lower connection.
    EXPECT_EQ(RowsOf(*m_file, "entries", kGuidA), Rows{});

    EXPECT_EQ(web->GetGuid(), G(kGuidA));
    EXPECT_EQ(web->GetAccountType(), AccountType::Web);
    EXPECT_EQ(web->GetParentGroup(), G(kParent));
    EXPECT_FALSE(web->IsSynchronized());
    EXPECT_EQ(app->GetAccountType(), AccountType::Application);
    EXPECT_EQ(app->GetName(), "Editor");

    ASSERT_EQ(webHeard.Kinds(), std::vector<EventKind>{EventKind::Added});
    EXPECT_EQ(webHeard.heard[0].entity, web);
    EXPECT_TRUE(fileHeard.heard.empty());
    ASSERT_EQ(appHeard.Kinds(), std::vector<EventKind>{EventKind::Added});
    EXPECT_EQ(appHeard.heard[0].entity, app);
}

TEST_F(AccountEntry, TheNilGuidGivesAVersion4GuidAndATakenGuidFailsWithCode19) {
    const boost::shared_ptr<IWebAccount> web = NewWebAccount("", Connections());
    const Guid guid = web->GetGuid();
    EXPECT_FALSE(guid.is_nil());
    EXPECT_EQ(guid.data[6] & 0xF0, 0x40);
    EXPECT_EQ(guid.data[8] & 0xC0, 0x80);
    EXPECT_EQ(RowsOf(*m_memory, "web_sites", vlt::dao::GuidToString(guid)).size(), 1u);

    NewAppAccount(kGuidA, Connections());
    try {
        NewWebAccount(kGuidA, Connections());
        FAIL() << "a taken GUID was accepted";
    } catch (const vlt::crypto::sqlite::SQLite3Exception& e) {
        EXPECT_EQ(e.GetCode(), 19);
    }
    // The stored account is untouched.
    EXPECT_EQ(RowsOf(*m_memory, "accounts", kGuidA)[0][1], "Editor");
    EXPECT_EQ(RowsOf(*m_memory, "web_sites", kGuidA), Rows{});
}

TEST_F(AccountEntry, EverySetterStampsAndWritesNothingUntilFlush) {
    const boost::shared_ptr<IWebAccount> web = NewWebAccount(kGuidA, Connections());
    const boost::shared_ptr<IAppAccount> app = NewAppAccount(kGuidB, Connections());
    const Rows webRows = RowsOf(*m_memory, "accounts", kGuidA);
    const Rows siteRows = RowsOf(*m_memory, "web_sites", kGuidA);
    const Rows appRows = RowsOf(*m_memory, "applications", kGuidB);

    ExpectEachSetterStamps(*web, {
                                     {"SetName", [&] { web->SetName("Mail 'private'"); }},
                                     {"SetDefaultLogin", [&] { web->SetDefaultLogin(G(kGuidC)); }},
                                     {"SetActive", [&] { web->SetActive(true); }},
                                     {"SetComment", [&] { web->SetComment("note"); }},
                                     {"SetAutoActivation", [&] { web->SetAutoActivation(true); }},
                                     {"SetFavorite", [&] { web->SetFavorite(true); }},
                                     {"SetIcon", [&] { web->SetIcon({1, 2, 3, 4}); }},
                                     {"SetParentGroup", [&] { web->SetParentGroup(G(kGuidD)); }},
                                     {"SetUrlApplyType", [&] { web->SetUrlApplyType(UrlApplyType::DomainLevel2); }},
                                     {"SetUrl", [&] { web->SetUrl("https://www.a.b/x/y"); }},
                                     {"SetDeleted", [&] { web->SetDeleted(true); }},
                                 });
    ExpectEachSetterStamps(*app, {
                                     {"SetApplyType", [&] { app->SetApplyType(PathApplyType::Folder); }},
                                     {"SetPath", [&] { app->SetPath("/Applications/O'Editor.app"); }},
                                     {"SetWindowId", [&] { app->SetWindowId("w"); }},
                                     {"SetHardwareId", [&] { app->SetHardwareId("h"); }},
                                     {"SetDeviceName", [&] { app->SetDeviceName("d"); }},
                                     {"SetOsType", [&] { app->SetOsType(-7); }},
                                 });
    EXPECT_EQ(RowsOf(*m_memory, "accounts", kGuidA), webRows);
    EXPECT_EQ(RowsOf(*m_memory, "web_sites", kGuidA), siteRows);
    EXPECT_EQ(RowsOf(*m_memory, "applications", kGuidB), appRows);

    web->SetSynchronized(true);
    web->Flush();
    app->Flush();
    const std::string date = vlt::dao::DateTimeToString(web->GetModifiedTime());
    EXPECT_EQ(RowsOf(*m_memory, "entries", kGuidA),
              (Rows{{kGuidA, "accounts", date, vlt::dao::DateTimeToString(web->GetDeletedTime()), "1", "1"}}));
    EXPECT_EQ(RowsOf(*m_memory, "accounts", kGuidA),
              (Rows{{kGuidA, "Mail 'private'", kGuidC, kGuidD, "note", "1", "1", "1", "1", "AQIDBA=="}}));
    EXPECT_EQ(RowsOf(*m_memory, "web_sites", kGuidA), (Rows{{kGuidA, "https://www.a.b/x/y", "7"}}));
    EXPECT_EQ(RowsOf(*m_memory, "url_parts", kGuidA), (Rows{{kGuidA, "a.b/x/y", "a.b/x", "", "", "", "", "", "a.b"}}));
    EXPECT_EQ(RowsOf(*m_memory, "applications", kGuidB),
              (Rows{{kGuidB, "/Applications/O'Editor.app", "w", "h", "d", "-7", "1"}}));
}

TEST_F(AccountEntry, GettersGiveWhatTheSettersTook) {
    const boost::shared_ptr<IWebAccount> web = NewWebAccount(kGuidA, Connections());
    EXPECT_EQ(web->GetDefaultLogin(), Guid{});
    EXPECT_TRUE(web->GetIcon().empty());
    web->SetDefaultLogin(G(kGuidC));
    web->SetComment("c");
    web->SetActive(true);
    web->SetAutoActivation(true);
    web->SetFavorite(false);
    web->SetUrl("a.b/c");
    web->SetUrlApplyType(static_cast<UrlApplyType::Type>(9));
    EXPECT_EQ(web->GetDefaultLogin(), G(kGuidC));
    EXPECT_EQ(web->GetComment(), "c");
    EXPECT_TRUE(web->IsActive());
    EXPECT_TRUE(web->IsAutoActivation());
    EXPECT_FALSE(web->IsFavorite());
    EXPECT_EQ(web->GetUrl(), "a.b/c");
    EXPECT_EQ(web->GetUrlApplyType(), 9);

    // Icon bytes of every value, and lengths that end in "==", "=" and a full group.
    for (const std::vector<unsigned char>& image :
         {std::vector<unsigned char>{0}, std::vector<unsigned char>{0, 255}, std::vector<unsigned char>{255, 0, 128},
          std::vector<unsigned char>{}}) {
        web->SetIcon(image);
        EXPECT_EQ(web->GetIcon(), image);
    }

    const boost::shared_ptr<IAppAccount> app = NewAppAccount(kGuidB, Connections());
    app->SetApplyType(static_cast<PathApplyType::Type>(5));
    app->SetPath("p");
    app->SetWindowId("w");
    app->SetHardwareId("h");
    app->SetDeviceName("d");
    app->SetOsType(12);
    EXPECT_EQ(app->GetApplyType(), 5);
    EXPECT_EQ(app->GetPath(), "p");
    EXPECT_EQ(app->GetWindowId(), "w");
    EXPECT_EQ(app->GetHardwareId(), "h");
    EXPECT_EQ(app->GetDeviceName(), "d");
    EXPECT_EQ(app->GetOsType(), 12);
}

TEST_F(AccountEntry, SettingTheUrlRecomputesItsPartsAndFlushRewritesTheSameRows) {
    const boost::shared_ptr<IWebAccount> web = NewWebAccount(kGuidA, Connections());
    web->SetUrl("http://mail.shop.example.com/a/b/c.html?x=1");
    web->Flush();
    EXPECT_EQ(RowsOf(*m_memory, "url_parts", kGuidA),
              (Rows{{kGuidA, "mail.shop.example.com/a/b/c.html?x=1", "mail.shop.example.com/a/b", "", "", "",
                     "mail.shop.example.com", "shop.example.com", "example.com"}}));

    // A URL that does not parse is kept with eight empty parts.
    web->SetUrl("http://[::1/x");
    vault_test::StatementTrace trace(*m_memory);
    web->Flush();
    const std::vector<std::string> statements = trace.Take();
    EXPECT_EQ(RowsOf(*m_memory, "web_sites", kGuidA), (Rows{{kGuidA, "http://[::1/x", "0"}}));
    EXPECT_EQ(RowsOf(*m_memory, "url_parts", kGuidA), (Rows{{kGuidA, "", "", "", "", "", "", "", ""}}));
    EXPECT_EQ(entry_test::Rows(*m_memory, "SELECT COUNT(*) FROM url_parts")[0][0], "1");

    // Flush writes the entries row, then the accounts, web_sites and url_parts rows in place.
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[0].rfind("UPDATE entries SET ", 0), 0u);
    EXPECT_EQ(statements[1].rfind("UPDATE accounts SET ", 0), 0u);
    EXPECT_EQ(statements[2], "UPDATE web_sites SET guid='" + kGuidA + "',url='http://[::1/x',apply_type='0' WHERE "
                             "(web_sites.guid=='" + kGuidA + "')");
    EXPECT_EQ(statements[3], "UPDATE url_parts SET guid='" + kGuidA + "',page='',folder='',domain_level7='',"
                             "domain_level6='',domain_level5='',domain_level4='',domain_level3='',domain_level2='' "
                             "WHERE (url_parts.guid=='" + kGuidA + "')");

    // A quote in the URL is doubled in the statement and stored as given.
    web->SetUrl("https://a.b/it's");
    trace.Take();
    web->Flush();
    EXPECT_EQ(trace.Take()[2], "UPDATE web_sites SET guid='" + kGuidA +
                                   "',url='https://a.b/it''s',apply_type='0' WHERE (web_sites.guid=='" + kGuidA + "')");
    EXPECT_EQ(RowsOf(*m_memory, "web_sites", kGuidA)[0][1], "https://a.b/it's");
    EXPECT_EQ(RowsOf(*m_memory, "url_parts", kGuidA)[0][1], "a.b/it's");
}

TEST_F(AccountEntry, FlushPostsOneChangedAlsoWhenTheRowsAreGone) {
    entry_test::Recorder<IAppAccount> heard;
    ListHeardBy<NotificationCenter::kAppAccounts>(heard);
    const boost::shared_ptr<IAppAccount> app = NewAppAccount(kGuidA, Connections());
    app->Flush();
    m_memory->Execute("DELETE FROM entries");
    m_memory->Execute("DELETE FROM accounts");
    m_memory->Execute("DELETE FROM applications");
    app->SetName("gone");
    app->Flush();
    EXPECT_EQ(heard.Kinds(), (std::vector<EventKind>{EventKind::Added, EventKind::Changed, EventKind::Changed}));
    EXPECT_EQ(RowsOf(*m_memory, "accounts", kGuidA), Rows{});
}

TEST_F(AccountEntry, DeleteRemovesTheRowsAndEveryPairJournalsEachTableAndPostsOneDeleted) {
    entry_test::Recorder<IWebAccount> webHeard;
    ListHeardBy<NotificationCenter::kWebAccounts>(webHeard);
    const boost::shared_ptr<IWebAccount> web = NewWebAccount(kGuidA, Connections());
    const boost::shared_ptr<IAppAccount> app = NewAppAccount(kGuidB, Connections());
    web->SetKeyValue("k", "v");
    m_file->Execute("INSERT INTO entry_keyvalues VALUES ('" + kGuidA + "','accounts','lower','v')");

    web->Delete();
    for (const char* table : {"entries", "accounts", "web_sites", "url_parts", "entry_keyvalues"}) {
        EXPECT_EQ(RowsOf(*m_memory, table, kGuidA), Rows{}) << table;
    }
    // Through the working copy the file's pair stays until the copy is written back; the
    // journal hides it.
    EXPECT_EQ(RowsOf(*m_file, "entry_keyvalues", kGuidA).size(), 1u);
    EXPECT_FALSE(web->HasKeyValue("lower"));
    for (const char* table : {"entries", "accounts", "web_sites", "url_parts"}) {
        EXPECT_EQ(m_journal->GetRecords(vlt::dao::Journal::kRemoval, table), std::vector<Guid>{G(kGuidA)}) << table;
    }
    EXPECT_EQ(webHeard.Kinds(), (std::vector<EventKind>{EventKind::Added, EventKind::Deleted}));
    EXPECT_EQ(web->GetName(), "Mail");

    // The application account's rows go in the order entries, accounts, applications, then
    // its pairs.
    vault_test::StatementTrace trace(*m_memory);
    app->Delete();
    const std::vector<std::string> statements = trace.Take();
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[0].rfind("DELETE FROM entries ", 0), 0u);
    EXPECT_EQ(statements[1], "DELETE FROM accounts WHERE (accounts.guid=='" + kGuidB + "')");
    EXPECT_EQ(statements[2], "DELETE FROM applications WHERE (applications.guid=='" + kGuidB + "')");
    EXPECT_EQ(statements[3].rfind("DELETE FROM entry_keyvalues ", 0), 0u);
    EXPECT_EQ(m_journal->GetRecords(vlt::dao::Journal::kRemoval, "applications"), std::vector<Guid>{G(kGuidB)});
    EXPECT_EQ(RowsOf(*m_memory, "applications", kGuidB), Rows{});
}

TEST_F(AccountEntry, LoadCopiesAnAccountOfTheLowerConnectionIntoTheWorkingOne) {
    // Both kinds stored through a list of the file connection alone.
    const boost::shared_ptr<IWebAccount> stored = NewWebAccount(kGuidA, FileOnly());
    stored->SetUrl("https://a.b/x/y");
    stored->SetUrlApplyType(UrlApplyType::Folder);
    stored->Flush();
    const boost::shared_ptr<IAppAccount> storedApp = NewAppAccount(kGuidB, FileOnly());
    storedApp->SetPath("/p");
    storedApp->Flush();

    const boost::shared_ptr<WebAccountImpl> web = EmptyWebAccount();
    ASSERT_TRUE(web->Load(G(kGuidA)));
    EXPECT_EQ(web->GetName(), "Mail");
    EXPECT_EQ(web->GetUrl(), "https://a.b/x/y");
    EXPECT_EQ(web->GetUrlApplyType(), UrlApplyType::Folder);
    EXPECT_EQ(web->GetUrlPartsRow().folder, "a.b/x");
    for (const char* table : {"entries", "accounts", "web_sites", "url_parts"}) {
        EXPECT_EQ(RowsOf(*m_memory, table, kGuidA), RowsOf(*m_file, table, kGuidA)) << table;
    }
    EXPECT_EQ(m_journal->GetCopiedGuids().count(kGuidA), 1u);

    const boost::shared_ptr<AppAccountImpl> app = EmptyAppAccount();
    ASSERT_TRUE(app->Load(G(kGuidB)));
    EXPECT_EQ(app->GetPath(), "/p");
    EXPECT_EQ(RowsOf(*m_memory, "applications", kGuidB), RowsOf(*m_file, "applications", kGuidB));

    // An account whose kind row is missing does not load.
    m_file->Execute("DELETE FROM web_sites");
    m_file->Execute("DELETE FROM applications");
    m_memory->Execute("DELETE FROM entries");
    EXPECT_FALSE(EmptyWebAccount()->Load(G(kGuidA)));
    EXPECT_FALSE(EmptyAppAccount()->Load(G(kGuidB)));
    // Nor one without its accounts row; the applications table is then not asked.
    m_file->Execute("DELETE FROM accounts");
    vault_test::StatementTrace trace(*m_file);
    EXPECT_FALSE(EmptyAppAccount()->Load(G(kGuidB)));
    for (const std::string& statement : trace.Statements()) EXPECT_EQ(statement.find("applications"), std::string::npos);
}

TEST_F(AccountEntry, AClonedAccountCarriesItsKindRowsIntoAnotherList) {
    const boost::shared_ptr<IWebAccount> web = NewWebAccount(kGuidA, FileOnly());
    web->SetUrl("https://a.b/x/y");
    web->SetUrlApplyType(UrlApplyType::Page);
    const boost::shared_ptr<IAppAccount> app = NewAppAccount(kGuidB, FileOnly());
    app->SetHardwareId("hw");
    app->SetOsType(3);

    const auto webClone = boost::make_shared<WebAccountImpl>(static_cast<const WebAccountImpl&>(*web), Connections(),
                                                             m_center.List<NotificationCenter::kWebAccounts>(),
                                                             m_journal);
    webClone->Create(webClone->GetGuid());
    EXPECT_EQ(RowsOf(*m_memory, "web_sites", kGuidA), (Rows{{kGuidA, "https://a.b/x/y", "0"}}));
    EXPECT_EQ(RowsOf(*m_memory, "url_parts", kGuidA), (Rows{{kGuidA, "a.b/x/y", "a.b/x", "", "", "", "", "", "a.b"}}));
    EXPECT_EQ(RowsOf(*m_memory, "accounts", kGuidA)[0][1], "Mail");

    const auto appClone = boost::make_shared<AppAccountImpl>(static_cast<const AppAccountImpl&>(*app), Connections(),
                                                             m_center.List<NotificationCenter::kAppAccounts>(),
                                                             m_journal);
    appClone->Create(appClone->GetGuid());
    EXPECT_EQ(RowsOf(*m_memory, "applications", kGuidB), (Rows{{kGuidB, "", "", "hw", "", "3", "0"}}));
}

// An icon or link row with its entries row, written directly.
void AddRow(vlt::dao::Database& connection, const std::string& table, const std::string& guid,
            const std::string& values, int isDeleted) {
    connection.Execute("INSERT INTO entries VALUES ('" + guid + "','" + table + "','','','" +
                       std::to_string(isDeleted) + "','0')");
    connection.Execute("INSERT INTO " + table + " VALUES ('" + guid + "'," + values + ")");
}

TEST_F(AccountEntry, IconAndLinkLookUpsGoOverEveryConnection) {
    const boost::shared_ptr<IWebAccount> web = NewWebAccount(kGuidA, Connections());
    const std::string account = "'" + kGuidA + "'";
    // Icons: B (size 1) on the working connection, C (size 2) marked deleted there and not
    // on the file, D (size 3) on the file; links: 1 on the file, 2 on both, 3 marked deleted
    // on the working connection only.
    AddRow(*m_memory, "account_icon", kGuidB, account + ",'1',''", 0);
    AddRow(*m_memory, "account_icon", kGuidC, account + ",'2',''", 1);
    AddRow(*m_file, "account_icon", kGuidC, account + ",'2',''", 0);
    AddRow(*m_file, "account_icon", kGuidD, account + ",'3',''", 0);
    AddRow(*m_file, "account_icon", kParent, "'" + kGuidB + "','3',''", 0);  // another account's
    const std::string link1 = "55555555-0000-4000-8000-000000000001";
    const std::string link2 = "55555555-0000-4000-8000-000000000002";
    const std::string link3 = "55555555-0000-4000-8000-000000000003";
    AddRow(*m_file, "accounts_logins", link1, "'l'," + account, 0);
    AddRow(*m_memory, "accounts_logins", link2, "'l'," + account, 0);
    AddRow(*m_file, "accounts_logins", link2, "'l'," + account, 0);
    AddRow(*m_memory, "accounts_logins", link3, "'l'," + account, 1);
    AddRow(*m_file, "accounts_logins", link3, "'l'," + account, 0);

    EXPECT_EQ(web->GetIconGuids(false), (std::vector<Guid>{G(kGuidB), G(kGuidC), G(kGuidD)}));
    // The deleted mark of the working connection hides the lower copy.
    EXPECT_EQ(web->GetIconGuids(true), (std::vector<Guid>{G(kGuidB), G(kGuidD)}));
    EXPECT_EQ(web->GetAccountLoginGuids(false), (std::vector<Guid>{G(link1), G(link2), G(link3)}));
    EXPECT_EQ(web->GetAccountLoginGuids(true), (std::vector<Guid>{G(link1), G(link2)}));

    EXPECT_EQ(web->GetIconGuid(1, true), G(kGuidB));
    EXPECT_EQ(web->GetIconGuid(2, false), G(kGuidC));
    EXPECT_EQ(web->GetIconGuid(2, true), G(kGuidC));  // the file's undeleted copy counts
    EXPECT_EQ(web->GetIconGuid(3, true), G(kGuidD));
    EXPECT_EQ(web->GetIconGuid(4, false), Guid{});

    // Rows copied into the working connection are not taken from the lower one.
    m_journal->AddCopiedGuid(kGuidD);
    m_journal->AddCopiedGuid(link1);
    EXPECT_EQ(web->GetIconGuids(false), (std::vector<Guid>{G(kGuidB), G(kGuidC)}));
    EXPECT_EQ(web->GetIconGuid(3, false), Guid{});
    EXPECT_EQ(web->GetAccountLoginGuids(false), (std::vector<Guid>{G(link2), G(link3)}));

    vault_test::StatementTrace trace(*m_memory);
    web->GetIconGuids(true);
    web->GetIconGuid(7, true);
    web->GetAccountLoginGuids(true);
    EXPECT_EQ(trace.Statements(),
              (std::vector<std::string>{
                  "SELECT account_icon.guid,entries.is_deleted FROM account_icon,entries WHERE "
                  "((entries.guid==account_icon.guid)AND(account_icon.account=='" + kGuidA + "'))",
                  "SELECT account_icon.guid,entries.is_deleted FROM account_icon,entries WHERE "
                  "(((entries.guid==account_icon.guid)AND(account_icon.account=='" + kGuidA +
                      "'))AND(account_icon.size_type=='7'))",
                  "SELECT accounts_logins.guid,entries.is_deleted FROM accounts_logins,entries WHERE "
                  "((entries.guid==accounts_logins.guid)AND(accounts_logins.account=='" + kGuidA + "'))"}));
}

TEST_F(AccountEntry, AGoneLowerConnectionFailsTheLookUps) {
    const boost::shared_ptr<IWebAccount> web = NewWebAccount(kGuidA, Connections());
    m_file.reset();
    EXPECT_THROW(web->GetIconGuids(false), vlt::dao::DaoAccessViolationException);
    EXPECT_THROW(web->GetIconGuid(1, false), vlt::dao::DaoAccessViolationException);
    EXPECT_THROW(web->GetAccountLoginGuids(false), vlt::dao::DaoAccessViolationException);
    // The setters and getters still work.
    web->SetName("n");
    EXPECT_EQ(web->GetName(), "n");
}

}  // namespace
