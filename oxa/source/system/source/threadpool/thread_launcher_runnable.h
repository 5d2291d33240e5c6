// Starts workers of a thread cache as tasks of a thread provider (the thread manager), so
// that pools borrow their threads instead of creating them.
//
// The launcher's task object (ThreadLauncher_RunnableTask) is what the provider runs; each
// running worker body is held alive by the provider's reference to that task. When the
// launcher's last reference goes it gives up its own reference to the task; the task
// object goes once no worker body uses it any more, and only then is the completion
// callback run. So, as with the system launcher, the callback means "every worker body
// has returned", and no thread ever blocks in a Release.
#pragma once

#include <atomic>
#include <cstdint>

#include "locator_holder.h"
#include "oxa/iallocator.h"
#include "oxa/irunnable.h"
#include "oxa/iservice_locator.h"
#include "oxa/ithread_provider.h"
#include "oxa/itracer.h"
#include "oxa/rtl/module_counter.h"
#include "task_queue.h"
#include "thread_launcher_base.h"

namespace oxa::threadpool {

class ThreadLauncher_RunnableTask;

class ThreadLauncher_Runnable final : public detail::ObjectModuleAutoLock,
                                      public ThreadLauncherBase<ThreadLauncher_Runnable> {
 public:
  // Takes allocator, tracer and locator from locator (a missing one gives its code). A
  // null queue or provider gives 0x80000046.
  static result_t Create(IServiceLocator* locator, ITaskQueue* queue, IThreadProvider* provider,
                         LocatorHolder* holder, LauncherCallback callback, void* argument,
                         ThreadLauncher_Runnable** out) noexcept;

  void Release() noexcept;

  // Begins one more worker: the provider's Execute with the launcher's task.
  result_t Start() noexcept;

 private:
  friend class ThreadLauncher_RunnableTask;

  ThreadLauncher_Runnable() = default;
  ~ThreadLauncher_Runnable() = default;

  // The worker body, run by the task on a provider's worker.
  void RunBody() noexcept { RunWorkerBody(); }
  // The task object is gone: no worker body runs any more.
  void OnTaskGone() noexcept;

  objptr_t<IThreadProvider> m_provider;
  ThreadLauncher_RunnableTask* m_task = nullptr;
};

// The task the provider runs for each worker of a launcher.
class ThreadLauncher_RunnableTask final : public IRunnable {
 public:
  explicit ThreadLauncher_RunnableTask(ThreadLauncher_Runnable* launcher) noexcept : m_launcher(launcher) {}

  std::uint32_t AddRef() override { return static_cast<std::uint32_t>(m_refs.fetch_add(1) + 1); }
  std::uint32_t Release() override;
  result_t QueryInterface(iid_t iid, void** out) override;
  result_t Run(std::int32_t threadContext) override;

 private:
  ~ThreadLauncher_RunnableTask();

  ThreadLauncher_Runnable* m_launcher;
  std::atomic<std::int32_t> m_refs{1};
};

}  // namespace oxa::threadpool
