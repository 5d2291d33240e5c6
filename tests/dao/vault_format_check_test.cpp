// A vault written by this library, checked by the independent format checker
// (tools/vault_format_check.py: its own PBKDF2, AES and page IVs, then the stock sqlite3
// tool), and its decrypted copy compared with the vault's layout.

#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dao/database.h"
#include "dao/vault_schema.h"
#include "vault_test_support.h"

namespace {

std::vector<std::string> Column(sqlite3* db, const char* sql) {
    std::vector<std::string> values;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return {"<prepare failed>"};
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        values.push_back(text ? reinterpret_cast<const char*>(text) : "<null>");
    }
    sqlite3_finalize(statement);
    return values;
}

TEST(VaultFormatCheck, IndependentCheckerDecryptsTheVaultAndFindsItsLayout) {
#if !defined(VAULT_FORMAT_CHECK_SCRIPT) || !defined(VAULT_FORMAT_CHECK_PYTHON)
    GTEST_SKIP() << "python3 or the sqlite3 tool is not installed";
#else
    vault_test::TempFolder folder;
    const std::string path = folder.File("vault.db");
    {
        sqlite3_wrapper::SQLCrypto connection = vault_test::OpenVault(path, "first password");
        vlt::dao::Database database(connection);
        vlt::dao::CreateVaultSchema(database);
        database.Execute("BEGIN");
        for (int i = 0; i < 400; ++i) {
            database.Execute("INSERT INTO entry_keyvalues(guid, entry_table, key, value) VALUES ('g" +
                             std::to_string(i) + "', 'accounts', 'k', '" + std::string(200, 'v') + "')");
        }
        database.Execute("COMMIT");
        database.Execute("DELETE FROM entry_keyvalues WHERE rowid % 3 = 0");
        // Pages written by a change of password must be in the same format.
        database.ChangePassword(vault_test::Secret("second password \xc3\xa9"));
    }
    const std::string passwordFile = folder.File("password");
    vault_test::WriteAll(passwordFile, "second password \xc3\xa9");
    const std::string plain = folder.File("plain.db");
    const std::string command = std::string(VAULT_FORMAT_CHECK_PYTHON) + " " + VAULT_FORMAT_CHECK_SCRIPT + " '" +
                                path + "' --password-file '" + passwordFile + "' --output '" + plain + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << command;

    // The checker's plaintext copy holds the 24 tables and the six root groups.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(plain.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::vector<std::string> expected;
    for (std::string statement : vlt::dao::VaultTableStatements()) {
        statement.erase(statement.find("IF NOT EXISTS "), 14);
        expected.push_back(statement);
    }
    EXPECT_EQ(Column(db, "SELECT sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid"), expected);
    EXPECT_EQ(Column(db, "SELECT count(*) FROM groups WHERE name = 'Root'"), std::vector<std::string>{"6"});
    EXPECT_EQ(Column(db, "SELECT count(*) FROM entry_keyvalues"), std::vector<std::string>{"267"});
    EXPECT_EQ(Column(db, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    sqlite3_close(db);
#endif
}

}  // namespace
