// Administration of the queues under one prefix, on the factory's main connection and
// under the factory's database lock (which it keeps alive after the factory is gone).
#pragma once

#include <string>

#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"
#include "persistent_queue/iqueue_manager.h"
#include "persistent_queue/sqlite_connection.h"

namespace persistent_queue {

class QueueManager : public IQueueManager, public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = oxa::interface_list<IQueueManager>;

  explicit QueueManager(oxa::IServiceLocator* locator) : ObjectRootEx(locator) {}

  oxa::result_t Init(SqliteConnectionPtr connection, CriticalSectionPtr mutex, const std::string& prefix) noexcept;

  oxa::result_t PurgeQueue(const oxa::string8_t& name) override;
  oxa::result_t EnumerateQueues(oxa::types::vector_t<oxa::string8_t>& names) override;

 private:
  std::string m_prefix;
  SqliteConnectionPtr m_connection;
  CriticalSectionPtr m_mutex;
};

}  // namespace persistent_queue
