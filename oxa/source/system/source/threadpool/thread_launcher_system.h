// Starts workers of a thread cache as operating-system threads.
//
// Every thread body holds a reference to the launcher; the cache holds one more until it
// stops. When the last reference goes, the completion callback runs with its argument
// (the cache sets its threads-finished event), so the callback means "every worker body
// has returned".
#pragma once

#include <atomic>
#include <cstdint>

#include "locator_holder.h"
#include "oxa/iallocator.h"
#include "oxa/iservice_locator.h"
#include "oxa/ithread_provider.h"
#include "oxa/itracer.h"
#include "oxa/system/thread_runnable.h"
#include "task_queue.h"

namespace oxa::threadpool {

// Runs when every worker body of a launcher has returned. leftover, when not null, is a
// reference the launcher still held (its thread provider) that the owner releases on its
// own thread: released on a provider's worker, it could be the provider's last reference
// and make the provider wait for the very thread that releases it.
using LauncherCallback = void (*)(void* argument, IObject* leftover) noexcept;

class ThreadLauncher_System final : public ThreadRunnableBase {
 public:
  // Takes allocator, tracer and locator from locator (a missing one gives its code);
  // provider is not used. A null queue gives 0x80000046.
  static result_t Create(IServiceLocator* locator, ITaskQueue* queue, IThreadProvider* provider,
                         LocatorHolder* holder, LauncherCallback callback, void* argument,
                         ThreadLauncher_System** out) noexcept;

  void AddRef() noexcept { m_refs.fetch_add(1); }
  void Release() noexcept override;

  // Begins one more worker on a new thread.
  result_t Start() noexcept;
  // Workers that each new worker body starts one after the other (a chain).
  void AddPendingStarts(std::int32_t n) noexcept { m_pendingStarts.fetch_add(n); }

  // The thread body: worker loop of the owner's queue.
  unsigned int Run() override;

 private:
  ThreadLauncher_System() = default;
  ~ThreadLauncher_System() = default;

  static void* ThreadStart(void* argument) noexcept;
  void ChainStart() noexcept;

  objptr_t<IAllocator> m_allocator;
  objptr_t<ITracer> m_tracer;
  objptr_t<IServiceLocator> m_locator;
  ITaskQueue* m_queue = nullptr;
  LocatorHolder* m_holder = nullptr;
  void* m_argument = nullptr;
  LauncherCallback m_callback = nullptr;
  std::atomic<std::int32_t> m_pendingStarts{0};
  std::atomic<std::int32_t> m_refs{1};
};

}  // namespace oxa::threadpool
