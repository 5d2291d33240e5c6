#include "thread_launcher_system.h"

#include <pthread.h>

#include <new>

#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/object_client.h"
#include "oxa/rtl/posix_result.h"
#include "worker_context.h"

namespace oxa::threadpool {

result_t ThreadLauncher_System::Create(IServiceLocator* locator, ITaskQueue* queue, IThreadProvider*,
                                       LocatorHolder* holder, LauncherCallback callback, void* argument,
                                       ThreadLauncher_System** out) noexcept {
  if (!queue || !out) return eInvalidArgument;
  auto* launcher = new (std::nothrow) ThreadLauncher_System;
  if (!launcher) return eOutOfMemory;
  try {
    launcher->m_allocator = GetInterface<IAllocator>(locator);
    launcher->m_tracer = GetInterface<ITracer>(locator);
    launcher->m_locator = objptr_t<IServiceLocator>(locator);
  } catch (...) {
    delete launcher;
    return ResultFromCurrentException();
  }
  launcher->m_queue = queue;
  launcher->m_holder = holder;
  if (holder) holder->AddRef();
  launcher->m_callback = callback;
  launcher->m_argument = argument;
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

void ThreadLauncher_System::ChainStart() noexcept {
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

unsigned int ThreadLauncher_System::Run() {
  WorkerContext context(m_holder, m_queue);
  ChainStart();
  ThreadProcedure(context);
  m_queue->OnThreadExit(&context);
  context.Dispose();
  return 0;
}

}  // namespace oxa::threadpool
