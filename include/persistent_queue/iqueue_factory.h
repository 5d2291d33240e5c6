// Entry to the persistent queues: named queues of byte records kept in one SQLite file,
// "%Data%/persistent_q.db". A queue is named by a prefix and a name; its full name is the
// two joined, so a prefix "a" with a name "bc" and a prefix "ab" with a name "c" address
// the same queue.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/string.h"
#include "persistent_queue/iqueue_ack_consumer.h"
#include "persistent_queue/iqueue_manager.h"
#include "persistent_queue/iqueue_producer.h"

namespace persistent_queue {

// The class that a client creates by id to reach the queues.
inline constexpr oxa::clsid_t kClsidSqliteFactory = 0x6bbea5cau;

// Success code of the first producer and the first consumer of a queue when the factory
// had to move a damaged database file aside and start a new one: the queue's earlier
// records are gone (they stay in the ".bak" file).
inline constexpr oxa::result_t sDatabaseRecreated = oxa::MakeResult(0x20000001u);

class IQueueFactory : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x03ed713cu);

  // A consumer of the queue prefix + name. 0, or sDatabaseRecreated for the first
  // consumer of that queue made by this factory after a recreation; a failure code
  // otherwise (out is then not to be used).
  virtual oxa::result_t CreateAckConsumer(const oxa::string8_t& prefix, const oxa::string8_t& name,
                                          IQueueAckConsumer** out) = 0;
  // A producer of the queue prefix + name that refuses a record taking the queue's byte
  // size over limit (0: no limit). Results as for CreateAckConsumer.
  virtual oxa::result_t CreateProducer(const oxa::string8_t& prefix, const oxa::string8_t& name,
                                       std::uint32_t limit, IQueueProducer** out) = 0;
  // A manager of the queues whose full names begin with prefix.
  virtual oxa::result_t CreateManager(const oxa::string8_t& prefix, IQueueManager** out) = 0;

 protected:
  ~IQueueFactory() = default;
};

}  // namespace persistent_queue
