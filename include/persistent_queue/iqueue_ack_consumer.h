// The consuming side of one named persistent queue: a record handed out by Pop stays in
// the queue until it is acknowledged; reverted, or not acknowledged before the next start
// of a queue factory, it is delivered again (delivery is at least once).
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/vector.h"

namespace persistent_queue {

class IQueueAckConsumer : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x218626d5u);

  // Hands out the oldest waiting record: its bytes replace the contents of data and id
  // receives its id. 0 when a record was handed out; 1 when none waits (the outputs are
  // left as they were); a failure code otherwise.
  virtual oxa::result_t Pop(oxa::types::vector_t<unsigned char>& data, std::int64_t& id) = 0;
  // Deletes the record with this id. 0, or a failure code (an unknown id fails).
  virtual oxa::result_t Ack(const std::int64_t id) = 0;
  // Makes the handed-out record with this id wait again. 0 (also for an unknown id), or a
  // failure code.
  virtual oxa::result_t Revert(const std::int64_t id) = 0;

 protected:
  ~IQueueAckConsumer() = default;
};

}  // namespace persistent_queue
