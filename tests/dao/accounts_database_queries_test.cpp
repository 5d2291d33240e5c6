// The GUID lists and URL look-ups of the accounts database on a working copy's connection
// list (in-memory working connection over the vault file): the statements, what each query
// finds, and how rows of the two connections and the journal's copied rows combine.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "accounts_database_test_support.h"
#include "dao/dao_exceptions.h"
#include "dao/iweb_account.h"
#include "dao/vault_schema.h"
#include "statement_trace.h"

namespace {

using accounts_test::AccountFields;
using accounts_test::G;
using accounts_test::GuidText;
using accounts_test::Guids;
using vlt::dao::AccountsDatabase;
using vlt::dao::AccountType;
using vlt::dao::Database;
using vlt::dao::Guid;
using vlt::dao::PathApplyType;
using vlt::dao::UrlApplyType;

constexpr AccountType::Type kWeb = AccountType::Web;
constexpr AccountType::Type kApp = AccountType::Application;

using GuidQuery = std::function<std::vector<Guid>(AccountsDatabase&, bool skipDeleted)>;

class AccountsQueriesTest : public accounts_test::AccountsDatabaseTest {};

// One query of each GUID-list slot with its arguments, and the statement it runs.
struct StatementCase {
    const char* slot;
    GuidQuery query;
    std::string statement;
};

// Term k of the best-match condition for a page whose part of type k is value.
std::string BestMatchTerm(int k, const std::string& column, const std::string& value) {
    return "(((web_sites.apply_type=='" + std::to_string(k) + "')AND(url_parts." + column +
           "!=''))AND(url_parts." + column + "=='" + value + "'))";
}

TEST_F(AccountsQueriesTest, EachSlotRunsItsStatementOnEveryConnection) {
    const std::vector<StatementCase> cases = {
        {"18", [](AccountsDatabase& db, bool s) { return db.GetWebAccountGuids(s); },
         "SELECT accounts.guid,entries.is_deleted FROM accounts,entries WHERE "
         "((entries.guid==accounts.guid)AND(accounts.account_type=='1'))"},
        {"19", [](AccountsDatabase& db, bool s) { return db.GetAppAccountGuids(s); },
         "SELECT accounts.guid,entries.is_deleted FROM accounts,entries WHERE "
         "((entries.guid==accounts.guid)AND(accounts.account_type=='0'))"},
        {"20", [](AccountsDatabase& db, bool s) { return db.GetFavoriteWebAccountGuids(s); },
         "SELECT accounts.guid,entries.is_deleted FROM accounts,entries WHERE "
         "(((entries.guid==accounts.guid)AND(accounts.account_type=='1'))AND(accounts.is_favorite=='1'))"},
        {"21", [](AccountsDatabase& db, bool s) { return db.GetFavoriteAppAccountGuids(s); },
         "SELECT accounts.guid,entries.is_deleted FROM accounts,entries WHERE "
         "(((entries.guid==accounts.guid)AND(accounts.account_type=='0'))AND(accounts.is_favorite=='1'))"},
        {"22", [](AccountsDatabase& db, bool s) { return db.GetLoginGuids(s); },
         "SELECT logins.guid,entries.is_deleted FROM logins,entries WHERE (entries.guid==logins.guid)"},
        {"23", [](AccountsDatabase& db, bool s) { return db.GetAccountLoginGuids(s); },
         "SELECT accounts_logins.guid,entries.is_deleted FROM accounts_logins,entries WHERE "
         "(entries.guid==accounts_logins.guid)"},
        {"24", [](AccountsDatabase& db, bool s) { return db.GetAccountIconGuids(s); },
         "SELECT account_icon.guid,entries.is_deleted FROM account_icon,entries WHERE "
         "(entries.guid==account_icon.guid)"},
        {"25", [](AccountsDatabase& db, bool s) { return db.FindWebAccountGuidsByName("O'Hara", s); },
         "SELECT accounts.guid,entries.is_deleted FROM accounts,entries WHERE "
         "(((entries.guid==accounts.guid)AND(accounts.name=='O''Hara'))AND(accounts.account_type=='1'))"},
        {"26", [](AccountsDatabase& db, bool s) { return db.FindAppAccountGuidsByName("O'Hara", s); },
         "SELECT accounts.guid,entries.is_deleted FROM accounts,entries WHERE "
         "(((entries.guid==accounts.guid)AND(accounts.name=='O''Hara'))AND(accounts.account_type=='0'))"},
        {"27", [](AccountsDatabase& db, bool s) { return db.FindWebAccountGuidsByUrlPart("http://x.y/a'/b", 1, s); },
         "SELECT url_parts.guid,entries.is_deleted FROM web_sites,url_parts,entries WHERE "
         "((((entries.guid==url_parts.guid)AND(url_parts.guid==web_sites.guid))AND(web_sites.apply_type=='1'))"
         "AND(url_parts.folder=='x.y/a'''))"},
        {"28",
         [](AccountsDatabase& db, bool s) { return db.FindAppAccountGuidsByPath("C:\\it's", PathApplyType::Folder, s); },
         "SELECT applications.guid,entries.is_deleted FROM applications,entries WHERE "
         "(((entries.guid==applications.guid)AND(applications.path=='C:\\it''s'))AND(applications.apply_type=='1'))"},
        {"29",
         [](AccountsDatabase& db, bool s) {
             return db.FindAppAccountGuidsByHardwareAndPath("h", "p", PathApplyType::Path, s);
         },
         "SELECT applications.guid,entries.is_deleted FROM applications,entries WHERE "
         "((((entries.guid==applications.guid)AND(applications.hardware_id=='h'))AND(applications.path=='p'))"
         "AND(applications.apply_type=='0'))"},
        {"30", [](AccountsDatabase& db, bool s) { return db.FindAppAccountGuidsByNameAndHardware("n", "h", s); },
         "SELECT applications.guid,entries.is_deleted FROM accounts,applications,entries WHERE "
         "((((entries.guid==applications.guid)AND(entries.guid==accounts.guid))AND(accounts.name=='n'))"
         "AND(applications.hardware_id=='h'))"},
        {"32", [](AccountsDatabase& db, bool s) { return db.GetWebAccountGroupGuids(s); },
         "SELECT account_groups.guid,entries.is_deleted FROM account_groups,entries WHERE "
         "(((entries.guid==account_groups.guid)AND(account_groups.account_type=='1'))"
         "AND(account_groups.guid!='45b4daf6-a58d-4c68-acc0-e8e8eb8bc2e3'))"},
        {"33", [](AccountsDatabase& db, bool s) { return db.GetAppAccountGroupGuids(s); },
         "SELECT account_groups.guid,entries.is_deleted FROM account_groups,entries WHERE "
         "(((entries.guid==account_groups.guid)AND(account_groups.account_type=='0'))"
         "AND(account_groups.guid!='2879627f-a072-48e6-ab8f-0c06a1427363'))"},
        {"34", [](AccountsDatabase& db, bool s) { return db.FindWebAccountGroupGuidsByName("O'Hara", s); },
         "SELECT groups.guid,entries.is_deleted FROM account_groups,groups,entries WHERE "
         "((((entries.guid==groups.guid)AND(groups.guid==account_groups.guid))AND(groups.name=='O''Hara'))"
         "AND(account_groups.account_type=='1'))"},
        {"35", [](AccountsDatabase& db, bool s) { return db.FindAppAccountGroupGuidsByName("O'Hara", s); },
         "SELECT groups.guid,entries.is_deleted FROM account_groups,groups,entries WHERE "
         "((((entries.guid==groups.guid)AND(groups.guid==account_groups.guid))AND(groups.name=='O''Hara'))"
         "AND(account_groups.account_type=='0'))"},
        {"36", [](AccountsDatabase& db, bool s) { return db.FindWebAccountGuidsByActiveFlag(true, s); },
         "SELECT accounts.guid,accounts.is_active,entries.is_deleted FROM accounts,entries WHERE "
         "(((entries.guid==accounts.guid)AND(accounts.account_type=='1'))AND(accounts.is_active=='1'))"},
        {"37", [](AccountsDatabase& db, bool s) { return db.FindAppAccountGuidsByActiveFlag(false, s); },
         "SELECT accounts.guid,accounts.is_active,entries.is_deleted FROM accounts,entries WHERE "
         "(((entries.guid==accounts.guid)AND(accounts.account_type=='0'))AND(accounts.is_active=='0'))"},
        {"38", [](AccountsDatabase& db, bool s) { return db.FindWebAccountGuidsByKey("K'", s); },
         "SELECT accounts.guid,entries.is_deleted FROM accounts,entries,entry_keyvalues WHERE "
         "((((entries.guid==accounts.guid)AND(entries.guid==entry_keyvalues.guid))AND(entry_keyvalues.key=='K'''))"
         "AND(accounts.account_type=='1'))"},
        {"39", [](AccountsDatabase& db, bool s) { return db.FindAppAccountGuidsByKey("K'", s); },
         "SELECT accounts.guid,entries.is_deleted FROM accounts,entries,entry_keyvalues WHERE "
         "((((entries.guid==accounts.guid)AND(entries.guid==entry_keyvalues.guid))AND(entry_keyvalues.key=='K'''))"
         "AND(accounts.account_type=='0'))"},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.slot);
        vault_test::StatementTrace memory(*m_memory);
        vault_test::StatementTrace file(*m_file);
        c.query(*m_db, true);
        EXPECT_EQ(memory.Take(), std::vector<std::string>{c.statement});
        EXPECT_EQ(file.Take(), std::vector<std::string>{c.statement});
    }

    // Slot 31, for the page a.b.c/d/e: only the folder and the two lower domain levels are
    // not empty.
    vault_test::StatementTrace memory(*m_memory);
    m_db->FindBestWebAccountForUrl("http://www.a.b.c/d/e", true);
    const std::string terms = "(((((((" + BestMatchTerm(0, "page", "a.b.c/d/e") + "OR" +
                              BestMatchTerm(1, "folder", "a.b.c/d") + ")OR" + BestMatchTerm(2, "domain_level7", "") +
                              ")OR" + BestMatchTerm(3, "domain_level6", "") + ")OR" +
                              BestMatchTerm(4, "domain_level5", "") + ")OR" + BestMatchTerm(5, "domain_level4", "") +
                              ")OR" + BestMatchTerm(6, "domain_level3", "a.b.c") + ")OR" +
                              BestMatchTerm(7, "domain_level2", "b.c") + ")";
    EXPECT_EQ(memory.Take(),
              std::vector<std::string>{
                  "SELECT web_sites.apply_type,url_parts.guid,entries.is_deleted FROM web_sites,url_parts,entries WHERE "
                  "(((entries.guid==url_parts.guid)AND(url_parts.guid==web_sites.guid))AND" +
                  terms + ")"});
}

// One GUID-list slot with a writer of a row that the query finds.
struct SlotCase {
    const char* slot;
    std::function<void(Database&, int number, std::int32_t isDeleted)> addMatchingRow;
    GuidQuery query;
};

std::vector<SlotCase> ListSlots() {
    using namespace accounts_test;
    const auto account = [](AccountFields fields) {
        return [fields](Database& c, int n, std::int32_t d) { AddAccount(c, n, fields, d); };
    };
    const auto accountWithKey = [](std::int32_t type) {
        return [type](Database& c, int n, std::int32_t d) {
            AddAccount(c, n, {type, "a"}, d);
            AddKey(c, n, "K");
        };
    };
    const auto group = [](std::int32_t type) {
        return [type](Database& c, int n, std::int32_t d) { AddGroup(c, n, type, "G", d); };
    };
    const auto application = [](Database& c, int n, std::int32_t d) {
        AddApplication(c, n, {"N", "P", "H", PathApplyType::Path}, d);
    };
    return {
        {"18", account({kWeb, "a"}), [](AccountsDatabase& db, bool s) { return db.GetWebAccountGuids(s); }},
        {"19", account({kApp, "a"}), [](AccountsDatabase& db, bool s) { return db.GetAppAccountGuids(s); }},
        {"20", account({kWeb, "a", 1}), [](AccountsDatabase& db, bool s) { return db.GetFavoriteWebAccountGuids(s); }},
        {"21", account({kApp, "a", 1}), [](AccountsDatabase& db, bool s) { return db.GetFavoriteAppAccountGuids(s); }},
        {"22", [](Database& c, int n, std::int32_t d) { AddLogin(c, n, d); },
         [](AccountsDatabase& db, bool s) { return db.GetLoginGuids(s); }},
        {"23", [](Database& c, int n, std::int32_t d) { AddLink(c, n, 900, 901, d); },
         [](AccountsDatabase& db, bool s) { return db.GetAccountLoginGuids(s); }},
        {"24", [](Database& c, int n, std::int32_t d) { AddIcon(c, n, 901, d); },
         [](AccountsDatabase& db, bool s) { return db.GetAccountIconGuids(s); }},
        {"25", account({kWeb, "N"}), [](AccountsDatabase& db, bool s) { return db.FindWebAccountGuidsByName("N", s); }},
        {"26", account({kApp, "N"}), [](AccountsDatabase& db, bool s) { return db.FindAppAccountGuidsByName("N", s); }},
        {"27", [](Database& c, int n, std::int32_t d) { AddWebSite(c, n, "http://x.y/a", UrlApplyType::Page, d); },
         [](AccountsDatabase& db, bool s) { return db.FindWebAccountGuidsByUrlPart("https://www.x.y/a/", 0, s); }},
        {"28", application,
         [](AccountsDatabase& db, bool s) { return db.FindAppAccountGuidsByPath("P", PathApplyType::Path, s); }},
        {"29", application,
         [](AccountsDatabase& db, bool s) {
             return db.FindAppAccountGuidsByHardwareAndPath("H", "P", PathApplyType::Path, s);
         }},
        {"30", application,
         [](AccountsDatabase& db, bool s) { return db.FindAppAccountGuidsByNameAndHardware("N", "H", s); }},
        {"32", group(kWeb), [](AccountsDatabase& db, bool s) { return db.GetWebAccountGroupGuids(s); }},
        {"33", group(kApp), [](AccountsDatabase& db, bool s) { return db.GetAppAccountGroupGuids(s); }},
        {"34", group(kWeb), [](AccountsDatabase& db, bool s) { return db.FindWebAccountGroupGuidsByName("G", s); }},
        {"35", group(kApp), [](AccountsDatabase& db, bool s) { return db.FindAppAccountGroupGuidsByName("G", s); }},
        {"36", account({kWeb, "a", 0, 1}),
         [](AccountsDatabase& db, bool s) { return db.FindWebAccountGuidsByActiveFlag(true, s); }},
        {"37", account({kApp, "a", 0, 1}),
         [](AccountsDatabase& db, bool s) { return db.FindAppAccountGuidsByActiveFlag(true, s); }},
        {"38", accountWithKey(kWeb), [](AccountsDatabase& db, bool s) { return db.FindWebAccountGuidsByKey("K", s); }},
        {"39", accountWithKey(kApp), [](AccountsDatabase& db, bool s) { return db.FindAppAccountGuidsByKey("K", s); }},
    };
}

// Rows of both connections combine the same way in every slot: the working connection
// answers first, a GUID it leaves out (marked deleted, with skipDeleted) hides the lower
// copies, the file's copies of rows that a load copied up (the journal) are not taken, and
// each GUID comes once, in ascending order.
class EverySlot : public accounts_test::AccountsDatabaseTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(EverySlot, CombinesTheConnectionsAndTheJournal) {
    const SlotCase& c = GetParam();
    c.addMatchingRow(*m_memory, 7, 0);  // only working, live
    c.addMatchingRow(*m_memory, 1, 1);  // deleted in the working copy,
    c.addMatchingRow(*m_file, 1, 0);    // live in the file
    c.addMatchingRow(*m_memory, 2, 0);  // live in the working copy,
    c.addMatchingRow(*m_file, 2, 1);    // deleted in the file
    c.addMatchingRow(*m_file, 3, 0);    // only in the file, live
    c.addMatchingRow(*m_file, 4, 1);    // only in the file, deleted
    c.addMatchingRow(*m_file, 5, 0);    // copied up, then removed in the working copy
    m_journal->AddCopiedGuid(GuidText(5));
    c.addMatchingRow(*m_memory, 6, 0);  // in both, live
    c.addMatchingRow(*m_file, 6, 0);
    c.addMatchingRow(*m_memory, 8, 1);  // only working, deleted

    EXPECT_EQ(c.query(*m_db, true), Guids({2, 3, 6, 7}));
    EXPECT_EQ(c.query(*m_db, false), Guids({1, 2, 3, 4, 6, 7, 8}));
}

INSTANTIATE_TEST_SUITE_P(AccountsQueries, EverySlot, ::testing::ValuesIn(ListSlots()),
                         [](const ::testing::TestParamInfo<SlotCase>& info) {
                             return std::string("Slot") + info.param.slot;
                         });

TEST_F(AccountsQueriesTest, EverySlotFailsOnAGoneLowerConnection) {
    vlt::dao::ConnectionList connections = {m_memory};
    {
        auto gone = boost::make_shared<Database>(*m_file);
        connections.push_back(gone);
    }
    const auto database = MakeDatabase(connections);
    accounts_test::AddLogin(*m_memory, 1);
    for (const SlotCase& c : ListSlots()) {
        SCOPED_TRACE(c.slot);
        EXPECT_THROW(c.query(*database, false), vlt::dao::DaoAccessViolationException);
    }
    EXPECT_THROW(database->FindBestWebAccountForUrl("http://x.y/", false), vlt::dao::DaoAccessViolationException);
}

TEST_F(AccountsQueriesTest, AccountListsSelectByTypeAndFlag) {
    using namespace accounts_test;
    AddAccount(*m_memory, 1, {kWeb, "a"});
    AddAccount(*m_memory, 2, {kWeb, "a", 1});
    AddAccount(*m_memory, 3, {kWeb, "a", 0, 1});
    AddAccount(*m_memory, 4, {kApp, "a"});
    AddAccount(*m_memory, 5, {kApp, "a", 1, 1});
    AddAccount(*m_memory, 6, {2, "a", 1, 1});  // neither type
    AddAccount(*m_memory, 7, {kWeb, "a", 0, 2});  // active neither true nor false
    Insert(*m_memory, vlt::dao::accounts::Account{GuidText(8), "a", "", "", "", kWeb, 0, 1, 1, ""});  // no entries row
    AddEntry(*m_memory, GuidText(9), vlt::dao::accounts::Account::kTable, 0);  // no accounts row

    EXPECT_EQ(m_db->GetWebAccountGuids(true), Guids({1, 2, 3, 7}));
    EXPECT_EQ(m_db->GetAppAccountGuids(true), Guids({4, 5}));
    EXPECT_EQ(m_db->GetFavoriteWebAccountGuids(true), Guids({2}));
    EXPECT_EQ(m_db->GetFavoriteAppAccountGuids(true), Guids({5}));
    EXPECT_EQ(m_db->FindWebAccountGuidsByActiveFlag(true, true), Guids({3}));
    EXPECT_EQ(m_db->FindWebAccountGuidsByActiveFlag(false, true), Guids({1, 2}));
    EXPECT_EQ(m_db->FindAppAccountGuidsByActiveFlag(true, true), Guids({5}));
    EXPECT_EQ(m_db->FindAppAccountGuidsByActiveFlag(false, true), Guids({4}));
}

TEST_F(AccountsQueriesTest, NamesAndKeysMatchExactlyAndByType) {
    using namespace accounts_test;
    AddAccount(*m_memory, 1, {kWeb, "O'Hara"});
    AddAccount(*m_memory, 2, {kWeb, "o'hara"});
    AddAccount(*m_memory, 3, {kApp, "O'Hara"});
    AddAccount(*m_memory, 4, {kWeb, "O'Hara "});
    AddKey(*m_memory, 1, "K'1");
    AddKey(*m_memory, 3, "K'1");
    AddKey(*m_memory, 2, "k'1");
    AddKey(*m_memory, 4, "other");
    for (vlt::dao::Database* connection : {m_memory.get(), m_file.get()}) {  // on both connections
        AddAccount(*connection, 5, {kWeb, "x"});
        AddKey(*connection, 5, "K'1");
    }

    EXPECT_EQ(m_db->FindWebAccountGuidsByName("O'Hara", true), Guids({1}));
    EXPECT_EQ(m_db->FindAppAccountGuidsByName("O'Hara", true), Guids({3}));
    EXPECT_EQ(m_db->FindWebAccountGuidsByKey("K'1", true), Guids({1, 5}));
    EXPECT_EQ(m_db->FindAppAccountGuidsByKey("K'1", true), Guids({3}));
}

TEST_F(AccountsQueriesTest, GroupListsLeaveOutTheRootAndOtherTypes) {
    using namespace accounts_test;
    AddGroup(*m_memory, 1, kWeb, "G'");
    AddGroup(*m_memory, 2, kWeb, "g'");
    AddGroup(*m_memory, 3, kApp, "G'");
    AddGroup(*m_memory, 4, 2, "G'");  // neither type

    EXPECT_EQ(m_db->GetWebAccountGroupGuids(false), Guids({1, 2}));
    EXPECT_EQ(m_db->GetAppAccountGroupGuids(false), Guids({3}));
    EXPECT_EQ(m_db->FindWebAccountGroupGuidsByName("G'", false), Guids({1}));
    EXPECT_EQ(m_db->FindAppAccountGroupGuidsByName("G'", false), Guids({3}));
    // The roots are found by their name.
    EXPECT_EQ(m_db->FindWebAccountGroupGuidsByName(vlt::dao::kRootGroupName, false),
              std::vector<Guid>{vlt::dao::RootWebAccountGroupGuid()});
    EXPECT_EQ(m_db->FindAppAccountGroupGuidsByName(vlt::dao::kRootGroupName, false),
              std::vector<Guid>{vlt::dao::RootAppAccountGroupGuid()});
}

TEST_F(AccountsQueriesTest, ApplicationsMatchPathHardwareApplyTypeAndName) {
    using namespace accounts_test;
    AddApplication(*m_memory, 1, {"N", "C:\\it's", "H", PathApplyType::Path});
    AddApplication(*m_memory, 2, {"M", "C:\\it's", "H", PathApplyType::Folder});
    AddApplication(*m_memory, 3, {"N", "other", "H", PathApplyType::Path});
    AddApplication(*m_memory, 4, {"N", "C:\\it's", "h", PathApplyType::Path});
    // An applications row without its accounts row, and one without its entries row.
    AddEntry(*m_memory, GuidText(5), vlt::dao::accounts::Account::kTable, 0);
    Insert(*m_memory, vlt::dao::accounts::Application{GuidText(5), "C:\\it's", "", "H", "", 0, 0});
    Insert(*m_memory, vlt::dao::accounts::Account{GuidText(6), "N", "", "", "", kApp, 0, 0, 0, ""});
    Insert(*m_memory, vlt::dao::accounts::Application{GuidText(6), "C:\\it's", "", "H", "", 0, 0});

    EXPECT_EQ(m_db->FindAppAccountGuidsByPath("C:\\it's", PathApplyType::Path, true), Guids({1, 4, 5}));
    EXPECT_EQ(m_db->FindAppAccountGuidsByPath("C:\\it's", PathApplyType::Folder, true), Guids({2}));
    EXPECT_EQ(m_db->FindAppAccountGuidsByHardwareAndPath("H", "C:\\it's", PathApplyType::Path, true),
              Guids({1, 5}));
    EXPECT_EQ(m_db->FindAppAccountGuidsByHardwareAndPath("H", "C:\\it's", PathApplyType::Folder, true),
              Guids({2}));
    EXPECT_EQ(m_db->FindAppAccountGuidsByNameAndHardware("N", "H", true), Guids({1, 3}));
}

TEST_F(AccountsQueriesTest, UrlPartLookupComparesThePartOfTheApplyType) {
    using namespace accounts_test;
    AddWebSite(*m_memory, 1, "https://www.a.b.c/x/y/z.html", UrlApplyType::Folder);
    AddWebSite(*m_memory, 2, "http://a.b.c/x/y/", UrlApplyType::Folder);  // folder a.b.c/x
    AddWebSite(*m_memory, 3, "a.b.c/x/y/other", UrlApplyType::Folder);
    AddWebSite(*m_memory, 4, "http://A.b.c/x/y/z.html", UrlApplyType::Folder);  // case differs
    AddWebSite(*m_memory, 5, "http://a.b.c/x/y/z.html", UrlApplyType::Page);    // other apply type
    AddWebSite(*m_memory, 6, "http://q.b.c/", UrlApplyType::DomainLevel2);

    EXPECT_EQ(m_db->FindWebAccountGuidsByUrlPart("http://a.b.c/x/y/w", UrlApplyType::Folder, true),
              Guids({1, 3}));
    EXPECT_EQ(m_db->FindWebAccountGuidsByUrlPart("b.c", UrlApplyType::DomainLevel2, true), Guids({6}));
    EXPECT_EQ(m_db->FindWebAccountGuidsByUrlPart("a.b.c/x/y/z.html", UrlApplyType::Page, true), Guids({5}));

    // A part that is empty for the URL, and a URL that does not parse, run no statement; an
    // apply type above 7 is refused, unless the URL does not parse.
    vault_test::StatementTrace memory(*m_memory);
    EXPECT_TRUE(m_db->FindWebAccountGuidsByUrlPart("http://b.c/", UrlApplyType::DomainLevel3, true).empty());
    EXPECT_TRUE(m_db->FindWebAccountGuidsByUrlPart("http://[::1/x", 8, true).empty());
    EXPECT_TRUE(memory.Statements().empty());
    EXPECT_THROW(m_db->FindWebAccountGuidsByUrlPart("http://b.c/", 8, true), std::logic_error);
}

// The best web account for a page: the smallest apply type whose part of the page equals the
// stored part of that type.
TEST_F(AccountsQueriesTest, BestWebAccountForUrlIsTheMostSpecificMatch) {
    using namespace accounts_test;
    AddWebSite(*m_memory, 10, "https://www.a.b.c/x/y/z.html?q=1", UrlApplyType::Page);
    AddWebSite(*m_memory, 11, "http://a.b.c/x/y/other.html", UrlApplyType::Folder);
    AddWebSite(*m_memory, 12, "http://a.b.c/", UrlApplyType::DomainLevel2);
    AddWebSite(*m_memory, 13, "http://q.a.b.c/", UrlApplyType::DomainLevel3);
    AddWebSite(*m_memory, 14, "http://localhost/", UrlApplyType::DomainLevel2);  // no domain level 2
    AddWebSite(*m_file, 15, "http://d.e/", UrlApplyType::DomainLevel2, 1);       // deleted, in the file
    AddWebSite(*m_file, 16, "http://f.g/", UrlApplyType::Folder);                // folder empty: never

    struct Case {
        const char* url;
        bool skipDeleted;
        int expected;  // 0: none
    };
    const Case cases[] = {
        {"https://a.b.c/x/y/z.html?q=1", true, 10},
        {"A.B.C/x/y/z.html?q=1", true, 0},  // nothing is lowercased
        {"http://a.b.c/x/y/w.html", true, 11},
        {"http://a.b.c/other", true, 13},   // domain level 3 before domain level 2
        {"http://z.b.c/", true, 12},
        {"http://localhost/", true, 0},
        {"http://d.e/", true, 0},
        {"http://d.e/", false, 15},
        {"http://f.g/", false, 0},
        {"http://[::1/x", false, 0},        // does not parse
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto account = m_db->FindBestWebAccountForUrl(c.url, c.skipDeleted);
        if (c.expected == 0) {
            EXPECT_FALSE(account);
        } else {
            ASSERT_TRUE(account);
            EXPECT_EQ(account->GetGuid(), G(c.expected));
        }
    }
}

// Among web accounts of one apply type, the first connection that has one decides.
TEST_F(AccountsQueriesTest, BestWebAccountAmongEquallySpecificOnesComesFromTheFirstConnection) {
    using namespace accounts_test;
    AddWebSite(*m_file, 1, "http://a.b/", UrlApplyType::DomainLevel2);
    AddWebSite(*m_memory, 2, "http://x.a.b/", UrlApplyType::DomainLevel2);
    EXPECT_EQ(m_db->FindWebAccountGuidsByUrlPart("http://a.b/", UrlApplyType::DomainLevel2, true),
              Guids({1, 2}));
    const auto account = m_db->FindBestWebAccountForUrl("http://a.b/", true);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->GetGuid(), G(2));
}

}  // namespace
