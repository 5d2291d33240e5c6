#include "persistent_queue/queue_manager.h"

#include <sqlite3.h>

#include <cstring>

#include "persistent_queue/dispexceptions.h"
#include "persistent_queue/scoped_transaction.h"
#include "persistent_queue/sqlite_exception.h"

namespace persistent_queue {

oxa::result_t QueueManager::Init(SqliteConnectionPtr connection, CriticalSectionPtr mutex,
                                 const std::string& prefix) noexcept {
  m_connection = std::move(connection);
  m_mutex = std::move(mutex);
  try {
    m_prefix = prefix;
  } catch (...) {
    return DispatchException(GetServiceLocator(), "Init");
  }
  return oxa::sOk;
}

oxa::result_t QueueManager::PurgeQueue(const oxa::string8_t& name) {
  try {
    CriticalSectionLock lock(*m_mutex);
    SqliteConnection& connection = *m_connection;
    const std::string table = m_prefix + std::string(name.data(), name.size());
    // The records and the queue's size go together: a failure leaves both as they were.
    ScopedTransaction transaction(connection, GetServiceLocator());
    bool exists = false;
    {
      StatementPtr statement;
      PQ_CHECK_SQLITE(connection.Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", statement),
                      SQLITE_OK, u"Failed to prepare SELECT statement", connection);
      PQ_CHECK_SQLITE(sqlite3_bind_text64(statement.get(), 1, table.data(), table.size(), SQLITE_STATIC, SQLITE_UTF8),
                      SQLITE_OK, u"Failed to bind queue name", connection);
      const int rc = connection.Step(statement.get());
      if (rc != SQLITE_DONE) PQ_CHECK_SQLITE(rc, SQLITE_ROW, u"Failed to execute SELECT statement", connection);
      exists = rc == SQLITE_ROW;
    }
    // A queue that was never made has nothing to purge.
    if (!exists) return oxa::sOk;
    connection.Execute("DELETE FROM " + QuoteIdentifier(table));
    {
      StatementPtr statement;
      PQ_CHECK_SQLITE(connection.Prepare("UPDATE QueueInfoTable SET size = 0 WHERE queueName = ?1", statement),
                      SQLITE_OK, u"Failed to prepare UPDATE statement", connection);
      PQ_CHECK_SQLITE(sqlite3_bind_text64(statement.get(), 1, table.data(), table.size(), SQLITE_STATIC, SQLITE_UTF8),
                      SQLITE_OK, u"Failed to bind queue name", connection);
      PQ_CHECK_SQLITE(connection.Step(statement.get()), SQLITE_DONE, u"Failed to execute UPDATE statement", connection);
    }
    transaction.Commit();
    return oxa::sOk;
  } catch (...) {
    return DispatchException(GetServiceLocator(), "PurgeQueue");
  }
}

oxa::result_t QueueManager::EnumerateQueues(oxa::types::vector_t<oxa::string8_t>& names) {
  try {
    CriticalSectionLock lock(*m_mutex);
    SqliteConnection& connection = *m_connection;
    oxa::types::vector_t<oxa::string8_t> found(names.get_allocator());
    // The prefix is compared byte for byte here rather than as an SQL pattern, so that
    // "%", "_" and letter case in a prefix match only themselves.
    StatementPtr statement;
    int rc = connection.Prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", statement);
    if (rc == SQLITE_OK) {
      while ((rc = connection.Step(statement.get())) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        const auto length = static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 0));
        if (!text || length < m_prefix.size() || std::memcmp(text, m_prefix.data(), m_prefix.size()) != 0) continue;
        found.push_back(oxa::string8_t(text + m_prefix.size(), static_cast<std::uint32_t>(length - m_prefix.size())));
      }
    }
    PQ_CHECK_SQLITE(rc, SQLITE_DONE, u"Failed to enumerate tables", connection);
    names.swap(found);
    return oxa::sOk;
  } catch (...) {
    return DispatchException(GetServiceLocator(), "EnumerateQueues");
  }
}

}  // namespace persistent_queue
