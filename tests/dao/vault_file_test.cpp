// The encrypted vault file: page format, password and token opens, change of password,
// keys that never pass through SQL, the exclusive lock and failed commits.

#include <sqlite3.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "crypto/impl/crypto_key.h"
#include "crypto/impl/sqlite3_exception.h"
#include "dao/dao_exceptions.h"
#include "dao/database.h"
#include "dao/sqlcrypto_api.h"
#include "dao/vault_page_codec.h"
#include "dao/vault_schema.h"
#include "vault_test_support.h"

namespace {

using sqlite3_wrapper::SQLCrypto;
using vault_test::CountRows;
using vault_test::OpenVault;
using vault_test::ReadAll;
using vlt::crypto::Buffer;
using vlt::crypto::sqlite::SQLite3Exception;

constexpr char kPlainHeader[] = "SQLite format 3";  // 16 bytes with the terminator

int CodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const SQLite3Exception& e) {
        return e.GetCode();
    }
    return 0;
}

class VaultFileTest : public ::testing::Test {
protected:
    std::string VaultPath() const { return m_folder.File("vault.db"); }
    std::string SidePath() const { return VaultPath() + "-crypto"; }

    // A vault with the schema and rows 1..count in a table of its own.
    void MakeVault(const std::string& password, int count) {
        SQLCrypto connection = OpenVault(VaultPath(), password);
        vlt::dao::Database database(connection);
        vlt::dao::CreateVaultSchema(database);
        database.Execute("CREATE TABLE IF NOT EXISTS notes(id INTEGER PRIMARY KEY, body TEXT)");
        database.Execute("BEGIN");
        for (int i = 1; i <= count; ++i) {
            database.Execute("INSERT INTO notes(id, body) VALUES (" + std::to_string(i) + ", 'note " +
                             std::to_string(i) + " " + std::string(100, 'x') + "')");
        }
        database.Execute("COMMIT");
    }

    vault_test::TempFolder m_folder;
};

TEST_F(VaultFileTest, NewVaultIsCiphertextInWholePagesWithA56ByteSideFile) {
    MakeVault("correct horse", 50);
    const std::string vault = ReadAll(VaultPath());
    ASSERT_GE(vault.size(), 1024u * 4);
    EXPECT_EQ(vault.size() % 1024, 0u);
    EXPECT_NE(0, std::memcmp(vault.data(), kPlainHeader, sizeof(kPlainHeader)));
    EXPECT_EQ(ReadAll(SidePath()).size(), 56u);
    EXPECT_EQ(m_folder.Names(), (std::set<std::string>{"vault.db", "vault.db-crypto"}));

    SQLCrypto again = OpenVault(VaultPath(), "correct horse");
    EXPECT_EQ(CountRows(again, "SELECT id FROM notes"), 50);
}

TEST_F(VaultFileTest, WrongPasswordFailsWith1003AndChangesNoByte) {
    MakeVault("right", 10);
    const std::string vaultBefore = ReadAll(VaultPath());
    const std::string sideBefore = ReadAll(SidePath());

    EXPECT_EQ(CodeOf([&] { OpenVault(VaultPath(), "wrong"); }), 1003);
    EXPECT_EQ(CodeOf([&] { OpenVault(VaultPath(), ""); }), 1003);
    try {
        OpenVault(VaultPath(), "Right");
        FAIL() << "a wrong password opened the vault";
    } catch (const SQLite3Exception& e) {
        EXPECT_STREQ(e.what(), "Incorrect database password");
    }
    EXPECT_EQ(ReadAll(VaultPath()), vaultBefore);
    EXPECT_EQ(ReadAll(SidePath()), sideBefore);
    EXPECT_EQ(m_folder.Names(), (std::set<std::string>{"vault.db", "vault.db-crypto"}));
}

TEST_F(VaultFileTest, VaultWithoutItsSideFileIsNotGivenNewKeys) {
    MakeVault("pw", 3);
    const std::string vaultBefore = ReadAll(VaultPath());
    ASSERT_EQ(::unlink(SidePath().c_str()), 0);
    EXPECT_EQ(CodeOf([&] { OpenVault(VaultPath(), "pw"); }), SQLITE_CANTOPEN);
    EXPECT_EQ(CodeOf([&] { OpenVault(VaultPath(), "any"); }), SQLITE_CANTOPEN);
    EXPECT_FALSE(vault_test::Exists(SidePath()));
    EXPECT_EQ(ReadAll(VaultPath()), vaultBefore);
}

TEST_F(VaultFileTest, AccessTokenOpensAndAnyAlteredTokenFailsWith1004) {
    MakeVault("pw", 5);
    Buffer token;
    {
        SQLCrypto connection = OpenVault(VaultPath(), "pw");
        token = connection.GetAccessToken();
    }
    ASSERT_EQ(token.size(), 84u);
    {
        SQLCrypto byToken = vault_test::OpenVaultWithToken(VaultPath(), token);
        EXPECT_EQ(CountRows(byToken, "SELECT id FROM notes"), 5);
    }

    struct Case {
        const char* what;
        std::function<void(Buffer&)> alter;
    };
    const Case cases[] = {
        {"83 bytes", [](Buffer& t) { t.pop_back(); }},
        {"85 bytes", [](Buffer& t) { t.push_back(0); }},
        {"verifier bit", [](Buffer& t) { t[0] ^= 1; }},
        {"salt bit", [](Buffer& t) { t[40] ^= 0x80; }},
        {"rounds bit", [](Buffer& t) { t[51] ^= 1; }},
        {"key bit", [](Buffer& t) { t[60] ^= 4; }},
    };
    const std::string vaultBefore = ReadAll(VaultPath());
    for (const Case& c : cases) {
        Buffer altered = token;
        c.alter(altered);
        const int code = CodeOf([&] { vault_test::OpenVaultWithToken(VaultPath(), altered); });
        // A changed key matches the side file but does not decrypt the pages.
        if (std::string(c.what) == "key bit") {
            EXPECT_NE(code, 0) << c.what;
        } else {
            EXPECT_EQ(code, 1004) << c.what;
        }
    }
    EXPECT_EQ(ReadAll(VaultPath()), vaultBefore);
}

TEST_F(VaultFileTest, ChangePasswordRekeysEveryPageAndKeepsOtherConnectionsWorking) {
    MakeVault("old", 200);
    // Bytes past the side file's 56 are kept when it is rewritten.
    vault_test::WriteAll(SidePath(), ReadAll(SidePath()) + "tail");
    Buffer oldToken;
    const std::string cipherBefore = ReadAll(VaultPath());
    {
        SQLCrypto first = OpenVault(VaultPath(), "old");
        oldToken = first.GetAccessToken();
        SQLCrypto second(first, SQLCrypto::kSameFile);
        SQLCrypto memory(first, SQLCrypto::kInMemory);
        first.ChangePassword(vault_test::Secret("new"));
        EXPECT_EQ(first.GetKey()->GetData(), second.GetKey()->GetData());
        EXPECT_EQ(first.GetKey()->GetData(), memory.GetKey()->GetData());
        second.Execute("INSERT INTO notes(id, body) VALUES (1000, 'after')");
        EXPECT_EQ(CountRows(first, "SELECT id FROM notes"), 201);
        EXPECT_FALSE(vault_test::Exists(SidePath() + "-new"));
    }
    // Every page changed: no 1024-byte page of the file is the same as before.
    const std::string cipherAfter = ReadAll(VaultPath());
    for (std::size_t page = 0; page + 1024 <= std::min(cipherBefore.size(), cipherAfter.size()); page += 1024) {
        EXPECT_NE(cipherBefore.compare(page, 1024, cipherAfter, page, 1024), 0) << "page " << page / 1024 + 1;
    }
    EXPECT_EQ(m_folder.Names(), (std::set<std::string>{"vault.db", "vault.db-crypto"}));
    const std::string side = ReadAll(SidePath());
    ASSERT_EQ(side.size(), 60u);
    EXPECT_EQ(side.substr(56), "tail");
    EXPECT_EQ(CodeOf([&] { OpenVault(VaultPath(), "old"); }), 1003);
    EXPECT_EQ(CodeOf([&] { vault_test::OpenVaultWithToken(VaultPath(), oldToken); }), 1004);
    SQLCrypto reopened = OpenVault(VaultPath(), "new");
    EXPECT_EQ(CountRows(reopened, "SELECT id FROM notes"), 201);
    sqlite3_wrapper::Statement check = reopened.Prepare("PRAGMA integrity_check");
    ASSERT_EQ(check.Step(), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check.GetHandle(), 0)), "ok");
}

TEST_F(VaultFileTest, ReKeyThatCannotCommitKeepsTheOldPasswordEverywhere) {
    MakeVault("old", 50);
    const std::string sideBefore = ReadAll(SidePath());
    {
        SQLCrypto changer = OpenVault(VaultPath(), "old");
        SQLCrypto second(changer, SQLCrypto::kSameFile);
        SQLCrypto otherOpening = OpenVault(VaultPath(), "old");
        const Buffer keyBefore = changer.GetKey()->GetData();
        sqlite3_busy_timeout(changer.GetHandle(), 0);
        {
            // A reader of another opening in the middle of a statement keeps the file busy.
            sqlite3_wrapper::Statement reading = otherOpening.Prepare("SELECT id FROM notes");
            ASSERT_EQ(reading.Step(), SQLITE_ROW);
            EXPECT_EQ(CodeOf([&] { changer.ChangePassword(vault_test::Secret("new")); }), SQLITE_BUSY);
        }
        EXPECT_EQ(changer.GetKey()->GetData(), keyBefore);
        EXPECT_EQ(second.GetKey()->GetData(), keyBefore);
        EXPECT_EQ(CountRows(second, "SELECT id FROM notes"), 50);
        second.Execute("INSERT INTO notes(id, body) VALUES (1000, 'after')");
        EXPECT_EQ(CountRows(changer, "SELECT id FROM notes"), 51);
    }
    EXPECT_EQ(ReadAll(SidePath()), sideBefore);
    EXPECT_EQ(m_folder.Names(), (std::set<std::string>{"vault.db", "vault.db-crypto"}));
    EXPECT_EQ(CodeOf([&] { OpenVault(VaultPath(), "new"); }), 1003);
    SQLCrypto reopened = OpenVault(VaultPath(), "old");
    EXPECT_EQ(CountRows(reopened, "SELECT id FROM notes"), 51);
}

TEST_F(VaultFileTest, ChangePasswordRefusesASideFileThatDoesNotBelongToThePages) {
    MakeVault("pw", 20);
    SQLCrypto connection = OpenVault(VaultPath(), "pw");
    const std::string side = ReadAll(SidePath());
    ASSERT_EQ(::unlink(SidePath().c_str()), 0);
    EXPECT_EQ(CodeOf([&] { connection.ChangePassword(vault_test::Secret("new")); }), SQLITE_CANTOPEN);
    EXPECT_EQ(CodeOf([&] { connection.GetAccessToken(); }), SQLITE_CANTOPEN);
    EXPECT_FALSE(vault_test::Exists(SidePath()));

    std::string otherSalt = side;
    otherSalt[40] ^= 1;
    vault_test::WriteAll(SidePath(), otherSalt);
    EXPECT_EQ(CodeOf([&] { connection.ChangePassword(vault_test::Secret("new")); }), SQLITE_CORRUPT);
    vault_test::WriteAll(SidePath(), side);
    EXPECT_EQ(CountRows(connection, "SELECT id FROM notes"), 20);
    connection.ChangePassword(vault_test::Secret("new"));
    EXPECT_EQ(CountRows(connection, "SELECT id FROM notes"), 20);
}

TEST_F(VaultFileTest, KeysNeverPassThroughSqlAndNothingCanBeAttached) {
    MakeVault("pw", 3);
    {
        SQLCrypto connection = OpenVault(VaultPath(), "pw");
        for (const char* pragma : {"PRAGMA key = 'other'", "PRAGMA hexkey = '00112233'", "PRAGMA rekey = 'other'",
                                   "PRAGMA hexrekey = '00112233'"}) {
            connection.Execute(pragma);
        }
        connection.Execute("INSERT INTO notes(id, body) VALUES (10, 'still the same key')");
        const std::string outside = m_folder.File("outside.db");
        EXPECT_NE(CodeOf([&] { connection.Execute("ATTACH '" + outside + "' AS other"); }), 0);
        EXPECT_NE(CodeOf([&] { connection.Execute("VACUUM INTO '" + outside + "'"); }), 0);
        EXPECT_FALSE(vault_test::Exists(outside));
    }
    SQLCrypto reopened = OpenVault(VaultPath(), "pw");
    EXPECT_EQ(CountRows(reopened, "SELECT id FROM notes"), 4);
    EXPECT_EQ(CodeOf([&] { OpenVault(VaultPath(), "other"); }), 1003);
}

TEST_F(VaultFileTest, AnotherKeyCannotReadThePages) {
    MakeVault("pw", 3);
    SQLCrypto connection = OpenVault(VaultPath(), "pw");
    SQLCrypto second(connection, SQLCrypto::kSameFile);
    Buffer random = vlt::crypto::GetCryptoProvider()->Random(32);
    ASSERT_EQ(vlt::crypto::sqlite::SetKeyChecked(second.GetHandle(), vlt::crypto::CreateKeyFromData(random)), 0);
    // The other connection changes the file so that the second must read it again.
    connection.Execute("INSERT INTO notes(id, body) VALUES (11, 'x')");
    EXPECT_NE(CodeOf([&] { CountRows(second, "SELECT id FROM notes"); }), 0);
    EXPECT_EQ(CountRows(connection, "SELECT id FROM notes"), 4);
}

TEST_F(VaultFileTest, ExclusiveLockRefusesWritingStatementsOfOtherConnections) {
    MakeVault("pw", 1);
    auto owner = std::make_unique<SQLCrypto>(OpenVault(VaultPath(), "pw"));
    SQLCrypto other(*owner, SQLCrypto::kSameFile);
    ASSERT_TRUE(owner->TryLockExclusive());
    EXPECT_FALSE(other.TryLockExclusive());

    struct Case {
        const char* sql;
        bool refused;
    };
    const Case cases[] = {
        {"SELECT id FROM notes", false},
        {"BEGIN IMMEDIATE TRANSACTION", false},
        {"UPDATE notes SET body = 'y'", true},
        {"INSERT INTO notes(id, body) VALUES (5, 'z')", true},
        {"DELETE FROM notes", true},
        {"CREATE TABLE t(a)", true},
        {"REPLACE INTO notes(id, body) VALUES (1, 'r')", true},
        {"DROP TABLE notes", true},
        {"insert into notes(id, body) values (6, 'lower case')", false},
        {"UPD", false},
    };
    for (const Case& c : cases) {
        bool refused = false;
        try {
            other.Prepare(c.sql);
        } catch (const vlt::dao::DaoExclusiveLockException& e) {
            refused = true;
            EXPECT_STREQ(e.what(), "The operation is not permitted. The database has exclusive lock.");
        } catch (const SQLite3Exception&) {
            // "UPD" is no statement: the engine refuses it, the lock does not.
        }
        EXPECT_EQ(refused, c.refused) << c.sql;
    }
    EXPECT_NO_THROW(owner->Prepare("UPDATE notes SET body = 'owner'"));
    EXPECT_THROW(SQLCrypto(*owner, SQLCrypto::kSameFile), vlt::dao::DaoExclusiveLockException);
    EXPECT_NO_THROW(SQLCrypto(*owner, SQLCrypto::kInMemory));
    try {
        SQLCrypto unsupported(*owner, 2);
        FAIL() << "mode 2 was accepted";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Unsupported database mode");
    }

    owner.reset();  // the owner's end releases the lock
    EXPECT_NO_THROW(other.Prepare("UPDATE notes SET body = 'free'"));
}

TEST_F(VaultFileTest, FailedCommitIsRolledBackInsteadOfLeftOpen) {
    MakeVault("pw", 1);
    SQLCrypto writer = OpenVault(VaultPath(), "pw");
    SQLCrypto reader(writer, SQLCrypto::kSameFile);
    sqlite3_busy_timeout(writer.GetHandle(), 0);

    writer.Execute("BEGIN");
    writer.Execute("INSERT INTO notes(id, body) VALUES (2, 'uncommitted')");
    {
        // A reader in the middle of a statement keeps its shared lock: the commit is busy.
        sqlite3_wrapper::Statement reading = reader.Prepare("SELECT id FROM notes");
        ASSERT_EQ(reading.Step(), SQLITE_ROW);
        EXPECT_EQ(CodeOf([&] { writer.Execute("COMMIT"); }), SQLITE_BUSY);
        EXPECT_NE(sqlite3_get_autocommit(writer.GetHandle()), 0) << "the transaction was left open";
    }
    EXPECT_EQ(CountRows(reader, "SELECT id FROM notes"), 1);
    writer.Execute("INSERT INTO notes(id, body) VALUES (3, 'next')");
    EXPECT_EQ(CountRows(reader, "SELECT id FROM notes"), 2);
}

TEST_F(VaultFileTest, StepReportsRowsDoneAndConstraintFailures) {
    MakeVault("pw", 2);
    SQLCrypto connection = OpenVault(VaultPath(), "pw");
    sqlite3_wrapper::Statement statement = connection.Prepare("SELECT id FROM notes ORDER BY id");
    EXPECT_EQ(statement.Step(), SQLITE_ROW);
    EXPECT_EQ(statement.GetLastResult(), SQLITE_ROW);
    EXPECT_EQ(statement.Step(), SQLITE_ROW);
    EXPECT_EQ(statement.Step(), SQLITE_DONE);
    EXPECT_EQ(statement.GetLastResult(), SQLITE_DONE);
    try {
        connection.Execute("INSERT INTO notes(id, body) VALUES (1, 'duplicate')");
        FAIL() << "a duplicate key was stored";
    } catch (const SQLite3Exception& e) {
        EXPECT_EQ(e.GetCode(), SQLITE_CONSTRAINT);
        EXPECT_STREQ(e.what(), sqlite3_errstr(SQLITE_CONSTRAINT));
    }
}

TEST_F(VaultFileTest, ConnectionListReportsAGoneConnection) {
    MakeVault("pw", 1);
    vlt::dao::ConnectionList list;
    EXPECT_THROW(vlt::dao::Database::LockConnection(list), std::out_of_range);
    {
        SQLCrypto connection = OpenVault(VaultPath(), "pw");
        auto database = boost::make_shared<vlt::dao::Database>(connection);
        list.push_back(database);
        EXPECT_EQ(vlt::dao::Database::LockConnection(list), database);
    }
    try {
        vlt::dao::Database::LockConnection(list);
        FAIL() << "a gone connection was handed out";
    } catch (const vlt::dao::DaoAccessViolationException& e) {
        EXPECT_STREQ(e.what(), "Access violation");
    }
}

// ---- the page transform itself ---------------------------------------------------------

class PageCodecTest : public ::testing::Test {
protected:
    PageCodecTest()
        : m_salt(vlt::crypto::GetCryptoProvider()->Random(16)),
          m_codec(m_salt, vlt::crypto::GetCryptoProvider(), vlt::crypto::GetPasswordBasedCryptoProvider(),
                  vlt::crypto::GetHMACProvider()) {
        m_codec.SetKey(vlt::crypto::sqlite::VaultPageCodec::kBothKeys,
                       vlt::crypto::CreateKeyFromData(vlt::crypto::GetCryptoProvider()->Random(32)));
        for (int i = 0; i < 1024; ++i) m_page[i] = static_cast<unsigned char>(i * 7 + 3);
    }

    Buffer m_salt;
    vlt::crypto::sqlite::VaultPageCodec m_codec;
    unsigned char m_page[1024];
};

TEST_F(PageCodecTest, CiphertextDependsOnThePageNumberOnly) {
    const Buffer first(m_codec.EncryptPage(1, m_page, 1));
    const Buffer again(m_codec.EncryptPage(1, m_page, 1));
    const Buffer second(m_codec.EncryptPage(1, m_page, 2));
    EXPECT_EQ(first.size(), 1024u);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, second);
}

TEST_F(PageCodecTest, IvIsTheSaltWithItsFirstWordXoredWithTheOffset) {
    struct Case {
        std::uint32_t page;
        std::uint32_t offset;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 1024}, Case{3, 2048}, Case{4194305, 0}, Case{4194306, 1024}}) {
        Buffer expected = m_salt;
        std::uint32_t word = expected[0] | (expected[1] << 8) | (expected[2] << 16) | (std::uint32_t{expected[3]} << 24);
        word ^= c.offset;
        for (int i = 0; i < 4; ++i) expected[i] = static_cast<unsigned char>(word >> (8 * i));
        EXPECT_EQ(m_codec.PageIv(c.page), expected) << "page " << c.page;
    }
}

TEST_F(PageCodecTest, DecryptedPageHasZeroReservedBytesAndOtherKeysFail) {
    const Buffer cipher(m_codec.EncryptPage(1, m_page, 5));
    const Buffer plain(m_codec.DecryptPage(0, cipher.data(), 5));
    ASSERT_EQ(plain.size(), 1024u);
    EXPECT_EQ(0, std::memcmp(plain.data(), m_page, 1008));
    EXPECT_EQ(Buffer(plain.begin() + 1008, plain.end()), Buffer(16, 0));

    // Under another page's IV the page does not come back (CBC garbles its first block).
    const Buffer moved(m_codec.DecryptPage(0, cipher.data(), 6));
    EXPECT_NE(0, std::memcmp(moved.data(), m_page, 16));
    m_codec.SetKey(0, vlt::crypto::CreateKeyFromData(vlt::crypto::GetCryptoProvider()->Random(32)));
    EXPECT_THROW(m_codec.DecryptPage(0, cipher.data(), 5), SQLite3Exception);
    EXPECT_EQ(CodeOf([&] { m_codec.EncryptPage(7, m_page, 1); }), 1001);
}

}  // namespace

// A transaction larger than the page cache spills pages into the file; each spill syncs
// the journal and starts a new journal header. Rolling such a transaction back, by
// ROLLBACK or at the next open after the process lost it, must restore every page.
TEST_F(VaultFileTest, TransactionLargerThanTheCacheRollsBackWhole) {
    struct Case {
        const char* name;
        bool lostByProcess;
    };
    const Case cases[] = {{"ROLLBACK", false}, {"hot journal at the next open", true}};
    MakeVault("pw", 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy = m_folder.File("copy.db");
        {
            SQLCrypto connection = OpenVault(VaultPath(), "pw");
            connection.Execute("PRAGMA cache_size = 4");
            connection.Execute("BEGIN");
            for (int round = 0; round < 3; ++round) {
                connection.Execute("UPDATE notes SET body = body || ' changed'");
            }
            if (c.lostByProcess) {
                // The files as a crash would leave them: the copy's journal is hot.
                for (const char* suffix : {"", "-journal", "-crypto"}) {
                    vault_test::WriteAll(copy + suffix, ReadAll(VaultPath() + suffix));
                }
            }
            connection.Execute("ROLLBACK");
        }
        SQLCrypto connection = OpenVault(c.lostByProcess ? copy : VaultPath(), "pw");
        EXPECT_EQ(CountRows(connection, "SELECT id FROM notes WHERE body NOT LIKE '%changed%'"), 600);
        sqlite3_wrapper::Statement check = connection.Prepare("PRAGMA integrity_check");
        ASSERT_EQ(check.Step(), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check.GetHandle(), 0)), "ok");
        EXPECT_FALSE(vault_test::Exists(copy + "-journal"));
    }
}
