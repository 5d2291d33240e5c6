// The SQLite side of one key-value storage: opens the storage's database file and creates
// its schema, fills an in-memory storage from a file, reads and switches a file's journal
// mode, and prepares and steps statements. Every SQLite failure becomes an
// oxa::InvalidResultException with a result code (0x80000069 for a damaged file, 0x8000004b
// otherwise).
//
// A step that meets a table lock of another connection of the same shared cache waits for
// SQLite's unlock notification; a lock held by another process is waited for by SQLite's
// busy handler (10 seconds), after which the statement fails with a result code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "safe_sqlite3.h"
#include "oxa/itracer.h"
#include "oxa/rtl/string.h"

namespace data_storage {

using ConnectionHandle = std::shared_ptr<safe_sqlite3::sqlite3>;
using StatementHandle = std::shared_ptr<safe_sqlite3::sqlite3_stmt>;
using BackupHandle = std::shared_ptr<safe_sqlite3::sqlite3_backup>;

// The file recorded by the exceptions of the storage and of its database layer.
inline constexpr const char* kStorageSourceFile = "key_value_storage/source/key_value_storage/key_value_storage";

// Schema of a storage file, created by Open with exactly these texts.
inline constexpr const char* kCreateTableText =
    "\t\tCREATE TABLE IF NOT EXISTS storage (\t\t\tid INTEGER PRIMARY KEY ASC,\t\t\tkeyhash INTEGER,"
    "\t\t\tkeylob BLOB,\t\t\tvaluelob BLOB)\t";
inline constexpr const char* kCreateIndexText = "CREATE INDEX IF NOT EXISTS storage_key ON storage (keyhash ASC)";

// Open flags.
inline constexpr int kOpenForUse = 0x20006;     // READWRITE | CREATE | SHAREDCACHE
inline constexpr int kOpenReadOnly = 0x1;       // READONLY
inline constexpr int kOpenReadWrite = 0x2;      // READWRITE, no create
inline constexpr int kOpenInMemory = 0x6;       // READWRITE | CREATE, for ":memory:"

// Waits of the layer; tests shorten them.
struct WaitSettings {
  // SQLite's busy timeout of every connection (a lock held by another process).
  static int busyTimeoutMs;
  // The longest wait for an unlock notification within one lock wait of a step.
  static int unlockWaitMs;
};

class StorageDatabase {
 public:
  explicit StorageDatabase(oxa::ITracer* tracer) noexcept : m_tracer(tracer) {}
  StorageDatabase(const StorageDatabase&) = delete;
  StorageDatabase& operator=(const StorageDatabase&) = delete;

  // Opens one connection into handle (the handle takes it even when opening failed).
  void OpenDatabase(ConnectionHandle& handle, const std::string& path, int flags);
  // Opens the storage file for use, creating it (owner-only) and its schema when missing.
  void Open(const oxa::string16_t& path);
  // Makes this storage an in-memory database filled from the file at path; a file in WAL
  // mode is switched to DELETE mode for good first.
  void OpenInMemory(const oxa::string16_t& path);
  // True when the file is in DELETE mode ("read-only"), false in WAL mode.
  bool QueryJournalMode(const oxa::string16_t& path);
  // Sets DELETE mode when readOnly, else WAL; the file must exist.
  void SetJournalMode(const oxa::string16_t& path, bool readOnly);

  // Compiles the first statement of text on the storage's connection.
  StatementHandle Prepare(const char* text);
  // True when a row is ready, false when the statement is done.
  bool Step(safe_sqlite3::sqlite3_stmt* statement);
  // Prepare and one Step; the statement is finalized on return.
  void Execute(const char* text);
  void CopyDatabase(safe_sqlite3::sqlite3* source, safe_sqlite3::sqlite3* destination);

  // Traces "SQLite error: <rc>, <text>" and throws the mapped failure.
  [[noreturn]] void ReportFailure(int rc, std::int32_t line);
  [[noreturn]] void ReportFailure(int rc, std::int32_t line, safe_sqlite3::sqlite3* db);
  void TraceSqliteError(int rc, safe_sqlite3::sqlite3* db) noexcept;

  safe_sqlite3::sqlite3* connection() const noexcept { return m_connection.get(); }
  const oxa::string16_t& path() const noexcept { return m_path; }

 private:
  oxa::ITracer* m_tracer;
  ConnectionHandle m_connection;
  oxa::string16_t m_path;
};

// The result code of an SQLite failure: 0x80000069 for SQLITE_CORRUPT and SQLITE_NOTADB,
// 0x8000004b for any other.
oxa::result_t ResultFromSqlite(int rc) noexcept;

// The UTF-8 path that SQLite is given for a storage path. A path that SQLite would read as
// something other than a file name (":memory:", a "file:" URI) is made explicit with "./".
// A path that is not valid UTF-16 throws std::bad_cast.
std::string SqliteFilePath(const oxa::string16_t& path);

}  // namespace data_storage
