#include "persistent_queue/sqlite_connection.h"

#include "key_value_storage/owner_only_file.h"
#include "key_value_storage/unlock_waiter.h"
#include "oxa/itracer.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/object_client.h"
#include "persistent_queue/queue_trace.h"
#include "persistent_queue/sqlite_exception.h"

namespace persistent_queue {

int WaitSettings::busyTimeoutMs = 10000;
int WaitSettings::unlockWaitMs = 10000;

namespace {

oxa::objptr_t<oxa::ITracer> TracerOf(oxa::IServiceLocator* locator) noexcept {
  oxa::objptr_t<oxa::ITracer> tracer;
  if (locator) locator->GetInterface(oxa::iid_of<oxa::ITracer>, 0, tracer.receive());
  return tracer;
}

}  // namespace

void CheckSqliteResult(int actual, int expected, const char16_t* message, const SqliteConnection& connection,
                       const char* file, std::int32_t line) {
  if (actual != expected) throw SqliteException(file, line, actual, message, connection.ErrorMessage());
}

std::string QuoteIdentifier(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  out.push_back('"');
  for (char c : name) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

SqliteConnection::SqliteConnection(const std::string& path, oxa::IServiceLocator* locator, CriticalSectionPtr mutex,
                                   bool configure)
    : m_serviceLocator(locator), m_mutex(std::move(mutex)) {
  ostrin::CreateOwnerOnlyFile(path);
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, kOpenFlags, nullptr);
  // The handle owns whatever SQLite made, so that a half-made connection is closed too.
  m_db = std::shared_ptr<sqlite3>(db, [](sqlite3* p) { sqlite3_close(p); });
  if (rc != SQLITE_OK)
    throw SqliteException(__FILE_NAME__, __LINE__, rc, u"Failed to open DB", std::string(),
                          db ? sqlite3_system_errno(db) : 0);
  sqlite3_busy_timeout(db, WaitSettings::busyTimeoutMs);
  if (!configure) return;
  try {
    Execute("PRAGMA cache_size=128");
    // NORMAL under WAL: a commit is in the log before it is reported, and the file stays
    // consistent after a crash of the process or of the system.
    Execute("PRAGMA synchronous = NORMAL;");
    Execute("PRAGMA journal_mode = WAL;");
  } catch (const oxa::SystemException& e) {
    // Only a failed wait for a table lock is passed over; a SqliteException (not a
    // SystemException) leaves the constructor.
    Trace(TracerOf(m_serviceLocator).get(), oxa::ITracer::kInfo, PQ_TRACE_TAG(__FILE_NAME__), "SqliteConnection('",
          path, "') ", static_cast<const oxa::Exception&>(e));
  }
}

int SqliteConnection::Prepare(std::string_view sql, StatementPtr& statement) {
  sqlite3_stmt* raw = nullptr;
  // A lock of another process met while reading the schema is waited out by the busy
  // handler; what comes back is final.
  const int rc = sqlite3_prepare_v2(m_db.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  statement = StatementPtr(raw, [](sqlite3_stmt* p) { sqlite3_finalize(p); });
  return rc;
}

int SqliteConnection::Step(sqlite3_stmt* statement) {
  for (;;) {
    const int rc = sqlite3_step(statement);
    if ((rc & 0xff) != SQLITE_LOCKED) return rc;
    // Another connection of the shared cache holds a table lock: wait until it lets go.
    // A registration that SQLite refuses (waiting would deadlock) brings no notification
    // and ends in the time-out.
    CriticalSectionLock hold(*m_mutex);
    ostrin::UnlockWaiter waiter;
    sqlite3_unlock_notify(m_db.get(), ostrin::UnlockWaiter::Notify, &waiter);
    const oxa::result_t waited = waiter.Wait(WaitSettings::unlockWaitMs);
    if (waited == 0) continue;
    sqlite3_unlock_notify(m_db.get(), nullptr, nullptr);
    if (waited == 1) throw SqliteException(__FILE_NAME__, __LINE__, SQLITE_LOCKED, u"SQLite step timeout", ErrorMessage());
    throw oxa::SystemException(__FILE_NAME__, __LINE__, waited, u"Error waiting unlock notify");
  }
}

void SqliteConnection::Execute(std::string_view sql) {
  StatementPtr statement;
  PQ_CHECK_SQLITE(Prepare(sql, statement), SQLITE_OK, u"Failed to prepare non returning statement", *this);
  int rc;
  do {
    rc = Step(statement.get());
  } while (rc == SQLITE_ROW);
  PQ_CHECK_SQLITE(rc, SQLITE_DONE, u"Failed to execute non returning statement", *this);
}

std::string SqliteConnection::ErrorMessage() const {
  const char* text = sqlite3_errmsg(m_db.get());
  return text ? text : "";
}

}  // namespace persistent_queue
