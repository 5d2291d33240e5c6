#include "safe_sqlite3.h"

namespace safe_sqlite3 {

SqliteFunctionResult sqlite3_initialize() noexcept { return {::sqlite3_initialize()}; }
SqliteFunctionResult sqlite3_shutdown() noexcept { return {::sqlite3_shutdown()}; }

SqliteFunctionResult sqlite3_open_v2(const char* filename, sqlite3** db, int flags, const char* vfs) noexcept {
  return {::sqlite3_open_v2(filename, db, flags, vfs)};
}
SqliteFunctionResult sqlite3_close(sqlite3* db) noexcept { return {::sqlite3_close(db)}; }
SqliteFunctionResult sqlite3_extended_result_codes(sqlite3* db, int onoff) noexcept {
  return {::sqlite3_extended_result_codes(db, onoff)};
}
SqliteFunctionResult sqlite3_busy_timeout(sqlite3* db, int ms) noexcept { return {::sqlite3_busy_timeout(db, ms)}; }
SqliteFunctionResult sqlite3_unlock_notify(sqlite3* db, void (*callback)(void**, int), void* arg) noexcept {
  return {::sqlite3_unlock_notify(db, callback, arg)};
}
SqliteFunctionResult sqlite3_errcode(sqlite3* db) noexcept { return {::sqlite3_errcode(db)}; }
SqliteFunctionResult sqlite3_extended_errcode(sqlite3* db) noexcept { return {::sqlite3_extended_errcode(db)}; }
const char* sqlite3_errmsg(sqlite3* db) noexcept { return ::sqlite3_errmsg(db); }
const void* sqlite3_errmsg16(sqlite3* db) noexcept { return ::sqlite3_errmsg16(db); }
std::int64_t sqlite3_last_insert_rowid(sqlite3* db) noexcept { return ::sqlite3_last_insert_rowid(db); }
int sqlite3_changes(sqlite3* db) noexcept { return ::sqlite3_changes(db); }
int sqlite3_get_autocommit(sqlite3* db) noexcept { return ::sqlite3_get_autocommit(db); }

SqliteFunctionResult sqlite3_prepare_v2(sqlite3* db, const char* sql, int bytes, sqlite3_stmt** stmt,
                                        const char** tail) noexcept {
  return {::sqlite3_prepare_v2(db, sql, bytes, stmt, tail)};
}
SqliteFunctionResult sqlite3_step(sqlite3_stmt* stmt) noexcept { return {::sqlite3_step(stmt)}; }
SqliteFunctionResult sqlite3_reset(sqlite3_stmt* stmt) noexcept { return {::sqlite3_reset(stmt)}; }
SqliteFunctionResult sqlite3_clear_bindings(sqlite3_stmt* stmt) noexcept { return {::sqlite3_clear_bindings(stmt)}; }
SqliteFunctionResult sqlite3_finalize(sqlite3_stmt* stmt) noexcept { return {::sqlite3_finalize(stmt)}; }

SqliteFunctionResult sqlite3_bind_blob(sqlite3_stmt* stmt, int index, const void* data, int bytes,
                                       void (*destructor)(void*)) noexcept {
  return {::sqlite3_bind_blob(stmt, index, data, bytes, destructor)};
}
SqliteFunctionResult sqlite3_bind_int64(sqlite3_stmt* stmt, int index, std::int64_t value) noexcept {
  return {::sqlite3_bind_int64(stmt, index, value)};
}

const void* sqlite3_column_blob(sqlite3_stmt* stmt, int column) noexcept { return ::sqlite3_column_blob(stmt, column); }
int sqlite3_column_bytes(sqlite3_stmt* stmt, int column) noexcept { return ::sqlite3_column_bytes(stmt, column); }
std::int64_t sqlite3_column_int64(sqlite3_stmt* stmt, int column) noexcept {
  return ::sqlite3_column_int64(stmt, column);
}
const unsigned char* sqlite3_column_text(sqlite3_stmt* stmt, int column) noexcept {
  return ::sqlite3_column_text(stmt, column);
}

sqlite3_backup* sqlite3_backup_init(sqlite3* destination, const char* destinationName, sqlite3* source,
                                    const char* sourceName) noexcept {
  return ::sqlite3_backup_init(destination, destinationName, source, sourceName);
}
SqliteFunctionResult sqlite3_backup_step(sqlite3_backup* backup, int pages) noexcept {
  return {::sqlite3_backup_step(backup, pages)};
}
SqliteFunctionResult sqlite3_backup_finish(sqlite3_backup* backup) noexcept { return {::sqlite3_backup_finish(backup)}; }

}  // namespace safe_sqlite3
