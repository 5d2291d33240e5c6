#include "persistent_queue/sqlite_factory.h"

#include <errno.h>
#include <stdio.h>
#include <unistd.h>

#include <typeinfo>

#include "oxa/ienvironment.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/posix_result.h"
#include "oxa/rtl/text_conversion.h"
#include "persistent_queue/dispexceptions.h"
#include "persistent_queue/queue_manager.h"
#include "persistent_queue/queue_trace.h"
#include "persistent_queue/scoped_transaction.h"
#include "persistent_queue/sqlite_exception.h"
#include "persistent_queue/sqlite_queue.h"

namespace persistent_queue {

namespace {

constexpr std::uint32_t kProducerMade = 1;
constexpr std::uint32_t kConsumerMade = 2;

bool TableExists(SqliteConnection& connection, const std::string& table) {
  StatementPtr statement;
  PQ_CHECK_SQLITE(connection.Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", statement),
                  SQLITE_OK, u"Failed to prepare SELECT statement", connection);
  PQ_CHECK_SQLITE(sqlite3_bind_text64(statement.get(), 1, table.data(), table.size(), SQLITE_STATIC, SQLITE_UTF8),
                  SQLITE_OK, u"Failed to bind queue name", connection);
  const int rc = connection.Step(statement.get());
  if (rc == SQLITE_ROW) return true;
  PQ_CHECK_SQLITE(rc, SQLITE_DONE, u"Failed to execute SELECT statement", connection);
  return false;
}

// Renames from to to; a missing source is no failure when optional.
void MoveFile(const std::string& from, const std::string& to, bool optional) {
  if (::rename(from.c_str(), to.c_str()) == 0) return;
  const int error = errno;
  if (optional && error == ENOENT) return;
  throw oxa::ResultCodeException(__FILE_NAME__, __LINE__, oxa::posix::ResultFromErrno(error),
                                 u"Failed to backup corrupted db");
}

void RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return;
  throw oxa::ResultCodeException(__FILE_NAME__, __LINE__, oxa::posix::ResultFromErrno(errno),
                                 u"Failed to remove corrupted db");
}

}  // namespace

SqliteFactory::~SqliteFactory() = default;

std::string SqliteFactory::GetDbPath() {
  if (!m_databasePath.empty()) return m_databasePath;
  oxa::string16_t path;
  oxa::objptr_t<oxa::IEnvironment> environment;
  bool expanded = false;
  if (GetServiceLocator() &&
      oxa::Succeeded(GetServiceLocator()->GetInterface(oxa::iid_of<oxa::IEnvironment>, 0, environment.receive())) &&
      environment)
    expanded = oxa::Succeeded(environment->ExpandEnvironmentVars(kDatabasePathTemplate, path));
  std::string utf8;
  if (!expanded) {
    utf8 = kFallbackDatabasePath;
  } else if (oxa::Failed(oxa::detail::ConvertToContainer<oxa::text::Utf16CharConverter, oxa::text::Utf8CharConverter>::Do(
                 oxa::types::range_t<const char16_t*>(path.data(), path.data() + path.size()), utf8, 0))) {
    throw std::bad_cast();
  }
  m_databasePath = utf8;
  return m_databasePath;
}

oxa::result_t SqliteFactory::FinishConstruction() noexcept {
  try {
    m_databaseMutex = std::make_shared<CriticalSection>();
    const std::string path = GetDbPath();
    if (OpenDatabase(path) == OpenOutcome::kOpened) {
      m_openResult = oxa::sOk;
      return oxa::sOk;
    }
    MoveDamagedFileAside(path);
    Trace(GetTracer(), oxa::ITracer::kInfo, "Database file was copied to .bak");
    if (OpenDatabase(path) == OpenOutcome::kDamaged) return oxa::eFail;
    m_openResult = sDatabaseRecreated;
    return m_openResult;
  } catch (...) {
    const oxa::result_t result = DispatchException(GetServiceLocator(), "SqliteFactory.FinalConstruct");
    // A file that could not be opened at all reports why (missing folder, no access).
    try {
      throw;
    } catch (const SqliteException& e) {
      if (e.SystemErrno() != 0 && (e.SqliteCode() & 0xff) == SQLITE_CANTOPEN)
        return oxa::posix::ResultFromErrno(e.SystemErrno());
    } catch (...) {
    }
    return result;
  }
}

SqliteFactory::OpenOutcome SqliteFactory::OpenDatabase(const std::string& path) {
  try {
    m_connection.reset();
    m_connection = std::make_shared<SqliteConnection>(path, GetServiceLocator(), m_databaseMutex, true);
    if (!CheckIntegrity()) {
      Trace(GetTracer(), oxa::ITracer::kError, "Integrity check FAILED. Database file was found corrupted");
      return OpenOutcome::kDamaged;
    }
    SqliteConnection& connection = *m_connection;
    StatementPtr create;
    PQ_CHECK_SQLITE(connection.Prepare(kQueueInfoTableText, create), SQLITE_OK,
                    u"Failed to prepare CREATE TABLE statement", connection);
    PQ_CHECK_SQLITE(connection.Step(create.get()), SQLITE_DONE, u"Failed to execute CREATE TABLE statement", connection);
    create.reset();
    RepairQueues();
    return OpenOutcome::kOpened;
  } catch (const SqliteException& e) {
    // Only damaged contents make the file count as lost; a lock, a missing file or any
    // other failure keeps the data and fails the construction.
    if (!e.IsDamage()) throw;
    Trace(GetTracer(), oxa::ITracer::kError, "Database file was found corrupted:", static_cast<const oxa::Exception&>(e));
    return OpenOutcome::kDamaged;
  }
}

bool SqliteFactory::CheckIntegrity() {
  Trace(GetTracer(), oxa::ITracer::kInfo, "Check database integrity");
  SqliteConnection& connection = *m_connection;
  StatementPtr statement;
  PQ_CHECK_SQLITE(connection.Prepare("PRAGMA integrity_check", statement), SQLITE_OK,
                  u"Failed to prepare PRAGMA integrity_check statement", connection);
  int rc = connection.Step(statement.get());
  if (rc != SQLITE_ROW) {
    // A failure to read the file is told apart from a check that found nothing.
    if (rc != SQLITE_DONE) PQ_CHECK_SQLITE(rc, SQLITE_ROW, u"Failed to execute PRAGMA integrity_check", connection);
    Trace(GetTracer(), oxa::ITracer::kError, "Database integrity check returns no rows");
    return false;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
  const std::string verdict = text ? text : "";
  if (verdict != "ok") {
    Trace(GetTracer(), oxa::ITracer::kError, "Database integrity check FAIL: ", verdict);
    return false;
  }
  rc = connection.Step(statement.get());
  if (rc != SQLITE_DONE) {
    Trace(GetTracer(), oxa::ITracer::kError, "Database integrity check FAIL too many rows");
    return false;
  }
  return true;
}

void SqliteFactory::RepairQueues() {
  SqliteConnection& connection = *m_connection;
  std::map<std::string, std::int64_t> sizes;  // name and stored size, ordered by name
  {
    StatementPtr select;
    PQ_CHECK_SQLITE(connection.Prepare("SELECT queueName, size FROM QueueInfoTable", select), SQLITE_OK,
                    u"Failed to prepare SELECT statement", connection);
    int rc;
    while ((rc = connection.Step(select.get())) == SQLITE_ROW) {
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
      const int length = sqlite3_column_bytes(select.get(), 0);
      sizes[std::string(name ? name : "", name ? static_cast<std::size_t>(length) : 0)] =
          sqlite3_column_int64(select.get(), 1);
    }
    PQ_CHECK_SQLITE(rc, SQLITE_DONE, u"Failed to execute SELECT statement", connection);
  }
  for (const auto& entry : sizes) {
    const std::string& table = entry.first;
    // Each queue is reset and recounted in one write transaction, so that a record pushed
    // meanwhile by another process is either counted or added after the recount.
    ScopedTransaction transaction(connection, GetServiceLocator());
    std::int64_t actual = 0;
    // A queue whose producer failed before its table was made has a row and no table: it
    // holds nothing.
    if (TableExists(connection, table)) {
      const std::string quoted = QuoteIdentifier(table);
      StatementPtr reset;
      PQ_CHECK_SQLITE(connection.Prepare("UPDATE " + quoted + " SET isRead = 0 WHERE isRead IS NOT 0", reset),
                      SQLITE_OK, u"Failed to prepare UPDATE statement", connection);
      PQ_CHECK_SQLITE(connection.Step(reset.get()), SQLITE_DONE, u"Failed to execute UPDATE statement", connection);
      StatementPtr sum;
      PQ_CHECK_SQLITE(connection.Prepare("SELECT sum(length(data)) FROM " + quoted, sum), SQLITE_OK,
                      u"Failed to prepare SELECT statement", connection);
      PQ_CHECK_SQLITE(connection.Step(sum.get()), SQLITE_ROW, u"Failed to execute SELECT statement", connection);
      actual = sqlite3_column_int64(sum.get(), 0);
    }
    // Written only when it differs.
    StatementPtr update;
    PQ_CHECK_SQLITE(
        connection.Prepare("UPDATE QueueInfoTable SET size = ?1 WHERE queueName = ?2 AND size IS NOT ?1", update),
        SQLITE_OK, u"Failed to prepare UPDATE statement", connection);
    PQ_CHECK_SQLITE(sqlite3_bind_int64(update.get(), 1, actual), SQLITE_OK,
                    u"Failed to bind queue size to UPDATE statement", connection);
    PQ_CHECK_SQLITE(sqlite3_bind_text64(update.get(), 2, table.data(), table.size(), SQLITE_STATIC, SQLITE_UTF8),
                    SQLITE_OK, u"Failed to bind queue name", connection);
    PQ_CHECK_SQLITE(connection.Step(update.get()), SQLITE_DONE, u"Failed to execute UPDATE statement", connection);
    update.reset();
    transaction.Commit();
  }
}

void SqliteFactory::MoveDamagedFileAside(const std::string& path) {
  m_connection.reset();
  // The log goes with the file: left behind, it would be replayed into the new database.
  MoveFile(path, path + ".bak", false);
  MoveFile(path + "-wal", path + ".bak-wal", true);
  RemoveFile(path + "-shm");
}

QueueEntry& SqliteFactory::GetQueueEntry(const std::string& tableName) {
  auto it = m_queues.find(tableName);
  if (it != m_queues.end()) return it->second;
  QueueEntry entry;
  entry.m_mutex = std::make_shared<CriticalSection>();
  entry.m_connection = std::make_shared<SqliteConnection>(GetDbPath(), GetServiceLocator(), entry.m_mutex, false);
  return m_queues.emplace(tableName, std::move(entry)).first->second;
}

void SqliteFactory::EnsureQueueInfoRow(const std::string& tableName, QueueEntry& entry) {
  CriticalSectionLock lock(*entry.m_mutex);
  SqliteConnection& connection = *entry.m_connection;
  ScopedTransaction transaction(connection, GetServiceLocator());
  {
    StatementPtr insert;
    PQ_CHECK_SQLITE(connection.Prepare("INSERT OR IGNORE INTO QueueInfoTable (queueName, size) VALUES (?1, 0)", insert),
                    SQLITE_OK, u"Failed to prepare INSERT statement", connection);
    PQ_CHECK_SQLITE(
        sqlite3_bind_text64(insert.get(), 1, tableName.data(), tableName.size(), SQLITE_STATIC, SQLITE_UTF8),
        SQLITE_OK, u"Failed to bind queue name", connection);
    PQ_CHECK_SQLITE(connection.Step(insert.get()), SQLITE_DONE, u"Failed to execute INSERT statement", connection);
  }
  transaction.Commit();
}

void SqliteFactory::CreateQueue(const std::string& tableName, QueueEntry& entry, std::uint32_t limit, oxa::iid_t iid,
                                void** out) {
  using QueueObject = oxa::Object<SqliteQueue, oxa::SimpleObjectFactory>;
  QueueObject* created = nullptr;
  oxa::result_t r = QueueObject::Create(GetServiceLocator(), &created);
  if (oxa::Failed(r)) throw oxa::SystemException(__FILE_NAME__, __LINE__, r, u"CreateInstance of SqliteQueue failed");
  oxa::objptr_t<IQueueAckConsumer> queue = oxa::objptr_t<IQueueAckConsumer>::adopt(created);
  r = created->Init(tableName, limit, entry.m_connection, entry.m_mutex);
  if (oxa::Failed(r)) throw oxa::SystemException(__FILE_NAME__, __LINE__, r, u"Init of SqliteQueue failed");
  r = created->QueryInterface(iid, out);
  if (oxa::Failed(r)) throw oxa::SystemException(__FILE_NAME__, __LINE__, r, u"Unsupported interface requested");
}

oxa::result_t SqliteFactory::CreateAckConsumer(const oxa::string8_t& prefix, const oxa::string8_t& name,
                                               IQueueAckConsumer** out) {
  try {
    if (!out) return oxa::eInvalidArgument;
    CriticalSectionLock lock(m_mutex);
    const std::string table = std::string(prefix.view()) + std::string(name.view());
    QueueEntry& entry = GetQueueEntry(table);
    oxa::objptr_t<IQueueAckConsumer> consumer;
    CreateQueue(table, entry, 0, oxa::iid_of<IQueueAckConsumer>, consumer.receive());
    *out = consumer.detach();
    if (entry.m_flags & kConsumerMade) return oxa::sOk;
    entry.m_flags |= kConsumerMade;
    return m_openResult;
  } catch (...) {
    return DispatchException(GetServiceLocator(), "CreateAckConsumer");
  }
}

oxa::result_t SqliteFactory::CreateProducer(const oxa::string8_t& prefix, const oxa::string8_t& name,
                                            std::uint32_t limit, IQueueProducer** out) {
  try {
    if (!out) return oxa::eInvalidArgument;
    CriticalSectionLock lock(m_mutex);
    const std::string table = std::string(prefix.view()) + std::string(name.view());
    QueueEntry& entry = GetQueueEntry(table);
    EnsureQueueInfoRow(table, entry);
    oxa::objptr_t<IQueueProducer> producer;
    CreateQueue(table, entry, limit, oxa::iid_of<IQueueProducer>, producer.receive());
    *out = producer.detach();
    if (entry.m_flags & kProducerMade) return oxa::sOk;
    entry.m_flags |= kProducerMade;
    return m_openResult;
  } catch (...) {
    return DispatchException(GetServiceLocator(), "CreateProducer");
  }
}

oxa::result_t SqliteFactory::CreateManager(const oxa::string8_t& prefix, IQueueManager** out) {
  try {
    if (!out) return oxa::eInvalidArgument;
    CriticalSectionLock lock(m_mutex);
    using ManagerObject = oxa::Object<QueueManager, oxa::SimpleObjectFactory>;
    ManagerObject* created = nullptr;
    oxa::result_t r = ManagerObject::Create(GetServiceLocator(), &created);
    if (oxa::Failed(r))
      throw oxa::SystemException(__FILE_NAME__, __LINE__, r, u"CreateInstance of QueueManager failed");
    oxa::objptr_t<IQueueManager> manager = oxa::objptr_t<IQueueManager>::adopt(created);
    r = created->Init(m_connection, m_databaseMutex, std::string(prefix.view()));
    if (oxa::Failed(r)) throw oxa::SystemException(__FILE_NAME__, __LINE__, r, u"Init of QueueManager failed");
    oxa::objptr_t<IQueueManager> result;
    r = created->QueryInterface(oxa::iid_of<IQueueManager>, result.receive());
    if (oxa::Succeeded(r)) *out = result.detach();
    return r;
  } catch (...) {
    return DispatchException(GetServiceLocator(), "CreateManager");
  }
}

oxa::result_t GetObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid, oxa::IObjectFactory** out) {
  if (!out) return oxa::eInvalidArgument;
  *out = nullptr;
  if (clsid != kClsidSqliteFactory) return oxa::eNotImplemented;
  return oxa::CreateClassFactory<SqliteFactory>(locator, oxa::iid_of<oxa::IObjectFactory>, reinterpret_cast<void**>(out));
}

}  // namespace persistent_queue
