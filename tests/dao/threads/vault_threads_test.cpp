// Connections of one vault used from several threads while the password changes: readers
// and writers on other connections keep working, and nothing is written under an old key.

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/impl/sqlite3_exception.h"
#include "dao/database.h"
#include "dao/vault_schema.h"
#include "../vault_test_support.h"

namespace {

using sqlite3_wrapper::SQLCrypto;

TEST(VaultThreadsTest, OtherConnectionsReadAndWriteThroughPasswordChanges) {
    vault_test::TempFolder folder;
    const std::string path = folder.File("vault.db");
    SQLCrypto owner = vault_test::OpenVault(path, "p0");
    owner.Execute("CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT)");
    for (int i = 0; i < 100; ++i) owner.Execute("INSERT INTO notes(body) VALUES ('" + std::string(300, 'n') + "')");

    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::atomic<int> written{0};
    std::mutex firstFailureMutex;
    std::string firstFailure;
    auto fail = [&](const std::string& what) {
        ++failures;
        std::lock_guard<std::mutex> lock(firstFailureMutex);
        if (firstFailure.empty()) firstFailure = what;
    };
    SQLCrypto readerConnection(owner, SQLCrypto::kSameFile);
    SQLCrypto writerConnection(owner, SQLCrypto::kSameFile);

    std::thread reader([&] {
        while (!stop) {
            try {
                if (vault_test::CountRows(readerConnection, "SELECT id FROM notes") < 100) fail("rows missing");
            } catch (const std::exception& e) {
                fail(std::string("reader: ") + e.what());
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    std::thread writer([&] {
        while (!stop) {
            try {
                writerConnection.Execute("INSERT INTO notes(body) VALUES ('w')");
                ++written;
            } catch (const std::exception& e) {
                fail(std::string("writer: ") + e.what());
            }
            // A pause between commits, as an application's writes have: a writer that
            // commits back to back can starve the re-key of the file lock.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });

    // Connections joining the family while the others work and the password changes.
    std::thread joiner([&] {
        while (!stop) {
            try {
                SQLCrypto joined(owner, SQLCrypto::kSameFile);
                if (vault_test::CountRows(joined, "SELECT id FROM notes") < 100) fail("rows missing");
            } catch (const std::exception& e) {
                fail(std::string("joiner: ") + e.what());
            }
            std::this_thread::sleep_for(std::chrono::microseconds(700));
        }
    });

    const int kChanges = 6;
    int changes = 0;
    try {
        for (int round = 1; round <= kChanges; ++round) {
            owner.ChangePassword(vault_test::Secret("p" + std::to_string(round)));
            ++changes;
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << "change " << changes + 1 << ": " << e.what();
    }
    stop = true;
    reader.join();
    writer.join();
    joiner.join();
    ASSERT_EQ(changes, kChanges);

    EXPECT_EQ(failures.load(), 0) << firstFailure;
    SQLCrypto reopened = vault_test::OpenVault(path, "p" + std::to_string(kChanges));
    EXPECT_EQ(vault_test::CountRows(reopened, "SELECT id FROM notes"), 100 + written.load());
    sqlite3_wrapper::Statement check = reopened.Prepare("PRAGMA integrity_check");
    ASSERT_EQ(check.Step(), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check.GetHandle(), 0)), "ok");
}

}  // namespace
