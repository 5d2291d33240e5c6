#include "worker_context.h"

#include <cstring>
#include <new>

namespace oxa::threadpool {

WorkerContext::WorkerContext(LocatorHolder* holder_, ITaskQueue* queue_) noexcept
    : holder(holder_), queue(queue_) {
  if (holder) {
    holder->AddRef();
    if (IServiceLocator* locator = holder->locator()) {
      ITracer* found = nullptr;
      if (OXA_SUCCEEDED(locator->GetInterface(iid_of<ITracer>, 0, reinterpret_cast<void**>(&found))) && found)
        tracer = objptr_t<ITracer>::adopt(found);
    }
  }
}

WorkerContext::~WorkerContext() { Dispose(); }

result_t WorkerContext::InstallGenerator(IThreadPoolContext* next) noexcept {
  if (generator.get() == next) return sOk;
  UninstallGenerator();
  if (!next) return sOk;
  std::int32_t value = 0;
  const result_t result = next->CreateContext(&value);
  if (OXA_FAILED(result)) return result;
  contextValue = value;
  generator = objptr_t<IThreadPoolContext>(next);
  return sOk;
}

void WorkerContext::UninstallGenerator() noexcept {
  if (generator) {
    generator->DestroyContext(contextValue);
    generator.reset();
  }
  contextValue = 0;
}

bool WorkerContext::PrepareSlot() noexcept {
  if (!event) {
    auto* fresh = new (std::nothrow) AutoResetEvent;
    if (!fresh || OXA_FAILED(fresh->Create())) {
      delete fresh;
      return false;
    }
    event = fresh;
  } else {
    event->Reset();
  }
  if (!slot) {
    slot = new (std::nothrow) IdleSlot;
    if (!slot) return false;
  }
  slot->event = event;
  slot->task = nullptr;
  slot->state.store(IdleSlot::kIdle);
  return true;
}

void WorkerContext::FreeSlot() noexcept {
  delete slot;
  slot = nullptr;
}

void WorkerContext::CompleteCurrent() noexcept {
  if (current) {
    current->Complete();
    current->Release();
    current = nullptr;
  }
}

void WorkerContext::TraceError(const char* text) noexcept {
  if (!tracer) return;
  char* buffer = nullptr;
  const auto length = static_cast<std::uint32_t>(std::strlen(text));
  if (tracer->CreateMessage(ITracer::kError, &buffer, 512) != sOk || !buffer) return;
  std::memcpy(buffer, text, length < 511 ? length : 511);
  buffer[length < 511 ? length : 511] = '\0';
  tracer->WriteMessage(buffer, static_cast<std::int32_t>(length < 511 ? length : 511));
}

void WorkerContext::Dispose() noexcept {
  UninstallGenerator();
  if (current) {
    current->Release();
    current = nullptr;
  }
  delete event;
  event = nullptr;
  if (holder) {
    holder->Release();
    holder = nullptr;
  }
  tracer.reset();
}

void ThreadProcedure(WorkerContext& context) noexcept {
  if (OXA_FAILED(context.queue->OnThreadStart(&context))) {
    context.TraceError("Thread procedure of a new thread cannot be initialized.");
    // The worker was counted as started; it leaves as a worker that never came up, so
    // the counts stay true and a reservation waiting for it learns of the loss.
    context.queue->OnThreadLost();
    context.action = WorkerContext::kExit;
  }
  for (;;) {
    switch (context.action) {
      case WorkerContext::kFetchTask:
        context.queue->GetNextTask(&context);
        break;
      case WorkerContext::kRunTask: {
        const result_t result = context.current->RunTask(context.contextValue);
        if (OXA_FAILED(result)) context.TraceError("ThreadProcedure caught an exception from the runnable task");
        context.action = WorkerContext::kFetchTask;
        context.queue->GetNextTask(&context);
        break;
      }
      case WorkerContext::kWaitForSignal: {
        IdleSlot* slot = context.slot;
        if (context.event->Wait() == sOk)
          context.queue->OnWakeUp(slot, &context);
        else
          context.queue->OnWaitFailed(slot, &context);
        break;
      }
      case WorkerContext::kWaitWithTimeout: {
        IdleSlot* slot = context.slot;
        const result_t result = context.event->TimedWait(context.waitTime);
        if (result == sOk)
          context.queue->OnWakeUp(slot, &context);
        else if (result == eTimeout)
          context.queue->OnIdleTimeout(slot, &context);
        else
          context.queue->OnWaitFailed(slot, &context);
        break;
      }
      default:
        // Exit: the slot is freed or left to the idle list by the queue.
        context.queue = nullptr;
        context.slot = nullptr;
        delete context.event;
        context.event = nullptr;
        context.UninstallGenerator();
        return;
    }
  }
}

}  // namespace oxa::threadpool
