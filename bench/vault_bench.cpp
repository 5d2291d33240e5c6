// The encrypted vault file against plain SQLite on the same schema: opening (key
// derivation and first read), inserting 10k rows in one transaction, a full scan that goes
// through the file layer, and a change of password of a vault of about 10 MB.

#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "crypto/impl/crypto_providers.h"
#include "dao/sqlcrypto.h"

namespace {

using sqlite3_wrapper::SQLCrypto;

constexpr int kRows = 10000;

vlt::crypto::SafeString8_t Secret(const std::string& text) { return {text.begin(), text.end()}; }

std::string NewFolder() {
    char pattern[] = "/tmp/vault-bench-XXXXXX";
    return ::mkdtemp(pattern);
}

void RemoveVault(const std::string& folder) {
    for (const char* name : {"/vault.db", "/vault.db-crypto", "/vault.db-journal", "/plain.db", "/plain.db-journal"}) {
        ::unlink((folder + name).c_str());
    }
    ::rmdir(folder.c_str());
}

std::unique_ptr<SQLCrypto> OpenVault(const std::string& path, const std::string& password) {
    return std::make_unique<SQLCrypto>(path, Secret(password), vlt::crypto::GetCryptoProvider(),
                                       vlt::crypto::GetPasswordBasedCryptoProvider(), vlt::crypto::GetHMACProvider());
}

void Exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        std::abort();
    }
}

// A plain SQLite file with the vault connection's settings.
sqlite3* OpenPlain(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Exec(db, "PRAGMA page_size = 1024");
    int reserve = 16;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
    Exec(db, "PRAGMA synchronous = FULL");
    Exec(db, "PRAGMA journal_mode = DELETE");
    Exec(db, "PRAGMA temp_store = MEMORY");
    return db;
}

void InsertRows(sqlite3* db, int count, int bodySize) {
    Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO entries(guid, entry_table, date_modified, date_deleted, is_deleted, "
                           "is_synchronized) VALUES (?, 'accounts', ?, '', 0, 0)",
                       -1, &insert, nullptr);
    const std::string body(static_cast<std::size_t>(bodySize), 'b');
    for (int i = 0; i < count; ++i) {
        const std::string guid = "guid-" + std::to_string(i);
        sqlite3_bind_text(insert, 1, guid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, body.c_str(), -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(db, "COMMIT");
}

const char* const kCreate =
    "CREATE TABLE IF NOT EXISTS entries(guid TEXT,entry_table TEXT,date_modified TEXT,date_deleted TEXT,"
    "is_deleted INTEGER,is_synchronized INTEGER,PRIMARY KEY(guid,entry_table))";

// state.range(0): 1 for the encrypted vault, 0 for plain SQLite.
struct Target {
    std::string folder = NewFolder();
    std::unique_ptr<SQLCrypto> vault;
    sqlite3* plain = nullptr;

    explicit Target(bool encrypted) {
        if (encrypted) {
            vault = OpenVault(folder + "/vault.db", "bench password");
        } else {
            plain = OpenPlain(folder + "/plain.db");
        }
    }
    ~Target() {
        vault.reset();
        if (plain) sqlite3_close(plain);
        RemoveVault(folder);
    }
    sqlite3* Handle() const { return vault ? vault->GetHandle() : plain; }
};

void BM_Open(benchmark::State& state) {
    const std::string folder = NewFolder();
    const std::string path = folder + "/vault.db";
    {
        auto vault = OpenVault(path, "bench password");
        Exec(vault->GetHandle(), kCreate);
    }
    for (auto _ : state) {
        auto vault = OpenVault(path, "bench password");
        benchmark::DoNotOptimize(vault.get());
    }
    RemoveVault(folder);
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

void BM_Insert10kRows(benchmark::State& state) {
    Target target(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        Exec(target.Handle(), "DROP TABLE IF EXISTS entries");
        Exec(target.Handle(), kCreate);
        state.ResumeTiming();
        InsertRows(target.Handle(), kRows, 60);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetLabel(state.range(0) ? "encrypted" : "plain");
}
BENCHMARK(BM_Insert10kRows)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_FullScan10kRows(benchmark::State& state) {
    Target target(state.range(0) != 0);
    Exec(target.Handle(), kCreate);
    InsertRows(target.Handle(), kRows, 60);
    // A small page cache, so that every scan reads (and decrypts) its pages again.
    Exec(target.Handle(), "PRAGMA cache_size = 16");
    for (auto _ : state) {
        sqlite3_stmt* scan = nullptr;
        sqlite3_prepare_v2(target.Handle(), "SELECT guid, date_modified FROM entries", -1, &scan, nullptr);
        std::size_t bytes = 0;
        while (sqlite3_step(scan) == SQLITE_ROW) bytes += static_cast<std::size_t>(sqlite3_column_bytes(scan, 1));
        sqlite3_finalize(scan);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetLabel(state.range(0) ? "encrypted" : "plain");
}
BENCHMARK(BM_FullScan10kRows)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ChangePassword10MB(benchmark::State& state) {
    const std::string folder = NewFolder();
    const std::string path = folder + "/vault.db";
    auto vault = OpenVault(path, "p0");
    Exec(vault->GetHandle(), kCreate);
    InsertRows(vault->GetHandle(), 9000, 1000);
    sqlite3_int64 pages = 0;
    {
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(vault->GetHandle(), "PRAGMA page_count", -1, &count, nullptr);
        if (sqlite3_step(count) == SQLITE_ROW) pages = sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
    }
    int round = 0;
    for (auto _ : state) {
        std::string next = std::to_string(++round);
        next.insert(next.begin(), 'p');
        vault->ChangePassword(Secret(next));
    }
    state.SetBytesProcessed(state.iterations() * pages * 1024);
    state.SetLabel(std::to_string(pages * 1024 / (1024 * 1024)) + " MB");
    vault.reset();
    RemoveVault(folder);
}
BENCHMARK(BM_ChangePassword10MB)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
