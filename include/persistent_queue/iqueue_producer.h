// The producing side of one named persistent queue.
#pragma once

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/vector.h"

namespace persistent_queue {

class IQueueProducer : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x7c92a48cu);

  // Appends one record. 0 when stored; 1 when the record is empty (nothing is stored);
  // 0x80000062 when the record would take the queue's byte size over this producer's
  // limit; another failure code when the database refuses the write.
  virtual oxa::result_t Push(const oxa::types::vector_t<unsigned char>& data) = 0;

 protected:
  ~IQueueProducer() = default;
};

}  // namespace persistent_queue
