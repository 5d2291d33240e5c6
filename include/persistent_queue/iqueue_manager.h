// Administration of the queues under one prefix.
#pragma once

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/vector.h"

namespace persistent_queue {

class IQueueManager : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x02ff4a7cu);

  // Deletes every record of the queue prefix + name, waiting and handed out alike, and
  // sets its byte size to 0, both in one transaction. 0 also when no such queue exists; a
  // failure code when the database refuses (nothing is then deleted).
  virtual oxa::result_t PurgeQueue(const oxa::string8_t& name) = 0;
  // Replaces the contents of names with the names (prefix cut off) of the queues whose
  // full names begin with the prefix byte for byte, in ascending order of the full name.
  // On failure names is left as it was.
  virtual oxa::result_t EnumerateQueues(oxa::types::vector_t<oxa::string8_t>& names) = 0;

 protected:
  ~IQueueManager() = default;
};

}  // namespace persistent_queue
