// The vault's 24 tables and six root groups.

#include <sqlite3.h>

#include <sstream>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include "crypto/impl/sqlite3_exception.h"
#include "dao/column_text.h"
#include "dao/create_table_builder.h"
#include "dao/dao_exceptions.h"
#include "dao/database.h"
#include "dao/vault_schema.h"
#include "vault_test_support.h"

namespace {

using sqlite3_wrapper::SQLCrypto;

// The creation statements, in creation order.
const char* const kStatements[24] = {
    "CREATE TABLE IF NOT EXISTS entries(guid TEXT,entry_table TEXT,date_modified TEXT,date_deleted TEXT,"
    "is_deleted INTEGER,is_synchronized INTEGER,PRIMARY KEY(guid,entry_table))",
    "CREATE TABLE IF NOT EXISTS entry_keyvalues(guid TEXT,entry_table TEXT,key TEXT,value TEXT,"
    "PRIMARY KEY(guid,entry_table,key))",
    "CREATE TABLE IF NOT EXISTS groups(guid TEXT,group_table TEXT,name TEXT,comment TEXT,category INTEGER,"
    "PRIMARY KEY(guid,group_table))",
    "CREATE TABLE IF NOT EXISTS logins(guid TEXT,username TEXT,password TEXT,comment TEXT,expiration_date TEXT,"
    "PRIMARY KEY(guid))",
    "CREATE TABLE IF NOT EXISTS accounts_logins(guid TEXT,login TEXT,account TEXT,PRIMARY KEY(guid))",
    "CREATE TABLE IF NOT EXISTS accounts(guid TEXT,name TEXT,default_account_login TEXT,parent_group TEXT,"
    "comment TEXT,account_type INTEGER,auto_activation INTEGER,is_favorite INTEGER,is_active INTEGER,icon TEXT,"
    "PRIMARY KEY(guid))",
    "CREATE TABLE IF NOT EXISTS web_sites(guid TEXT,url TEXT,apply_type INTEGER,PRIMARY KEY(guid))",
    "CREATE TABLE IF NOT EXISTS url_parts(guid TEXT,page TEXT,folder TEXT,domain_level7 TEXT,domain_level6 TEXT,"
    "domain_level5 TEXT,domain_level4 TEXT,domain_level3 TEXT,domain_level2 TEXT,PRIMARY KEY(guid))",
    "CREATE TABLE IF NOT EXISTS applications(guid TEXT,path TEXT,window_id TEXT,hardware_id TEXT,device_name TEXT,"
    "os_type INTEGER,apply_type INTEGER,PRIMARY KEY(guid))",
    "CREATE TABLE IF NOT EXISTS account_groups(guid TEXT,parent_group TEXT,account_type INTEGER,PRIMARY KEY(guid))",
    "CREATE TABLE IF NOT EXISTS account_icon(guid TEXT,account TEXT,size_type INTEGER,data TEXT,PRIMARY KEY(guid))",
    "CREATE TABLE IF NOT EXISTS bookmarks(guid TEXT,name TEXT,url TEXT,parent_group TEXT,PRIMARY KEY(guid))",
    "CREATE TABLE IF NOT EXISTS bookmark_groups(guid TEXT,parent_group TEXT,PRIMARY KEY(guid))",
    "CREATE TABLE IF NOT EXISTS identities(guid TEXT,name TEXT,is_active INTEGER,PRIMARY KEY(guid))",
    "CREATE TABLE IF NOT EXISTS identity_sections(guid TEXT,name TEXT,type TEXT,identity TEXT,PRIMARY KEY(guid))",
    "CREATE TABLE IF NOT EXISTS identity_records(guid TEXT,type TEXT,value TEXT,identity_section TEXT,"
    "PRIMARY KEY(guid,type))",
    "CREATE TABLE IF NOT EXISTS secure_memos(guid TEXT,name TEXT,content TEXT,parent_group TEXT,PRIMARY KEY(guid))",
    "CREATE TABLE IF NOT EXISTS secure_memo_groups(guid TEXT,parent_group TEXT,PRIMARY KEY(guid))",
    "CREATE TABLE IF NOT EXISTS addresses(guid TEXT,name TEXT,parent_group TEXT,is_default INTEGER,"
    "is_active INTEGER,PRIMARY KEY(guid))",
    "CREATE TABLE IF NOT EXISTS address_records(guid TEXT,type TEXT,value TEXT,owner TEXT,PRIMARY KEY(guid,type))",
    "CREATE TABLE IF NOT EXISTS address_groups(guid TEXT,parent_group TEXT,PRIMARY KEY(guid))",
    "CREATE TABLE IF NOT EXISTS bank_cards(guid TEXT,name TEXT,parent_group TEXT,is_default INTEGER,"
    "is_active INTEGER,PRIMARY KEY(guid))",
    "CREATE TABLE IF NOT EXISTS bank_card_records(guid TEXT,type TEXT,value TEXT,owner TEXT,PRIMARY KEY(guid,type))",
    "CREATE TABLE IF NOT EXISTS bank_cards_groups(guid TEXT,parent_group TEXT,PRIMARY KEY(guid))",
};

// The engine keeps a table's statement without "IF NOT EXISTS".
std::string AsStored(const std::string& statement) {
    const std::string clause = "IF NOT EXISTS ";
    std::string stored = statement;
    stored.erase(stored.find(clause), clause.size());
    return stored;
}

using vault_test::Column;

class VaultSchemaTest : public ::testing::Test {
protected:
    std::string Path() const { return m_folder.File("vault.db"); }
    vault_test::TempFolder m_folder;
};

TEST(VaultSchemaStatements, BuilderWritesTheTwentyFourStatements) {
    const auto statements = vlt::dao::VaultTableStatements();
    for (std::size_t i = 0; i < statements.size(); ++i) EXPECT_EQ(statements[i], kStatements[i]) << "table " << i + 1;
}

TEST(VaultSchemaStatements, BuilderRefusesIncompleteInput) {
    dao_details::CreateTableBuilder noTable(1);
    noTable.Field<std::string>("guid");
    std::ostringstream out;
    try {
        noTable.WriteTo(out);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Invalid builder state");
    }
    dao_details::CreateTableBuilder noColumns(1);
    noColumns.SetTable("t");
    EXPECT_THROW(noColumns.WriteTo(out), std::logic_error);
    try {
        noColumns.PrimaryKey(nullptr);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Invalid argument");
    }
    dao_details::CreateTableBuilder plain(0);
    plain.SetTable("t");
    plain.Field<int>("n");
    plain.WriteTo(out);
    EXPECT_EQ(out.str(), "CREATE TABLE t(n INTEGER)");
}

TEST_F(VaultSchemaTest, NewVaultGetsTheTablesAndSixRootGroupsOnce) {
    const boost::posix_time::ptime before = boost::posix_time::second_clock::universal_time();
    std::vector<std::string> firstDates;
    for (int opening = 0; opening < 2; ++opening) {
        SQLCrypto connection = vault_test::OpenVault(Path(), "pw");
        vlt::dao::Database database(connection);
        vlt::dao::CreateVaultSchema(database);
        if (opening == 0) firstDates = Column(database, "SELECT date_modified FROM entries ORDER BY rowid");
    }
    const boost::posix_time::ptime after = boost::posix_time::second_clock::universal_time();
    SQLCrypto connection = vault_test::OpenVault(Path(), "pw");
    // Each root group is stamped when it is created, and left alone afterwards.
    EXPECT_EQ(Column(connection, "SELECT date_modified FROM entries ORDER BY rowid"), firstDates);
    ASSERT_EQ(firstDates.size(), 6u);
    for (const std::string& date : firstDates) {
        EXPECT_LE(before, vlt::dao::StringToDateTime(date)) << date;
        EXPECT_LE(vlt::dao::StringToDateTime(date), after) << date;
    }
    std::vector<std::string> expected;
    for (const char* statement : kStatements) expected.push_back(AsStored(statement));
    EXPECT_EQ(Column(connection, "SELECT sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid"), expected);
    EXPECT_EQ(Column(connection, "SELECT name FROM sqlite_master WHERE type <> 'table' AND sql IS NOT NULL"),
              std::vector<std::string>{});

    EXPECT_EQ(Column(connection, "SELECT guid || ' ' || group_table || ' ' || name || ' ' || comment || category "
                                 "FROM groups ORDER BY rowid"),
              (std::vector<std::string>{"45b4daf6-a58d-4c68-acc0-e8e8eb8bc2e3 accounts Root 0",
                                        "2879627f-a072-48e6-ab8f-0c06a1427363 accounts Root 0",
                                        "2ca10e1b-9744-4234-8c65-430b88bf4f54 bookmarks Root 0",
                                        "07c3cae0-0f37-40ab-9180-6fe4a6dde41b secure_memos Root 0",
                                        "f7e74635-0854-44f2-a430-6aff1a469de6 addresses Root 0",
                                        "c402a4ad-26dd-4e92-872b-643e822cc508 bank_cards Root 0"}));
    const std::string nil = "00000000-0000-0000-0000-000000000000";
    EXPECT_EQ(Column(connection, "SELECT guid || ' ' || parent_group || ' ' || account_type FROM account_groups "
                                 "ORDER BY rowid"),
              (std::vector<std::string>{"45b4daf6-a58d-4c68-acc0-e8e8eb8bc2e3 " + nil + " 1",
                                        "2879627f-a072-48e6-ab8f-0c06a1427363 " + nil + " 0"}));
    for (const char* table : {"bookmark_groups", "secure_memo_groups", "address_groups", "bank_cards_groups"}) {
        EXPECT_EQ(Column(connection, std::string("SELECT parent_group FROM ") + table),
                  std::vector<std::string>{nil})
            << table;
    }
    EXPECT_EQ(Column(connection, "SELECT DISTINCT entry_table || '|' || date_deleted || '|' || is_deleted || '|' || "
                                 "is_synchronized FROM entries"),
              std::vector<std::string>{"groups||0|0"});
    EXPECT_EQ(Column(connection, "SELECT count(*) FROM entries"), std::vector<std::string>{"6"});
    EXPECT_EQ(Column(connection, "SELECT count(*) FROM identities"), std::vector<std::string>{"0"});
}

TEST_F(VaultSchemaTest, ExistingTablesAreNeverAltered) {
    SQLCrypto connection = vault_test::OpenVault(Path(), "pw");
    vlt::dao::Database database(connection);
    database.Execute("CREATE TABLE logins(guid TEXT)");
    vlt::dao::CreateVaultSchema(database);
    EXPECT_EQ(Column(database, "SELECT sql FROM sqlite_master WHERE name = 'logins'"),
              std::vector<std::string>{"CREATE TABLE logins(guid TEXT)"});
    try {
        database.Execute("INSERT INTO logins(guid, username) VALUES ('a', 'b')");
        FAIL();
    } catch (const vlt::crypto::sqlite::SQLite3Exception& e) {
        EXPECT_EQ(e.GetCode(), SQLITE_ERROR);
    }
}

TEST_F(VaultSchemaTest, CreationIsRefusedWhileAnotherConnectionHoldsTheExclusiveLock) {
    SQLCrypto owner = vault_test::OpenVault(Path(), "pw");
    vlt::dao::Database database(SQLCrypto(owner, SQLCrypto::kSameFile));
    ASSERT_TRUE(owner.TryLockExclusive());
    EXPECT_THROW(vlt::dao::CreateVaultSchema(database), vlt::dao::DaoExclusiveLockException);
    owner.UnlockExclusive();
    EXPECT_NO_THROW(vlt::dao::CreateVaultSchema(database));
}

}  // namespace
