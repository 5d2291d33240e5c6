// The scheduler's two runnables: the timer task, which the framework timer runs when the
// nearest firing time comes, and the callback task, one per fired schedule in
// asynchronous mode. Each holds a plain pointer to the implementation, which cancels and
// waits for them before it goes.
#pragma once

#include <atomic>

#include "oxa/irunnable.h"
#include "oxa/itracer.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"
#include "schedule_container.h"

namespace oxa::scheduler {

class SchedulerImpl;
class IProcessSchedule;

class SchedulerTimerTask : public IRunnable, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IRunnable>;
  SchedulerTimerTask(SchedulerImpl* impl, ITracer* tracer) noexcept : m_impl(impl), m_tracer(tracer) {}
  result_t Run(std::int32_t threadContext) override;
  void Detach() noexcept { m_impl.store(nullptr); }

 private:
  std::atomic<SchedulerImpl*> m_impl;
  objptr_t<ITracer> m_tracer;
};

class SchedulerCallbackTask : public IRunnable, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IRunnable>;
  SchedulerCallbackTask(IProcessSchedule* impl, ITracer* tracer, const FiredSchedule& fired) noexcept
      : m_impl(impl), m_tracer(tracer), m_fired(fired) {}
  result_t Run(std::int32_t threadContext) override;

 private:
  IProcessSchedule* m_impl;
  objptr_t<ITracer> m_tracer;
  FiredSchedule m_fired;
};

}  // namespace oxa::scheduler
