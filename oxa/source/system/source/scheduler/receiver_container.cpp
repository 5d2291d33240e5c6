#include "receiver_container.h"

#include <algorithm>

#include "sched_trace.h"
#include "schedule_text.h"

namespace oxa::scheduler {

std::vector<ReceiverContainer::Pair>::iterator ReceiverContainer::LowerBound(const guid_t& id) {
  return std::lower_bound(m_receivers.begin(), m_receivers.end(), id,
                          [](const Pair& p, const guid_t& key) { return p.first < key; });
}

result_t ReceiverContainer::AttachReceiver(const guid_t& id, IScheduleReceiver* receiver) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (SchedTrace t(m_tracer, ITracer::kInfo); t) {
    t.s() << "attached receiver: ";
    WriteGuid(t.s(), id);
    t.s() << " = " << static_cast<const void*>(receiver);
  }
  const auto it = LowerBound(id);
  if (it != m_receivers.end() && it->first == id) {
    it->second = objptr_t<IScheduleReceiver>(receiver);
  } else {
    m_receivers.insert(it, Pair(id, objptr_t<IScheduleReceiver>(receiver)));
  }
  return sOk;
}

result_t ReceiverContainer::DetachReceiver(const guid_t& id) {
  objptr_t<IScheduleReceiver> removed;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (SchedTrace t(m_tracer, ITracer::kInfo); t) {
    t.s() << "detached receiver: ";
    WriteGuid(t.s(), id);
  }
  const auto it = LowerBound(id);
  if (it == m_receivers.end() || !(it->first == id)) return sFalse;
  removed = std::move(it->second);
  m_receivers.erase(it);
  return sOk;
}

result_t ReceiverContainer::GetReceivers(types::vector_t<guid_t>* ids) {
  if (!ids) return eInvalidArgument;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  for (const Pair& p : m_receivers) ids->push_back(p.first);
  return sOk;
}

result_t ReceiverContainer::GetReceiver(const guid_t& id, IScheduleReceiver** receiver) {
  if (!receiver) return eInvalidArgument;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  const auto it = LowerBound(id);
  const bool found = it != m_receivers.end() && it->first == id;
  if (SchedTrace t(m_tracer, ITracer::kDebug); t) {
    t.s() << "get receiver: ";
    WriteGuid(t.s(), id);
    if (found)
      t.s() << " = " << static_cast<const void*>(it->second.get());
    else
      t.s() << " = <not found>";
  }
  if (!found) {
    *receiver = nullptr;
    return eNotFound;
  }
  *receiver = objptr_t<IScheduleReceiver>(it->second).detach();
  return sOk;
}

bool ReceiverContainer::FindReceiver(const guid_t& id) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  const auto it = LowerBound(id);
  const bool found = it != m_receivers.end() && it->first == id;
  if (SchedTrace t(m_tracer, ITracer::kDebug); t) {
    t.s() << "find receiver: ";
    WriteGuid(t.s(), id);
    t.s() << (found ? " = <found>" : " = <not found>");
  }
  return found;
}

}  // namespace oxa::scheduler
