// The attached receivers of the scheduler, by receiver id: a sorted table searched by
// bisection, one receiver per id, each held with a reference. Every operation runs under
// the container's own recursive mutex.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include "oxa/itracer.h"
#include "oxa/rtl/guid.h"
#include "oxa/rtl/vector.h"
#include "oxa/scheduler/ischedule_receiver.h"

namespace oxa::scheduler {

class ReceiverContainer {
 public:
  explicit ReceiverContainer(ITracer* tracer) noexcept : m_tracer(tracer) {}

  // Attaches or replaces; 0.
  result_t AttachReceiver(const guid_t& id, IScheduleReceiver* receiver);
  // 0 when removed, 1 when there was none.
  result_t DetachReceiver(const guid_t& id);
  // Appends the ids in ascending order.
  result_t GetReceivers(types::vector_t<guid_t>* ids);
  // The receiver with a reference added; 0x8000004c when none.
  result_t GetReceiver(const guid_t& id, IScheduleReceiver** receiver);
  bool FindReceiver(const guid_t& id);

 private:
  using Pair = std::pair<guid_t, objptr_t<IScheduleReceiver>>;
  std::vector<Pair>::iterator LowerBound(const guid_t& id);

  ITracer* m_tracer;
  std::recursive_mutex m_mutex;
  std::vector<Pair> m_receivers;
};

}  // namespace oxa::scheduler
