// The contract between the worker loop and the thread source that owns the worker: the
// loop reports what happened and the source decides the worker's next action.
#pragma once

#include "oxa/rtl/result_codes.h"

namespace oxa::threadpool {

struct IdleSlot;
struct WorkerContext;

// Not an IObject: every thread source implements it and the worker loop calls it.
class ITaskQueue {
 public:
  // Once, when the worker loop begins; a failure ends the worker.
  virtual result_t OnThreadStart(WorkerContext* context) = 0;
  // Once for each worker whose start failed.
  virtual result_t OnThreadLost() = 0;
  // After each task and at the start: completes the finished task, picks the next one.
  virtual result_t GetNextTask(WorkerContext* context) = 0;
  // After the worker's event was set.
  virtual result_t OnWakeUp(IdleSlot* slot, WorkerContext* context) = 0;
  // When the timed idle wait expired.
  virtual result_t OnIdleTimeout(IdleSlot* slot, WorkerContext* context) = 0;
  // When a wait returned an error.
  virtual result_t OnWaitFailed(IdleSlot* slot, WorkerContext* context) = 0;
  // Once, after the loop ended.
  virtual result_t OnThreadExit(WorkerContext* context) = 0;
  // A constant name of the source.
  virtual const char* GetName() = 0;

 protected:
  ~ITaskQueue() = default;
};

}  // namespace oxa::threadpool

namespace oxa::threadpool {

// The ITaskQueue of a thread source, kept as a member: it forwards every call of the
// worker loop to the owner's non-virtual operations of the same names. Workers thus never
// dispatch through the owner's own virtual table, which the owner's destructors rewrite
// before the destructor body has stopped the workers.
template <class Owner>
class TaskQueueAdapter final : public ITaskQueue {
 public:
  explicit TaskQueueAdapter(Owner* owner) noexcept : m_owner(owner) {}
  TaskQueueAdapter(const TaskQueueAdapter&) = delete;
  TaskQueueAdapter& operator=(const TaskQueueAdapter&) = delete;

  result_t OnThreadStart(WorkerContext* context) override { return m_owner->OnThreadStart(context); }
  result_t OnThreadLost() override { return m_owner->OnThreadLost(); }
  result_t GetNextTask(WorkerContext* context) override { return m_owner->GetNextTask(context); }
  result_t OnWakeUp(IdleSlot* slot, WorkerContext* context) override { return m_owner->OnWakeUp(slot, context); }
  result_t OnIdleTimeout(IdleSlot* slot, WorkerContext* context) override {
    return m_owner->OnIdleTimeout(slot, context);
  }
  result_t OnWaitFailed(IdleSlot* slot, WorkerContext* context) override {
    return m_owner->OnWaitFailed(slot, context);
  }
  result_t OnThreadExit(WorkerContext* context) override { return m_owner->OnThreadExit(context); }
  const char* GetName() override { return m_owner->GetName(); }

 private:
  Owner* m_owner;
};

}  // namespace oxa::threadpool
