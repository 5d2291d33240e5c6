// The one door to SQLite for the key-value storage: thin wrappers that forward their
// arguments unchanged. No other code of the storage calls an sqlite3_* function; the raw
// handle types live in a namespace whose name says so.
#pragma once

#include <sqlite3.h>

#include <cstdint>

namespace do_not_call_sqlite_functions_directly {
using sqlite3 = ::sqlite3;
using sqlite3_stmt = ::sqlite3_stmt;
using sqlite3_backup = ::sqlite3_backup;
using sqlite3_value = ::sqlite3_value;
}  // namespace do_not_call_sqlite_functions_directly

namespace safe_sqlite3 {

using do_not_call_sqlite_functions_directly::sqlite3;
using do_not_call_sqlite_functions_directly::sqlite3_backup;
using do_not_call_sqlite_functions_directly::sqlite3_stmt;
using do_not_call_sqlite_functions_directly::sqlite3_value;

// The SQLite result code of a wrapped call, unchanged.
struct SqliteFunctionResult {
  int code = 0;
  constexpr operator int() const noexcept { return code; }  // NOLINT
};

// Library.
SqliteFunctionResult sqlite3_initialize() noexcept;
SqliteFunctionResult sqlite3_shutdown() noexcept;

// Connection.
SqliteFunctionResult sqlite3_open_v2(const char* filename, sqlite3** db, int flags, const char* vfs) noexcept;
SqliteFunctionResult sqlite3_close(sqlite3* db) noexcept;
SqliteFunctionResult sqlite3_extended_result_codes(sqlite3* db, int onoff) noexcept;
SqliteFunctionResult sqlite3_busy_timeout(sqlite3* db, int ms) noexcept;
SqliteFunctionResult sqlite3_unlock_notify(sqlite3* db, void (*callback)(void** args, int count), void* arg) noexcept;
SqliteFunctionResult sqlite3_errcode(sqlite3* db) noexcept;
SqliteFunctionResult sqlite3_extended_errcode(sqlite3* db) noexcept;
const char* sqlite3_errmsg(sqlite3* db) noexcept;
const void* sqlite3_errmsg16(sqlite3* db) noexcept;
std::int64_t sqlite3_last_insert_rowid(sqlite3* db) noexcept;
int sqlite3_changes(sqlite3* db) noexcept;
// Non-zero while no transaction is open on the connection.
int sqlite3_get_autocommit(sqlite3* db) noexcept;

// Statements.
SqliteFunctionResult sqlite3_prepare_v2(sqlite3* db, const char* sql, int bytes, sqlite3_stmt** stmt,
                                        const char** tail) noexcept;
SqliteFunctionResult sqlite3_step(sqlite3_stmt* stmt) noexcept;
SqliteFunctionResult sqlite3_reset(sqlite3_stmt* stmt) noexcept;
SqliteFunctionResult sqlite3_clear_bindings(sqlite3_stmt* stmt) noexcept;
SqliteFunctionResult sqlite3_finalize(sqlite3_stmt* stmt) noexcept;

// Bindings.
SqliteFunctionResult sqlite3_bind_blob(sqlite3_stmt* stmt, int index, const void* data, int bytes,
                                       void (*destructor)(void*)) noexcept;
SqliteFunctionResult sqlite3_bind_int64(sqlite3_stmt* stmt, int index, std::int64_t value) noexcept;

// Columns.
const void* sqlite3_column_blob(sqlite3_stmt* stmt, int column) noexcept;
int sqlite3_column_bytes(sqlite3_stmt* stmt, int column) noexcept;
std::int64_t sqlite3_column_int64(sqlite3_stmt* stmt, int column) noexcept;
const unsigned char* sqlite3_column_text(sqlite3_stmt* stmt, int column) noexcept;

// Backup.
sqlite3_backup* sqlite3_backup_init(sqlite3* destination, const char* destinationName, sqlite3* source,
                                    const char* sourceName) noexcept;
SqliteFunctionResult sqlite3_backup_step(sqlite3_backup* backup, int pages) noexcept;
SqliteFunctionResult sqlite3_backup_finish(sqlite3_backup* backup) noexcept;

}  // namespace safe_sqlite3
