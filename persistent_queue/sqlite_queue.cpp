#include "persistent_queue/sqlite_queue.h"

#include <sqlite3.h>

#include <vector>

#include "persistent_queue/dispexceptions.h"
#include "persistent_queue/scoped_transaction.h"
#include "persistent_queue/sqlite_exception.h"

namespace persistent_queue {

namespace {

// Resets a cached statement and clears its bindings when its use ends, whatever the
// outcome, so that it holds no lock and no caller's bytes afterwards.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) noexcept : m_statement(statement) {}
  ~StatementUse() {
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  sqlite3_stmt* get() const noexcept { return m_statement; }

 private:
  sqlite3_stmt* m_statement;
};

}  // namespace

SqliteQueue::~SqliteQueue() {
  // Statements go before the connection they were prepared on.
  for (auto& statement : m_statements) statement.reset();
}

oxa::result_t SqliteQueue::Init(const std::string& tableName, std::uint32_t maxSize, SqliteConnectionPtr connection,
                                CriticalSectionPtr mutex) noexcept {
  try {
    m_tableName = tableName;
    m_maxSize = maxSize;
    m_connection = std::move(connection);
    m_mutex = std::move(mutex);
    const std::string sql = "CREATE TABLE IF NOT EXISTS " + QuoteIdentifier(m_tableName) + " (isRead INTEGER, data BLOB)";
    StatementPtr statement;
    PQ_CHECK_SQLITE(m_connection->Prepare(sql, statement), SQLITE_OK, u"Failed to prepare CREATE TABLE statement",
                    *m_connection);
    PQ_CHECK_SQLITE(m_connection->Step(statement.get()), SQLITE_DONE, u"Failed to execute CREATE TABLE statement",
                    *m_connection);
    return oxa::sOk;
  } catch (...) {
    return DispatchException(GetServiceLocator(), "Init");
  }
}

sqlite3_stmt* SqliteQueue::Statement(Slot slot) {
  if (m_statements[slot]) return m_statements[slot].get();
  const std::string table = QuoteIdentifier(m_tableName);
  std::string sql;
  const char16_t* failure = u"Failed to prepare select statement";
  switch (slot) {
    case kInsert:
      sql = "INSERT INTO " + table + " (isRead, data) VALUES (0, ?1)";
      failure = u"Failed to prepare insert statement";
      break;
    case kSelectNext:
      sql = "SELECT rowid, data FROM " + table + " WHERE isRead = 0 ORDER BY rowid LIMIT 1";
      break;
    case kMarkRead:
      sql = "UPDATE " + table + " SET isRead = 1 WHERE rowid = ?1";
      failure = u"Failed to prepare UPDATE statement";
      break;
    case kMarkUnread:
      sql = "UPDATE " + table + " SET isRead = 0 WHERE rowid = ?1";
      failure = u"Failed to prepare UPDATE statement";
      break;
    case kDelete:
      sql = "DELETE FROM " + table + " WHERE rowid = ?1";
      failure = u"Failed to prepare DELETE statement";
      break;
    case kLength:
      sql = "SELECT length(data) FROM " + table + " WHERE rowid = ?1";
      break;
    case kSize:
      sql = "SELECT size FROM QueueInfoTable WHERE queueName = ?1";
      break;
    case kSizeUp:
      sql = "UPDATE QueueInfoTable SET size = size + ?1 WHERE queueName = ?2";
      failure = u"Failed to prepare UPDATE statement";
      break;
    case kSizeDown:
      sql = "UPDATE QueueInfoTable SET size = size - ?1 WHERE queueName = ?2";
      failure = u"Failed to prepare UPDATE statement";
      break;
    case kSlots:
      break;
  }
  StatementPtr statement;
  PQ_CHECK_SQLITE(m_connection->Prepare(sql, statement), SQLITE_OK, failure, *m_connection);
  m_statements[slot] = std::move(statement);
  return m_statements[slot].get();
}

void SqliteQueue::BindTableName(sqlite3_stmt* statement, int index) {
  PQ_CHECK_SQLITE(sqlite3_bind_text64(statement, index, m_tableName.data(), m_tableName.size(), SQLITE_STATIC,
                                      SQLITE_UTF8),
                  SQLITE_OK, u"Failed to bind queue name", *m_connection);
}

oxa::result_t SqliteQueue::Push(const oxa::types::vector_t<unsigned char>& data) {
  if (data.empty()) return oxa::sFalse;
  try {
    CriticalSectionLock lock(*m_mutex);
    ScopedTransaction transaction(*m_connection, GetServiceLocator());
    const auto length = static_cast<std::int64_t>(data.size());
    std::int64_t size = 0;
    {
      StatementUse select(Statement(kSize));
      BindTableName(select.get(), 1);
      PQ_CHECK_SQLITE(m_connection->Step(select.get()), SQLITE_ROW, u"Failed to select data length", *m_connection);
      size = sqlite3_column_int64(select.get(), 0);
    }
    // 64-bit sums: a size near the 32-bit range must not wrap around the limit.
    if (m_maxSize != 0 && size + length > static_cast<std::int64_t>(m_maxSize)) return oxa::eOutOfSpace;
    {
      // The bytes stay the caller's: the statement is reset before Push returns.
      StatementUse insert(Statement(kInsert));
      PQ_CHECK_SQLITE(sqlite3_bind_blob64(insert.get(), 1, data.data(), data.size(), SQLITE_STATIC), SQLITE_OK,
                      u"Failed to bind blob", *m_connection);
      PQ_CHECK_SQLITE(m_connection->Step(insert.get()), SQLITE_DONE, u"Failed to execute INSERT statement",
                      *m_connection);
    }
    {
      StatementUse up(Statement(kSizeUp));
      PQ_CHECK_SQLITE(sqlite3_bind_int64(up.get(), 1, length), SQLITE_OK, u"Failed to bind int", *m_connection);
      BindTableName(up.get(), 2);
      PQ_CHECK_SQLITE(m_connection->Step(up.get()), SQLITE_DONE, u"Failed to execute UPDATE statement", *m_connection);
    }
    transaction.Commit();
    return oxa::sOk;
  } catch (...) {
    return DispatchException(GetServiceLocator(), "Push");
  }
}

oxa::result_t SqliteQueue::Pop(oxa::types::vector_t<unsigned char>& data, std::int64_t& id) {
  try {
    CriticalSectionLock lock(*m_mutex);
    ScopedTransaction transaction(*m_connection, GetServiceLocator());
    std::int64_t rowid = 0;
    oxa::types::vector_t<unsigned char> record(data.get_allocator());
    {
      StatementUse select(Statement(kSelectNext));
      const int rc = m_connection->Step(select.get());
      if (rc == SQLITE_DONE) return oxa::sFalse;
      PQ_CHECK_SQLITE(rc, SQLITE_ROW, u"Failed to execute select statement", *m_connection);
      rowid = sqlite3_column_int64(select.get(), 0);
      const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(select.get(), 1));
      const int count = sqlite3_column_bytes(select.get(), 1);
      if (!bytes) throw SqliteException(__FILE_NAME__, __LINE__, 1, u"Null blob pointer", m_connection->ErrorMessage());
      if (count == 0) throw SqliteException(__FILE_NAME__, __LINE__, 1, u"Empty blob", m_connection->ErrorMessage());
      record.assign(bytes, bytes + count);
    }
    {
      StatementUse mark(Statement(kMarkRead));
      PQ_CHECK_SQLITE(sqlite3_bind_int64(mark.get(), 1, rowid), SQLITE_OK, u"Failed to bind row id", *m_connection);
      PQ_CHECK_SQLITE(m_connection->Step(mark.get()), SQLITE_DONE, u"Failed to execute update statement",
                      *m_connection);
    }
    transaction.Commit();
    data.swap(record);
    id = rowid;
    return oxa::sOk;
  } catch (...) {
    return DispatchException(GetServiceLocator(), "Pop");
  }
}

oxa::result_t SqliteQueue::Ack(const std::int64_t id) {
  try {
    CriticalSectionLock lock(*m_mutex);
    ScopedTransaction transaction(*m_connection, GetServiceLocator());
    std::int64_t length = 0;
    {
      StatementUse select(Statement(kLength));
      PQ_CHECK_SQLITE(sqlite3_bind_int64(select.get(), 1, id), SQLITE_OK, u"Failed to bind rowid", *m_connection);
      PQ_CHECK_SQLITE(m_connection->Step(select.get()), SQLITE_ROW, u"Failed to select data length", *m_connection);
      length = sqlite3_column_int64(select.get(), 0);
    }
    {
      StatementUse remove(Statement(kDelete));
      PQ_CHECK_SQLITE(sqlite3_bind_int64(remove.get(), 1, id), SQLITE_OK, u"Failed to bind row id", *m_connection);
      PQ_CHECK_SQLITE(m_connection->Step(remove.get()), SQLITE_DONE, u"Failed to execute delete statement",
                      *m_connection);
    }
    {
      StatementUse down(Statement(kSizeDown));
      PQ_CHECK_SQLITE(sqlite3_bind_int64(down.get(), 1, length), SQLITE_OK, u"Failed to bind int", *m_connection);
      BindTableName(down.get(), 2);
      PQ_CHECK_SQLITE(m_connection->Step(down.get()), SQLITE_DONE, u"Failed to execute UPDATE statement",
                      *m_connection);
    }
    transaction.Commit();
    return oxa::sOk;
  } catch (...) {
    return DispatchException(GetServiceLocator(), "Ack");
  }
}

oxa::result_t SqliteQueue::Revert(const std::int64_t id) {
  try {
    CriticalSectionLock lock(*m_mutex);
    ScopedTransaction transaction(*m_connection, GetServiceLocator());
    {
      StatementUse mark(Statement(kMarkUnread));
      PQ_CHECK_SQLITE(sqlite3_bind_int64(mark.get(), 1, id), SQLITE_OK, u"Failed to bind rowid", *m_connection);
      PQ_CHECK_SQLITE(m_connection->Step(mark.get()), SQLITE_DONE, u"Failed to update rowid", *m_connection);
    }
    transaction.Commit();
    return oxa::sOk;
  } catch (...) {
    return DispatchException(GetServiceLocator(), "Revert");
  }
}

}  // namespace persistent_queue
