// One named queue as its producers and consumers see it: each record is a row of the
// queue's own table (isRead INTEGER, data BLOB; the rowid is the record's id), and the
// queue's byte size is kept in its QueueInfoTable row. Every operation holds the queue's
// lock and runs in one write transaction, so a failed operation changes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"
#include "persistent_queue/iqueue_ack_consumer.h"
#include "persistent_queue/iqueue_producer.h"
#include "persistent_queue/sqlite_connection.h"

namespace persistent_queue {

class SqliteQueue : public IQueueAckConsumer,
                    public IQueueProducer,
                    public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = oxa::interface_list<IQueueAckConsumer, IQueueProducer>;

  explicit SqliteQueue(oxa::IServiceLocator* locator) : ObjectRootEx(locator) {}
  ~SqliteQueue();
  SqliteQueue(const SqliteQueue&) = delete;
  SqliteQueue& operator=(const SqliteQueue&) = delete;

  // Called once right after construction: keeps the arguments and creates the queue's
  // table when it does not exist. 0, or a failure code.
  oxa::result_t Init(const std::string& tableName, std::uint32_t maxSize, SqliteConnectionPtr connection,
                     CriticalSectionPtr mutex) noexcept;

  oxa::result_t Push(const oxa::types::vector_t<unsigned char>& data) override;
  oxa::result_t Pop(oxa::types::vector_t<unsigned char>& data, std::int64_t& id) override;
  oxa::result_t Ack(const std::int64_t id) override;
  oxa::result_t Revert(const std::int64_t id) override;

 private:
  enum Slot { kInsert, kSelectNext, kMarkRead, kMarkUnread, kDelete, kLength, kSize, kSizeUp, kSizeDown, kSlots };

  // The cached statement of a slot, prepared on first use.
  sqlite3_stmt* Statement(Slot slot);
  void BindTableName(sqlite3_stmt* statement, int index);

  CriticalSectionPtr m_mutex;
  std::string m_tableName;
  std::uint32_t m_maxSize = 0;
  SqliteConnectionPtr m_connection;
  std::array<StatementPtr, kSlots> m_statements;
};

}  // namespace persistent_queue
