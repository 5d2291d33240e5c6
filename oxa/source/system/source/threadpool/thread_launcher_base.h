// What the two thread launchers share: the services taken from the locator, the owner's
// queue and holder, the completion callback, and the chain of pending starts that every
// new worker body continues before it enters the worker loop.
#pragma once

#include <atomic>
#include <cstdint>

#include "locator_holder.h"
#include "oxa/iallocator.h"
#include "oxa/iservice_locator.h"
#include "oxa/itracer.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/object_client.h"
#include "task_queue.h"
#include "worker_context.h"

namespace oxa::threadpool {

// Runs when every worker body of a launcher has returned. leftover, when not null, is a
// reference the launcher still held (its thread provider) that the owner releases on its
// own thread: released on a provider's worker, it could be the provider's last reference
// and make the provider wait for the very thread that releases it.
using LauncherCallback = void (*)(void* argument, IObject* leftover) noexcept;

// Launcher is the launcher class itself; its Start() begins one more worker.
template <class Launcher>
class ThreadLauncherBase {
 public:
  void AddRef() noexcept { m_refs.fetch_add(1); }
  // Workers that each new worker body starts one after the other (a chain).
  void AddPendingStarts(std::int32_t n) noexcept { m_pendingStarts.fetch_add(n); }

 protected:
  // Takes allocator, tracer and locator from locator (a missing one gives its code).
  result_t TakeServices(IServiceLocator* locator) noexcept {
    try {
      m_allocator = GetInterface<IAllocator>(locator);
      m_tracer = GetInterface<ITracer>(locator);
      m_locator = objptr_t<IServiceLocator>(locator);
    } catch (...) {
      return ResultFromCurrentException();
    }
    return sOk;
  }
  // Keeps the owner's queue, a reference to holder, and the callback with its argument.
  void TakeOwner(ITaskQueue* queue, LocatorHolder* holder, LauncherCallback callback, void* argument) noexcept {
    m_queue = queue;
    m_holder = holder;
    if (holder) holder->AddRef();
    m_callback = callback;
    m_argument = argument;
  }

  // One worker's whole life on the calling thread: the next start of the chain, the
  // worker loop, and the queue's notice that the worker is gone.
  void RunWorkerBody() noexcept {
    WorkerContext context(m_holder, m_queue);
    ChainStart();
    ThreadProcedure(context);
    m_queue->OnThreadExit(&context);
    context.Dispose();
  }

  objptr_t<IAllocator> m_allocator;
  objptr_t<ITracer> m_tracer;
  objptr_t<IServiceLocator> m_locator;
  ITaskQueue* m_queue = nullptr;
  LocatorHolder* m_holder = nullptr;
  void* m_argument = nullptr;
  LauncherCallback m_callback = nullptr;
  std::atomic<std::int32_t> m_pendingStarts{0};
  std::atomic<std::int32_t> m_refs{1};

 private:
  // Starts the next pending worker; when that fails, the failed one and every other
  // pending one are reported lost to the queue.
  void ChainStart() noexcept {
    std::int32_t pending = m_pendingStarts.load();
    while (pending > 0) {
      if (!m_pendingStarts.compare_exchange_weak(pending, pending - 1)) continue;
      if (OXA_FAILED(static_cast<Launcher*>(this)->Start())) {
        const std::int32_t rest = m_pendingStarts.exchange(0);
        for (std::int32_t i = 0; i <= rest; ++i) m_queue->OnThreadLost();
      }
      return;
    }
  }
};

}  // namespace oxa::threadpool
