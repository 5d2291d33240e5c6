// Adapts a pool's per-worker hooks (ITPThreadContext) to the thread-context generator
// that workers install (IThreadPoolContext), and the general pool's default hooks.
#pragma once

#include <cstdint>

#include "oxa/ithread_pool_context.h"
#include "oxa/itp_thread_context.h"
#include "oxa/rtl/object.h"

namespace oxa::services {

class ThreadPool1ContextGenerator : public IThreadPoolContext, public ObjectRootEx<AllocatorLocatorStrategy> {
 public:
  using interfaces = interface_list<IThreadPoolContext>;
  using creation_policy = LocatorObjectFactory;

  // context is held without a reference; its owner keeps it alive.
  ThreadPool1ContextGenerator(IServiceLocator* locator, ITPThreadContext* context);

  // Enter of the hooks; an exception gives 0x80000040.
  result_t CreateContext(std::int32_t* value) override;
  // Leave of the hooks; an exception gives 0x80000040.
  result_t DestroyContext(std::int32_t value) override;

 private:
  ITPThreadContext* m_context;
};

using ThreadPool1ContextGeneratorObject = Object<ThreadPool1ContextGenerator, LocatorObjectFactory>;

// The default hooks of IThreadPool1Construct::Init: the value is 0, nothing else happens.
class ThreadpoolContextNoWow64FsRedirection : public ITPThreadContext {
 public:
  static ThreadpoolContextNoWow64FsRedirection& Instance() noexcept;

  std::int32_t Enter() override { return 0; }
  void Leave(std::int32_t) override {}
  void OnIdle(std::int32_t) override {}
};

}  // namespace oxa::services
