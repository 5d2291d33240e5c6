#include "storage_database.h"

#include <cstring>
#include <typeinfo>

#include "kv_trace.h"
#include "owner_only_file.h"
#include "unlock_waiter.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/text_conversion.h"

namespace data_storage {

namespace sq = safe_sqlite3;

int WaitSettings::busyTimeoutMs = 10000;
int WaitSettings::unlockWaitMs = 10000;

namespace {

constexpr const char* kBeginText = "BEGIN TRANSACTION";
constexpr const char* kCommitText = "COMMIT TRANSACTION";
constexpr const char* kSettingsTexts[] = {"PRAGMA JOURNAL_MODE = WAL", "PRAGMA CACHE_SIZE = 128",
                                          "PRAGMA SYNCHRONOUS = NORMAL"};
constexpr int kSqliteLocked = 6;
constexpr int kSqliteRow = 100;
constexpr int kSqliteDone = 101;

// Lines recorded in the exceptions of this layer.
constexpr std::int32_t kLineJournalNoRow = 153;
constexpr std::int32_t kLineJournalMode = 167;
constexpr std::int32_t kLineOpen = 572;
constexpr std::int32_t kLineBackupInit = 588;
constexpr std::int32_t kLineBackupStep = 591;
constexpr std::int32_t kLinePrepare = 680;
constexpr std::int32_t kLineStepTimeout = 712;
constexpr std::int32_t kLineStepWait = 716;
constexpr std::int32_t kLineStep = 722;

oxa::string16_t ErrorText16(sq::sqlite3* db) {
  const auto* text = static_cast<const char16_t*>(sq::sqlite3_errmsg16(db));
  return oxa::string16_t(text ? text : u"");
}

std::string ToUtf8(const oxa::string16_t& text) {
  std::string out;
  if (oxa::Failed(oxa::detail::ConvertToContainer<oxa::text::Utf16CharConverter, oxa::text::Utf8CharConverter>::Do(
          oxa::types::range_t<const char16_t*>(text.data(), text.data() + text.size()), out, 0)))
    throw std::bad_cast();
  // A lone surrogate converts to replacement bytes; only whole texts are accepted.
  for (std::uint32_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) throw std::bad_cast();
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      throw std::bad_cast();
    }
  }
  return out;
}

}  // namespace

oxa::result_t ResultFromSqlite(int rc) noexcept {
  const int primary = rc & 0xff;
  return (primary == 11 || primary == 26) ? oxa::eBasesCorrupted : oxa::eFail;
}

std::string SqliteFilePath(const oxa::string16_t& path) {
  std::string utf8 = ToUtf8(path);
  if (utf8 == ":memory:" || utf8.rfind("file:", 0) == 0) utf8.insert(0, "./");
  return utf8;
}

void StorageDatabase::TraceSqliteError(int rc, sq::sqlite3* db) noexcept {
  const char* text = sq::sqlite3_errmsg(db);
  Trace(m_tracer, oxa::ITracer::kError, "SQLite error: ", rc, ", ", text ? text : "");
}

void StorageDatabase::ReportFailure(int rc, std::int32_t line) { ReportFailure(rc, line, m_connection.get()); }

void StorageDatabase::ReportFailure(int rc, std::int32_t line, sq::sqlite3* db) {
  throw oxa::InvalidResultException(kStorageSourceFile, line, ResultFromSqlite(rc), ErrorText16(db));
}

void StorageDatabase::OpenDatabase(ConnectionHandle& handle, const std::string& path, int flags) {
  sq::sqlite3* db = nullptr;
  const int rc = sq::sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  // The handle owns whatever SQLite made, so that a half-made connection is closed too.
  handle = ConnectionHandle(db, [](sq::sqlite3* p) { sq::sqlite3_close(p); });
  if ((rc & 0xff) != 0) Trace(m_tracer, oxa::ITracer::kError, kTracePrefix, "Failed to open DB: ", path,
                              "; SQLite returned ", rc);
  if (rc != 0) {
    TraceSqliteError(rc, db);
    ReportFailure(rc, kLineOpen, db);
  }
  sq::sqlite3_busy_timeout(db, WaitSettings::busyTimeoutMs);
  sq::sqlite3_extended_result_codes(db, 1);
}

void StorageDatabase::Open(const oxa::string16_t& path) {
  const std::string file = SqliteFilePath(path);
  ostrin::CreateOwnerOnlyFile(file);
  OpenDatabase(m_connection, file, kOpenForUse);
  Execute(kBeginText);
  Execute(kCreateTableText);
  Execute(kCreateIndexText);
  Execute(kCommitText);
  for (const char* setting : kSettingsTexts) Execute(setting);
  m_path = path;
}

bool StorageDatabase::QueryJournalMode(const oxa::string16_t& path) {
  OpenDatabase(m_connection, SqliteFilePath(path), kOpenReadOnly);
  StatementHandle statement = Prepare("PRAGMA JOURNAL_MODE");
  if (!Step(statement.get()))
    throw oxa::InvalidResultException(kStorageSourceFile, kLineJournalNoRow, oxa::eUnexpected,
                                      u"Step(statement.get())");
  const auto* text = reinterpret_cast<const char*>(sq::sqlite3_column_text(statement.get(), 0));
  const int length = sq::sqlite3_column_bytes(statement.get(), 0);
  if (text && length == 3 && (std::memcmp(text, "WAL", 3) == 0 || std::memcmp(text, "wal", 3) == 0)) return false;
  if (text && length == 6 && (std::memcmp(text, "DELETE", 6) == 0 || std::memcmp(text, "delete", 6) == 0))
    return true;
  throw oxa::InvalidResultException(kStorageSourceFile, kLineJournalMode, oxa::eInvalidResult,
                                    u"Unexpected journal mode");
}

void StorageDatabase::SetJournalMode(const oxa::string16_t& path, bool readOnly) {
  OpenDatabase(m_connection, SqliteFilePath(path), kOpenReadWrite);
  Execute(readOnly ? "PRAGMA JOURNAL_MODE = DELETE" : "PRAGMA JOURNAL_MODE = WAL");
}

void StorageDatabase::OpenInMemory(const oxa::string16_t& path) {
  // QueryJournalMode leaves a read-only connection to the file on this storage.
  const bool readOnly = QueryJournalMode(path);
  ConnectionHandle source;
  if (readOnly) {
    source = std::move(m_connection);
  } else {
    // Switch the file to DELETE mode for good (a failure is traced and the read-only open
    // tried all the same), then copy from a fresh read-only connection.
    m_connection.reset();
    try {
      SetJournalMode(path, true);
    } catch (...) {
      oxa::ManageException(m_tracer, oxa::ITracer::kError, kTracePrefix);
    }
    m_connection.reset();
    OpenDatabase(source, SqliteFilePath(path), kOpenReadOnly);
  }
  OpenDatabase(m_connection, ":memory:", kOpenInMemory);
  CopyDatabase(source.get(), m_connection.get());
  source.reset();
}

StatementHandle StorageDatabase::Prepare(const char* text) {
  sq::sqlite3_stmt* raw = nullptr;
  const int rc = sq::sqlite3_prepare_v2(m_connection.get(), text, static_cast<int>(std::strlen(text)), &raw, nullptr);
  StatementHandle statement(raw, [](sq::sqlite3_stmt* p) { sq::sqlite3_finalize(p); });
  if (rc != 0) {
    const char* error = sq::sqlite3_errmsg(m_connection.get());
    Trace(m_tracer, oxa::ITracer::kError, "SQLite error: ", "sqlite3_prepare_v2 failed", "; returned ", rc, ", ",
          error ? error : "");
    ReportFailure(rc, kLinePrepare);
  }
  return statement;
}

bool StorageDatabase::Step(sq::sqlite3_stmt* statement) {
  for (;;) {
    const int rc = sq::sqlite3_step(statement);
    if ((rc & 0xff) == kSqliteLocked) {
      // Another connection of the shared cache holds a table lock: wait until it lets go.
      // A registration that SQLite refuses (a deadlock) ends in the time-out.
      ostrin::UnlockWaiter waiter;
      sq::sqlite3_unlock_notify(m_connection.get(), ostrin::UnlockWaiter::Notify, &waiter);
      const oxa::result_t waited = waiter.Wait(WaitSettings::unlockWaitMs);
      if (waited == 0) continue;
      sq::sqlite3_unlock_notify(m_connection.get(), nullptr, nullptr);
      if (waited == 1)
        throw oxa::InvalidResultException(kStorageSourceFile, kLineStepTimeout, oxa::eUnexpected,
                                          u"SQLite step timeout");
      throw oxa::SystemException(kStorageSourceFile, kLineStepWait, waited, u"Error waiting unlock notify");
    }
    if (rc == kSqliteRow) return true;
    if (rc == kSqliteDone) return false;
    TraceSqliteError(rc, m_connection.get());
    ReportFailure(rc, kLineStep);
  }
}

void StorageDatabase::Execute(const char* text) {
  StatementHandle statement = Prepare(text);
  Step(statement.get());
}

void StorageDatabase::CopyDatabase(sq::sqlite3* source, sq::sqlite3* destination) {
  BackupHandle backup(sq::sqlite3_backup_init(destination, "main", source, "main"),
                      [](sq::sqlite3_backup* p) { sq::sqlite3_backup_finish(p); });
  if (!backup) {
    const int rc = sq::sqlite3_errcode(destination);
    TraceSqliteError(rc, destination);
    ReportFailure(rc, kLineBackupInit, destination);
  }
  const int rc = sq::sqlite3_backup_step(backup.get(), -1);
  if (rc != kSqliteRow && rc != kSqliteDone) {
    TraceSqliteError(rc, destination);
    ReportFailure(rc, kLineBackupStep, destination);
  }
  backup.reset();
}

}  // namespace data_storage
