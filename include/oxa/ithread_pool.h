// The framework's general thread pool: priorities, unique tasks, waiting for and
// cancelling one task or all tasks, and a per-worker thread context.
#pragma once

#include <cstdint>

#include "oxa/irunnable.h"
#include "oxa/itp_thread_context.h"
#include "oxa/rtl/iobject.h"
#include "oxa/thread_pool_params.h"

namespace oxa {

// Class id of services::ThreadPool, the pool named "ThreadPool1".
inline constexpr clsid_t kClsidThreadPool1 = 0x1b494082u;

class IThreadPool : public IObject {
 public:
  OXA_INTERFACE_ID(0x0bad44ebu);

  // Task states reported by GetTaskState.
  static constexpr std::int32_t kTaskQueued = 0;
  static constexpr std::int32_t kTaskRunning = 1;
  static constexpr std::int32_t kTaskNotInPool = 2;

  // Initialises the pool once; params and context may be null (defaults, no context).
  virtual result_t InitWithContext(const ThreadPoolParams* params, ITPThreadContext* context) = 0;
  virtual result_t GetParams(ThreadPoolParams* params) = 0;
  virtual result_t SetParams(const ThreadPoolParams* params) = 0;
  // Higher priorities run first, equal priorities in arrival order.
  virtual result_t AddTask(IRunnable* task, std::int32_t priority) = 0;
  // As AddTask, but 1 (sFalse) when the task is already queued or running.
  virtual result_t AddTaskUnique(IRunnable* task, std::int32_t priority) = 0;
  // Waits until that task is completed or cancelled; 0 also when it is not in the pool.
  virtual result_t WaitForTask(IRunnable* task) = 0;
  // 0 when cancelled; 1 when the task is not in the pool or already taken by a worker.
  virtual result_t CancelTask(IRunnable* task) = 0;
  virtual result_t GetTaskState(IRunnable* task, std::int32_t* state) = 0;
  virtual result_t WaitForAllTasks() = 0;
  // Cancels every queued task, then waits for the running ones.
  virtual result_t CancelAllTasks() = 0;

 protected:
  ~IThreadPool() = default;
};

}  // namespace oxa
