// No secret reaches the disk in the clear: neither the master password nor a record's text
// appears in the vault file, its side file, its rollback journal or any temporary file.

#include <stdlib.h>
#include <sqlite3.h>

#include <string>

#include <gtest/gtest.h>

#include "crypto/impl/crypto_providers.h"
#include "dao/database.h"
#include "dao/sqlcrypto_api.h"
#include "dao/vault_page_codec.h"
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

std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
    return (std::uint32_t(std::uint8_t(bytes[at])) << 24) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

// The journal's page images decrypt under the vault key (with their journal offset as the
// IV's offset word), and the checksum stored beside each is not the engine's checksum of
// the plaintext, which would give away a sum of plaintext bytes.
void ExpectJournalRecordsEncrypted(SQLCrypto& connection, const std::string& journal) {
    ASSERT_GE(journal.size(), 28u);
    const std::uint32_t nonce = BigEndian(journal, 12);
    const std::uint32_t sector = BigEndian(journal, 20);
    ASSERT_EQ(BigEndian(journal, 24), 1024u);
    vlt::crypto::Buffer salt;
    ASSERT_EQ(vlt::crypto::sqlite::GetSalt(connection.GetHandle(), salt), 0);
    vlt::crypto::sqlite::VaultPageCodec codec(salt, vlt::crypto::GetCryptoProvider(), nullptr, nullptr);
    codec.SetKey(vlt::crypto::sqlite::VaultPageCodec::kBothKeys, connection.GetKey());
    int records = 0;
    for (std::size_t record = sector; record + 4 + 1024 + 4 <= journal.size(); record += 1024 + 8, ++records) {
        const auto* image = reinterpret_cast<const unsigned char*>(journal.data() + record + 4);
        const vlt::crypto::Buffer plain(
            codec.DecryptAt(0, image, static_cast<std::uint32_t>(record + 4)));
        std::uint32_t plainChecksum = nonce;
        for (int i = 1024 - 200; i > 0; i -= 200) plainChecksum += plain[static_cast<std::size_t>(i)];
        EXPECT_NE(BigEndian(journal, record + 4 + 1024), plainChecksum) << "record " << records;
    }
    EXPECT_GT(records, 1);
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
    ExpectJournalRecordsEncrypted(connection, vault_test::ReadAll(path + "-journal"));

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
