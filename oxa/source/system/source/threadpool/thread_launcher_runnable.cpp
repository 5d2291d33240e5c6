#include "thread_launcher_runnable.h"

#include <new>

namespace oxa::threadpool {

result_t ThreadLauncher_Runnable::Create(IServiceLocator* locator, ITaskQueue* queue, IThreadProvider* provider,
                                         LocatorHolder* holder, LauncherCallback callback, void* argument,
                                         ThreadLauncher_Runnable** out) noexcept {
  if (!queue || !provider || !out) return eInvalidArgument;
  auto* launcher = new (std::nothrow) ThreadLauncher_Runnable;
  if (!launcher) return eOutOfMemory;
  const result_t taken = launcher->TakeServices(locator);
  if (OXA_FAILED(taken)) {
    delete launcher;
    return taken;
  }
  launcher->m_task = new (std::nothrow) ThreadLauncher_RunnableTask(launcher);
  if (!launcher->m_task) {
    delete launcher;
    return eOutOfMemory;
  }
  launcher->TakeOwner(queue, holder, callback, argument);
  launcher->m_provider = objptr_t<IThreadProvider>(provider);
  *out = launcher;
  return sOk;
}

void ThreadLauncher_Runnable::Release() noexcept {
  if (m_refs.fetch_sub(1) != 1) return;
  // The task object finishes the launcher once no worker body uses it.
  m_task->Release();
}

result_t ThreadLauncher_Runnable::Start() noexcept { return m_provider->Execute(m_task); }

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
