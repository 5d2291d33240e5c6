// The limits of an incoming request queue (or of a server's shared queue), read and set
// while it runs.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"

namespace oxa::remoting {

struct QueueLimits {
  // Threads that serve requests at the same time.
  std::uint32_t maxProcessorThreads = 0;
  // Requests that may wait beyond the running ones.
  std::uint32_t maxRequestQueueLength = 0;

  friend bool operator==(const QueueLimits&, const QueueLimits&) = default;
};

class IQueueLimits : public IObject {
 public:
  OXA_INTERFACE_ID(0x87b88c4du);
  virtual result_t SetQueueLimits(const QueueLimits* limits) = 0;
  virtual result_t GetQueueLimits(QueueLimits* limits) = 0;

 protected:
  ~IQueueLimits() = default;
};

}  // namespace oxa::remoting
