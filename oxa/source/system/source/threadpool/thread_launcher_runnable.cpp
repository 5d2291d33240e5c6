#include "thread_launcher_runnable.h"

#include <new>

#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/object_client.h"
#include "worker_context.h"

namespace oxa::threadpool {

result_t ThreadLauncher_Runnable::Create(IServiceLocator* locator, ITaskQueue* queue, IThreadProvider* provider,
                                         LocatorHolder* holder, LauncherCallback callback, void* argument,
                                         ThreadLauncher_Runnable** out) noexcept {
  if (!queue || !provider || !out) return eInvalidArgument;
  auto* launcher = new (std::nothrow) ThreadLauncher_Runnable;
  if (!launcher) return eOutOfMemory;
  try {
    launcher->m_allocator = GetInterface<IAllocator>(locator);
    launcher->m_tracer = GetInterface<ITracer>(locator);
    launcher->m_locator = objptr_t<IServiceLocator>(locator);
  } catch (...) {
    delete launcher;
    return ResultFromCurrentException();
  }
  launcher->m_task = new (std::nothrow) ThreadLauncher_RunnableTask(launcher);
  if (!launcher->m_task) {
    delete launcher;
    return eOutOfMemory;
  }
  launcher->m_queue = queue;
  launcher->m_holder = holder;
  if (holder) holder->AddRef();
  launcher->m_provider = objptr_t<IThreadProvider>(provider);
  launcher->m_callback = callback;
  launcher->m_argument = argument;
  *out = launcher;
  return sOk;
}

void ThreadLauncher_Runnable::Release() noexcept {
  if (m_refs.fetch_sub(1) != 1) return;
  // The task object finishes the launcher once no worker body uses it.
  m_task->Release();
}

result_t ThreadLauncher_Runnable::Start() noexcept { return m_provider->Execute(m_task); }

void ThreadLauncher_Runnable::ChainStart() noexcept {
  std::int32_t pending = m_pendingStarts.load();
  while (pending > 0) {
    if (!m_pendingStarts.compare_exchange_weak(pending, pending - 1)) continue;
    if (OXA_FAILED(Start())) {
      const std::int32_t rest = m_pendingStarts.exchange(0);
      for (std::int32_t i = 0; i <= rest; ++i) m_queue->OnThreadLost();
    }
    return;
  }
}

void ThreadLauncher_Runnable::RunBody() noexcept {
  WorkerContext context(m_holder, m_queue);
  ChainStart();
  ThreadProcedure(context);
  m_queue->OnThreadExit(&context);
  context.Dispose();
}

void ThreadLauncher_Runnable::OnTaskGone() noexcept {
  const LauncherCallback callback = m_callback;
  void* const argument = m_argument;
  // The provider reference goes to the owner, which releases it after its stop; this
  // thread is one of the provider's workers.
  IObject* provider = m_provider.detach();
  if (m_holder) m_holder->Release();
  delete this;
  if (callback)
    callback(argument, provider);
  else if (provider)
    provider->Release();
}

std::uint32_t ThreadLauncher_RunnableTask::Release() {
  const std::int32_t left = m_refs.fetch_sub(1) - 1;
  if (left == 0) delete this;
  return static_cast<std::uint32_t>(left);
}

result_t ThreadLauncher_RunnableTask::QueryInterface(iid_t iid, void** out) {
  if (!out) return eInvalidArgument;
  if (iid == 0 || iid == iid_of<IRunnable>) {
    AddRef();
    *out = static_cast<IRunnable*>(this);
    return sOk;
  }
  *out = nullptr;
  return eNoInterface;
}

result_t ThreadLauncher_RunnableTask::Run(std::int32_t) {
  m_launcher->RunBody();
  return sOk;
}

ThreadLauncher_RunnableTask::~ThreadLauncher_RunnableTask() { m_launcher->OnTaskGone(); }

}  // namespace oxa::threadpool
