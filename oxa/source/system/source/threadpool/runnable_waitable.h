// The wrapper of one submitted task: the entry of a pending list, the hand-over unit to an
// idle worker, and the controller through which the submitter waits for or cancels it.
#pragma once

#include <atomic>
#include <cstdint>

#include "auto_reset_event.h"
#include "intrusive_list.h"
#include "locator_holder.h"
#include "oxa/iasync_operation_controller.h"
#include "oxa/irunnable.h"

namespace oxa::threadpool {

struct RunnableWaitable_Tag {};

class RunnableWaitable final : public IAsyncOperationController, public ListHook<RunnableWaitable_Tag> {
 public:
  enum State : std::int32_t {
    kQueued = 0,
    kTaken = 1,
    kRunning = 2,
    kFinished = 3,
    kCancelled = 5,
    kCompleted = 6,
  };

  // A wrapper in state Queued with one reference, holding a reference to task and to
  // holder; null when memory is short.
  static RunnableWaitable* Create(IRunnable* task, LocatorHolder* holder, std::int32_t priority = 0) noexcept;

  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  // Answers only IAsyncOperationController (not id 0).
  result_t QueryInterface(iid_t iid, void** out) override;
  result_t Wait() override;
  result_t TimedWait(std::uint32_t timeoutMs) override;
  result_t Cancel() override;
  // Destroys the wrapper; called when the count reaches 0.
  virtual void Destroy() noexcept;

  // Queued -> Taken: a worker takes the task. False when it was cancelled.
  bool TryTake() noexcept;
  // Runs the task on the calling worker: Taken -> Running, Run, Finished. Returns the
  // task's result, 0x80000040 when it threw, 0x8000006a when the wrapper was not Taken.
  result_t RunTask(std::int32_t threadContext) noexcept;
  // Finished -> Completed, releasing the waiter.
  void Complete() noexcept;

  std::int32_t state() const noexcept { return state_.load(); }
  // The task this wrapper was made for, until it ends or is cancelled (no reference).
  IRunnable* key() const noexcept { return key_.load(); }
  std::int32_t priority() const noexcept { return priority_; }

 private:
  RunnableWaitable(IRunnable* task, LocatorHolder* holder, std::int32_t priority) noexcept;
  ~RunnableWaitable();

  result_t WaitFor(bool timed, std::uint32_t timeoutMs) noexcept;
  void SignalEvent() noexcept;

  IRunnable* task_;
  std::atomic<IRunnable*> key_;
  LocatorHolder* holder_;
  std::atomic<AutoResetEvent*> event_{nullptr};
  std::atomic<std::int32_t> state_{kQueued};
  std::atomic<std::int32_t> refs_{1};
  std::int32_t priority_;
};

}  // namespace oxa::threadpool
