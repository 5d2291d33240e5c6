#include "runnable_waitable.h"

#include <new>

namespace oxa::threadpool {

RunnableWaitable* RunnableWaitable::Create(IRunnable* task, LocatorHolder* holder,
                                           std::int32_t priority) noexcept {
  return new (std::nothrow) RunnableWaitable(task, holder, priority);
}

RunnableWaitable::RunnableWaitable(IRunnable* task, LocatorHolder* holder, std::int32_t priority) noexcept
    : task_(task), key_(task), holder_(holder), priority_(priority) {
  task_->AddRef();
  if (holder_) holder_->AddRef();
}

RunnableWaitable::~RunnableWaitable() {
  if (task_) task_->Release();
  delete event_.load();
  if (holder_) holder_->Release();
}

std::uint32_t RunnableWaitable::AddRef() { return static_cast<std::uint32_t>(refs_.fetch_add(1) + 1); }

std::uint32_t RunnableWaitable::Release() {
  const std::int32_t left = refs_.fetch_sub(1) - 1;
  if (left == 0) Destroy();
  return static_cast<std::uint32_t>(left);
}

void RunnableWaitable::Destroy() noexcept { delete this; }

result_t RunnableWaitable::QueryInterface(iid_t iid, void** out) {
  if (!out) return eInvalidArgument;
  if (iid == iid_of<IAsyncOperationController>) {
    AddRef();
    *out = static_cast<IAsyncOperationController*>(this);
    return sOk;
  }
  *out = nullptr;
  return eNoInterface;
}

bool RunnableWaitable::TryTake() noexcept {
  std::int32_t expected = kQueued;
  return state_.compare_exchange_strong(expected, kTaken);
}

result_t RunnableWaitable::RunTask(std::int32_t threadContext) noexcept {
  std::int32_t expected = kTaken;
  if (!state_.compare_exchange_strong(expected, kRunning)) return eInvalidState;
  IRunnable* task = task_;
  task_ = nullptr;
  result_t result;
  try {
    result = task->Run(threadContext);
  } catch (...) {
    result = eUnexpected;
  }
  task->Release();
  key_.store(nullptr);
  state_.store(kFinished);
  return result;
}

void RunnableWaitable::SignalEvent() noexcept {
  if (AutoResetEvent* event = event_.load()) event->Set();
}

void RunnableWaitable::Complete() noexcept {
  std::int32_t expected = kFinished;
  // The state changes before the event pointer is read; a waiter installs its event
  // before it reads the state again, so one of the two always sees the other.
  if (state_.compare_exchange_strong(expected, kCompleted) || expected == kCancelled) SignalEvent();
}

result_t RunnableWaitable::Cancel() {
  std::int32_t expected = kQueued;
  if (state_.compare_exchange_strong(expected, kCancelled)) {
    IRunnable* task = task_;
    task_ = nullptr;
    key_.store(nullptr);
    task->Release();
    SignalEvent();
    return sOk;
  }
  return expected == kCancelled ? sOk : eInvalidState;
}

result_t RunnableWaitable::Wait() { return WaitFor(false, 0); }

result_t RunnableWaitable::TimedWait(std::uint32_t timeoutMs) { return WaitFor(true, timeoutMs); }

result_t RunnableWaitable::WaitFor(bool timed, std::uint32_t timeoutMs) noexcept {
  auto done = [this] {
    const std::int32_t s = state_.load();
    return s == kCancelled || s == kCompleted;
  };
  if (done()) return sOk;
  AutoResetEvent* event = event_.load();
  if (!event) {
    auto* fresh = new (std::nothrow) AutoResetEvent;
    if (!fresh) return eOutOfMemory;
    if (const result_t r = fresh->Create(); OXA_FAILED(r)) {
      delete fresh;
      return r;
    }
    AutoResetEvent* expected = nullptr;
    if (event_.compare_exchange_strong(expected, fresh)) {
      event = fresh;
    } else {
      delete fresh;
      event = expected;
    }
  }
  if (done()) return sOk;
  const result_t result = timed ? event->TimedWait(timeoutMs) : event->Wait();
  // The event is auto-reset; handing the signal on releases any further waiter too.
  if (result == sOk) event->Set();
  return result;
}

}  // namespace oxa::threadpool
