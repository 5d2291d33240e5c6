// Crash safety of the vault file: a process killed with SIGKILL at random points of its
// commits or of a change of password leaves a vault that opens with exactly one password
// and holds every committed row.

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/impl/sqlite3_exception.h"
#include "dao/database.h"
#include "dao/vault_schema.h"
#include "vault_test_support.h"

namespace {

using sqlite3_wrapper::SQLCrypto;
using vault_test::OpenVault;

const char* const kVaultFiles[] = {"vault.db", "vault.db-crypto", "vault.db-crypto-new", "vault.db-journal"};

std::string IntegrityOf(SQLCrypto& connection) {
    sqlite3_wrapper::Statement check = connection.Prepare("PRAGMA integrity_check");
    if (check.Step() != SQLITE_ROW) return "no answer";
    return reinterpret_cast<const char*>(sqlite3_column_text(check.GetHandle(), 0));
}

std::vector<int> RowIds(SQLCrypto& connection) {
    std::vector<int> ids;
    sqlite3_wrapper::Statement rows = connection.Prepare("SELECT id FROM rows ORDER BY id");
    while (rows.Step() == SQLITE_ROW) ids.push_back(sqlite3_column_int(rows.GetHandle(), 0));
    return ids;
}

void MakeVault(const std::string& path, const std::string& password, int rows) {
    SQLCrypto connection = OpenVault(path, password);
    vlt::dao::Database database(connection);
    vlt::dao::CreateVaultSchema(database);
    database.Execute("CREATE TABLE rows(id INTEGER PRIMARY KEY, body TEXT)");
    database.Execute("BEGIN");
    for (int i = 1; i <= rows; ++i) {
        database.Execute("INSERT INTO rows(id, body) VALUES (" + std::to_string(i) + ", '" +
                         std::string(150 + i % 200, 'a' + i % 26) + "')");
    }
    database.Execute("COMMIT");
}

// Reads whole 4-byte reports from fd until it reaches the end; returns the last one.
int DrainReports(int fd, int last) {
    int value = 0;
    while (::read(fd, &value, sizeof(value)) == static_cast<ssize_t>(sizeof(value))) last = value;
    return last;
}

TEST(VaultCrashTest, ProcessKilledDuringCommitsKeepsEveryCommittedRow) {
    vault_test::TempFolder folder;
    const std::string path = folder.File("vault.db");
    MakeVault(path, "pw", 0);
    std::mt19937 random(20261217);
    int committed = 0;
    int interrupted = 0;  // rounds that left a journal behind

    for (int round = 0; round < 12; ++round) {
        int reports[2];
        ASSERT_EQ(::pipe(reports), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(reports[0]);
            try {
                SQLCrypto connection = OpenVault(path, "pw");
                for (int id = committed + 1;; ++id) {
                    connection.Execute("BEGIN");
                    connection.Execute("INSERT INTO rows(id, body) VALUES (" + std::to_string(id) + ", '" +
                                       std::string(100 + (id * 37) % 1500, 'b') + "')");
                    connection.Execute("UPDATE rows SET body = body || 'c' WHERE id = " + std::to_string(id / 2));
                    connection.Execute("COMMIT");
                    if (::write(reports[1], &id, sizeof(id)) != static_cast<ssize_t>(sizeof(id))) ::_exit(3);
                }
            } catch (...) {
                ::_exit(2);
            }
        }
        ::close(reports[1]);
        // Let a few commits pass, then kill at a random moment of the next ones.
        const int wanted = 1 + static_cast<int>(random() % 8);
        int last = committed;
        for (int seen = 0; seen < wanted;) {
            int value = 0;
            if (::read(reports[0], &value, sizeof(value)) != static_cast<ssize_t>(sizeof(value))) break;
            last = value;
            ++seen;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own, status " << status;
        last = DrainReports(reports[0], last);
        ::close(reports[0]);
        if (vault_test::Exists(path + "-journal")) ++interrupted;

        SQLCrypto connection = OpenVault(path, "pw");
        EXPECT_EQ(IntegrityOf(connection), "ok");
        const std::vector<int> ids = RowIds(connection);
        ASSERT_GE(static_cast<int>(ids.size()), last) << "round " << round;
        for (int id = 1; id <= last; ++id) ASSERT_EQ(ids[id - 1], id) << "round " << round;
        // At most the commit that was under way when the process died is there besides.
        ASSERT_LE(static_cast<int>(ids.size()), last + 1);
        committed = static_cast<int>(ids.size());
    }
    EXPECT_GT(committed, 12);
    RecordProperty("rounds_with_journal", interrupted);
    std::printf("rounds that left a journal: %d of 12\n", interrupted);
}

// Opens a copy of the vault's files with password; true when it opens, with every row intact.
bool OpensInCopy(const vault_test::TempFolder& source, const std::string& password, int rows) {
    vault_test::TempFolder copy;
    for (const char* name : kVaultFiles) {
        if (vault_test::Exists(source.File(name))) vault_test::WriteAll(copy.File(name), vault_test::ReadAll(source.File(name)));
    }
    try {
        SQLCrypto connection = OpenVault(copy.File("vault.db"), password);
        EXPECT_EQ(IntegrityOf(connection), "ok");
        EXPECT_EQ(static_cast<int>(RowIds(connection).size()), rows);
        return true;
    } catch (const vlt::crypto::sqlite::SQLite3Exception& e) {
        EXPECT_EQ(e.GetCode(), 1003) << password;
        return false;
    }
}

TEST(VaultCrashTest, ProcessKilledDuringPasswordChangeLeavesExactlyOneWorkingPassword) {
    vault_test::TempFolder folder;
    const std::string path = folder.File("vault.db");
    constexpr int kRows = 300;
    MakeVault(path, "p0", kRows);
    std::mt19937 random(1217);
    std::string current = "p0";
    int changed = 0;
    int pending = 0;   // rounds that left a pending side file
    int journals = 0;  // rounds that left a journal

    for (int round = 1; round <= 16; ++round) {
        const std::string next = "p" + std::to_string(round);
        int signal[2];
        ASSERT_EQ(::pipe(signal), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(signal[0]);
            try {
                SQLCrypto connection = OpenVault(path, current);
                const char ready = 'r';
                if (::write(signal[1], &ready, 1) != 1) ::_exit(3);
                connection.ChangePassword(vault_test::Secret(next));
                const char done = 'd';
                if (::write(signal[1], &done, 1) != 1) ::_exit(3);
                ::pause();
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(signal[1]);
        char ready = 0;
        ASSERT_EQ(::read(signal[0], &ready, 1), 1);
        // Kill anywhere from the start of the change to (in some rounds) after its end.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(signal[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;

        if (vault_test::Exists(path + "-crypto-new")) ++pending;
        if (vault_test::Exists(path + "-journal")) ++journals;
        const bool opensWithCurrent = OpensInCopy(folder, current, kRows);
        const bool opensWithNext = OpensInCopy(folder, next, kRows);
        ASSERT_NE(opensWithCurrent, opensWithNext) << "round " << round << ": current " << opensWithCurrent
                                                   << ", next " << opensWithNext;
        if (opensWithNext) {
            current = next;
            ++changed;
        }
        // Settle the real files for the next round.
        SQLCrypto settle = OpenVault(path, current);
        EXPECT_FALSE(vault_test::Exists(path + "-crypto-new"));
    }
    RecordProperty("changes_completed", changed);
    std::printf("of 16 changes: %d completed, %d left a pending side file, %d a journal\n", changed, pending,
                journals);
}

}  // namespace
