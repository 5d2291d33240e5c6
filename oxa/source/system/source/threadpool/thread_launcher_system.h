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
#include "thread_launcher_base.h"

namespace oxa::threadpool {

class ThreadLauncher_System final : public ThreadRunnableBase,
                                    public ThreadLauncherBase<ThreadLauncher_System> {
 public:
  // Takes allocator, tracer and locator from locator (a missing one gives its code);
  // provider is not used. A null queue gives 0x80000046.
  static result_t Create(IServiceLocator* locator, ITaskQueue* queue, IThreadProvider* provider,
                         LocatorHolder* holder, LauncherCallback callback, void* argument,
                         ThreadLauncher_System** out) noexcept;

  void Release() noexcept override;

  // Begins one more worker on a new thread.
  result_t Start() noexcept;
  // The thread body: worker loop of the owner's queue.
  unsigned int Run() override;

 private:
  ThreadLauncher_System() = default;
  ~ThreadLauncher_System() = default;

  static void* ThreadStart(void* argument) noexcept;
};

}  // namespace oxa::threadpool
