// The object a client creates by class id 0x6bbea5ca to reach the persistent queues. Its
// second construction step finds the database file, opens it, checks it and repairs the
// queue state that an earlier run left behind: records handed out and never acknowledged
// wait again, and each queue's stored byte size is recomputed.
//
// A file whose contents are damaged (SQLITE_CORRUPT, SQLITE_NOTADB or a failed integrity
// check) is moved aside to "<file>.bak" (its "-wal" log to "<file>.bak-wal") and a new
// database is made; the first producer and consumer of each queue then receive
// sDatabaseRecreated. Any other failure (a file that is locked past the busy timeout,
// unreadable, or in a missing folder) fails the construction and leaves the file alone.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "oxa/iobject_factory.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"
#include "persistent_queue/iqueue_factory.h"
#include "persistent_queue/sqlite_connection.h"

namespace persistent_queue {

// The file's name under the data folder, and where it goes without an environment service.
inline constexpr const char16_t* kDatabasePathTemplate = u"%Data%/persistent_q.db";
inline constexpr const char* kFallbackDatabasePath = "./persistent_q.db";
inline constexpr const char* kQueueInfoTableText =
    "CREATE TABLE IF NOT EXISTS  QueueInfoTable (queueName TEXT PRIMARY KEY, size INTEGER);";

// One queue's lock and connection, shared by every queue object of that queue.
struct QueueEntry {
  CriticalSectionPtr m_mutex;
  SqliteConnectionPtr m_connection;
  // Bit 0: a producer was made; bit 1: a consumer was made.
  std::uint32_t m_flags = 0;
};

class SqliteFactory : public IQueueFactory, public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = oxa::interface_list<IQueueFactory>;
  using creation_policy = oxa::LocatorObjectFactory;

  explicit SqliteFactory(oxa::IServiceLocator* locator) : ObjectRootEx(locator) {}
  ~SqliteFactory();

  // The second construction step: 0, sDatabaseRecreated, or a failure code.
  oxa::result_t FinishConstruction() noexcept;

  oxa::result_t CreateAckConsumer(const oxa::string8_t& prefix, const oxa::string8_t& name,
                                  IQueueAckConsumer** out) override;
  oxa::result_t CreateProducer(const oxa::string8_t& prefix, const oxa::string8_t& name, std::uint32_t limit,
                               IQueueProducer** out) override;
  oxa::result_t CreateManager(const oxa::string8_t& prefix, IQueueManager** out) override;

 private:
  enum class OpenOutcome { kOpened, kDamaged };

  std::string GetDbPath();
  OpenOutcome OpenDatabase(const std::string& path);
  bool CheckIntegrity();
  void RepairQueues();
  void MoveDamagedFileAside(const std::string& path);
  QueueEntry& GetQueueEntry(const std::string& tableName);
  void EnsureQueueInfoRow(const std::string& tableName, QueueEntry& entry);
  void CreateQueue(const std::string& tableName, QueueEntry& entry, std::uint32_t limit, oxa::iid_t iid, void** out);

  SqliteConnectionPtr m_connection;
  CriticalSectionPtr m_databaseMutex;
  std::string m_databasePath;
  oxa::result_t m_openResult = oxa::sOk;
  CriticalSection m_mutex;
  std::map<std::string, QueueEntry> m_queues;
};

// The persistent queue's class-id lookup: a new class factory of SqliteFactory for
// kClsidSqliteFactory; any other id gives a null factory and 0x80000043.
oxa::result_t GetObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid, oxa::IObjectFactory** out);

}  // namespace persistent_queue
