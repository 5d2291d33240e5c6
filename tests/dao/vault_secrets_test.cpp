// No secret reaches the disk in the clear: neither the master password nor a record's text
// appears in the vault file, its side file, its rollback journal or any temporary file.

#include <stdlib.h>
#include <sqlite3.h>

#include <string>

#include <gtest/gtest.h>

#include "dao/database.h"
#include "dao/vault_schema.h"
#include "vault_test_support.h"

namespace {

using sqlite3_wrapper::SQLCrypto;

const std::string kPassword = "Marker-Passw0rd-7731";
const std::string kText = "MARKER-SECRET-TEXT-4411";

// Every file of folder, checked for both markers.
void ExpectNoMarkerIn(const vault_test::TempFolder& folder, const char* when) {
    for (const std::string& name : folder.Names()) {
        const std::string content = vault_test::ReadAll(folder.File(name));
        EXPECT_EQ(content.find(kPassword), std::string::npos) << name << " " << when;
        EXPECT_EQ(content.find(kText), std::string::npos) << name << " " << when;
        EXPECT_EQ(content.find("SQLite format 3"), std::string::npos) << name << " " << when;
    }
}

TEST(VaultSecretsTest, NoPasswordOrRecordTextInVaultJournalOrTemporaryFiles) {
    vault_test::TempFolder folder;
    vault_test::TempFolder temporary;
    // The engine takes its temporary folder from the environment when it starts.
    ::setenv("SQLITE_TMPDIR", temporary.Path().c_str(), 1);
    const std::string path = folder.File("vault.db");

    SQLCrypto connection = vault_test::OpenVault(path, kPassword);
    vlt::dao::Database database(connection);
    vlt::dao::CreateVaultSchema(database);
    database.Execute("CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT)");
    database.Execute("BEGIN");
    for (int i = 0; i < 3000; ++i) {
        database.Execute("INSERT INTO notes(body) VALUES ('" + kText + " " + std::to_string(i) + " " +
                         std::string(1000, 'q') + "')");
    }
    database.Execute("COMMIT");
    ExpectNoMarkerIn(folder, "after commit");

    // An open write transaction: the journal holds the old pages, which carry the text.
    database.Execute("BEGIN");
    database.Execute("UPDATE notes SET body = 'replaced' WHERE id <= 100");
    ASSERT_TRUE(vault_test::Exists(path + "-journal"));
    EXPECT_GT(vault_test::ReadAll(path + "-journal").size(), 4096u + 1024u);
    ExpectNoMarkerIn(folder, "with the journal");

    // Work that the engine could spill to temporary files: a sort larger than its cache,
    // a temporary table, a statement journal.
    EXPECT_EQ(vault_test::CountRows(database, "SELECT body FROM notes ORDER BY substr(body, 30) DESC"), 3000);
    database.Execute("CREATE TEMP TABLE scratch AS SELECT body FROM notes");
    database.Execute("UPDATE notes SET body = body || '!' WHERE id > 2990");
    database.Execute("ROLLBACK");
    ExpectNoMarkerIn(folder, "after rollback");
    EXPECT_TRUE(temporary.Names().empty());
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"vault.db", "vault.db-crypto"}));
}

}  // namespace
