#include "thread_launcher_system.h"

#include <pthread.h>

#include <new>

#include "oxa/rtl/posix_result.h"

namespace oxa::threadpool {

result_t ThreadLauncher_System::Create(IServiceLocator* locator, ITaskQueue* queue, IThreadProvider*,
                                       LocatorHolder* holder, LauncherCallback callback, void* argument,
                                       ThreadLauncher_System** out) noexcept {
  if (!queue || !out) return eInvalidArgument;
  auto* launcher = new (std::nothrow) ThreadLauncher_System;
  if (!launcher) return eOutOfMemory;
  const result_t taken = launcher->TakeServices(locator);
  if (OXA_FAILED(taken)) {
    delete launcher;
    return taken;
  }
  launcher->TakeOwner(queue, holder, callback, argument);
  *out = launcher;
  return sOk;
}

void ThreadLauncher_System::Release() noexcept {
  if (m_refs.fetch_sub(1) != 1) return;
  const LauncherCallback callback = m_callback;
  void* const argument = m_argument;
  // Everything the launcher holds goes before the owner hears of it, so the owner may be
  // destroyed as soon as the callback has run.
  if (m_holder) m_holder->Release();
  delete this;
  if (callback) callback(argument, nullptr);
}

void* ThreadLauncher_System::ThreadStart(void* argument) noexcept {
  auto* body = static_cast<ThreadRunnableBase*>(argument);
  body->Run();
  body->Release();
  return nullptr;
}

result_t ThreadLauncher_System::Start() noexcept {
  AddRef();
  pthread_t thread;
  const int error = pthread_create(&thread, nullptr, &ThreadLauncher_System::ThreadStart,
                                   static_cast<ThreadRunnableBase*>(this));
  if (error != 0) {
    Release();
    return posix::ResultFromErrno(error);
  }
  return sOk;
}

unsigned int ThreadLauncher_System::Run() {
  RunWorkerBody();
  return 0;
}

}  // namespace oxa::threadpool
