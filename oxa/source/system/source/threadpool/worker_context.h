// The state of one running worker, kept on the worker's stack.
#pragma once

#include <cstdint>

#include "auto_reset_event.h"
#include "idle_slot.h"
#include "locator_holder.h"
#include "oxa/ithread_pool_context.h"
#include "oxa/itracer.h"
#include "runnable_waitable.h"
#include "task_queue.h"

namespace oxa::threadpool {

struct WorkerContext {
  enum Action : std::int32_t {
    kExit = 0,
    kWaitForSignal = 1,
    kWaitWithTimeout = 2,
    kFetchTask = 3,
    kRunTask = 4,
  };

  // Takes the tracer from the holder's locator (none when it has none) and a reference
  // to the holder.
  WorkerContext(LocatorHolder* holder, ITaskQueue* queue) noexcept;
  ~WorkerContext();
  WorkerContext(const WorkerContext&) = delete;
  WorkerContext& operator=(const WorkerContext&) = delete;

  // Makes generator the worker's thread-context generator: the previous one (if any) gets
  // its value back, the new one makes the worker's value. A failure is returned.
  result_t InstallGenerator(IThreadPoolContext* generator) noexcept;
  // Hands the worker's value back to its generator and drops the generator.
  void UninstallGenerator() noexcept;

  // Gets the worker's slot ready for an idle wait: event created (first use) and reset,
  // slot created (first use), pointed at the event and Idle. False when memory is short;
  // the slot is then missing.
  bool PrepareSlot() noexcept;
  // Frees the worker's slot (which must not be listed).
  void FreeSlot() noexcept;

  // Completes the task the worker ran (if any) and drops the worker's reference to it.
  void CompleteCurrent() noexcept;

  // Writes one error line when the tracer accepts level 300.
  void TraceError(const char* text) noexcept;

  // Frees the event and gives back the thread context, holder and tracer.
  void Dispose() noexcept;

  objptr_t<ITracer> tracer;
  LocatorHolder* holder = nullptr;
  objptr_t<IThreadPoolContext> generator;
  AutoResetEvent* event = nullptr;
  RunnableWaitable* current = nullptr;
  ITaskQueue* queue = nullptr;
  IdleSlot* slot = nullptr;
  std::int32_t contextValue = 0;
  std::uint32_t waitTime = 0;
  std::int32_t action = kFetchTask;
};

// The worker loop: runs tasks and idle waits as the owning queue decides until it says Exit.
void ThreadProcedure(WorkerContext& context) noexcept;

}  // namespace oxa::threadpool
