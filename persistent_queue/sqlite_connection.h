// One SQLite connection of the persistent queue to the queue database, with the helpers
// under every queue operation: prepare, step (waiting out table locks of other connections
// of the process's shared cache), execute, and the transaction statements.
//
// Every connection opens the file with READWRITE | CREATE | SHAREDCACHE. A lock held by
// another process (SQLITE_BUSY) is waited for by SQLite's busy handler for at most
// WaitSettings::busyTimeoutMs, after which the statement fails with its result code. A
// table lock held by another connection of the process (SQLITE_LOCKED) is waited for
// through SQLite's unlock notification, at most WaitSettings::unlockWaitMs per wait.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "oxa/iservice_locator.h"
#include "oxa/system/sync/lock_traits.h"
#include "oxa/system/sync/recursive_mutex.h"

namespace persistent_queue {

// The recursive lock of the work done on one connection.
using CriticalSection = oxa::sync::RecursiveMutex;
using CriticalSectionPtr = std::shared_ptr<CriticalSection>;

// Holds a CriticalSection for the life of the scope.
class CriticalSectionLock {
 public:
  explicit CriticalSectionLock(CriticalSection& section) : m_lock(section.native()) {}

 private:
  oxa::sync::ScopedLock m_lock;
};

using StatementPtr = std::shared_ptr<sqlite3_stmt>;

// Open flags of every connection: READWRITE | CREATE | SHAREDCACHE.
inline constexpr int kOpenFlags = 0x20006;

// Waits of the connections; tests shorten them.
struct WaitSettings {
  // SQLite's busy timeout of every connection (a lock held by another process).
  static int busyTimeoutMs;
  // The longest wait for one unlock notification (a table lock of the shared cache).
  static int unlockWaitMs;
};

class SqliteConnection {
 public:
  // Opens path (UTF-8). A missing file is created readable and writable by its owner only.
  // With configure (the factory's main connection) the page cache is set to 128 pages,
  // synchronous writes to NORMAL and the journal to WAL. Throws SqliteException when the
  // file cannot be opened or a set-up statement fails.
  SqliteConnection(const std::string& path, oxa::IServiceLocator* locator, CriticalSectionPtr mutex, bool configure);
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // Compiles sql; the statement is finalized when the last holder lets go.
  int Prepare(std::string_view sql, StatementPtr& statement);
  // sqlite3_step, waiting out table locks of other connections of the process. Throws
  // SqliteException (code 6, "SQLite step timeout") when no unlock comes in time, and
  // oxa::SystemException when the wait itself fails.
  int Step(sqlite3_stmt* statement);
  // Runs a statement that returns no rows that matter; throws SqliteException on failure.
  void Execute(std::string_view sql);
  void BeginImmediate() { Execute("BEGIN IMMEDIATE"); }
  void Commit() { Execute("COMMIT"); }
  void Rollback() { Execute("ROLLBACK"); }
  std::string ErrorMessage() const;

  sqlite3* Handle() const noexcept { return m_db.get(); }
  CriticalSection& Mutex() const noexcept { return *m_mutex; }

 private:
  std::shared_ptr<sqlite3> m_db;
  oxa::IServiceLocator* m_serviceLocator;
  CriticalSectionPtr m_mutex;
};

using SqliteConnectionPtr = std::shared_ptr<SqliteConnection>;

// Throws SqliteException (code actual, message, the connection's error text, file and
// line) when actual differs from expected.
void CheckSqliteResult(int actual, int expected, const char16_t* message, const SqliteConnection& connection,
                       const char* file, std::int32_t line);

#define PQ_CHECK_SQLITE(actual, expected, message, connection) \
  ::persistent_queue::CheckSqliteResult((actual), (expected), (message), (connection), __FILE_NAME__, __LINE__)

// name as a quoted SQL identifier: enclosed in double quotes, each embedded double quote
// doubled.
std::string QuoteIdentifier(std::string_view name);

}  // namespace persistent_queue
