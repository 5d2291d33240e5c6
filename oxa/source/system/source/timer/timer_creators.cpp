// The two ways of making a timer: over the service locator's thread pool, or with a
// private ThreadPool1.
#include "oxa/ithread_pool.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/object_client.h"
#include "../root_threadpool_context.h"
#include "thread_pool1_factory.h"
#include "timer.h"

namespace oxa::services {

namespace {

using TimerObject = Object<Timer, LocatorObjectFactory>;

constexpr const char* kTimerSource = "oxa/source/system/source/timer";

// Makes a timer, lets setUp give it its pool, and queries it for iid. A failure while
// setting up destroys the half-made timer and is traced through the locator.
template <class SetUp>
result_t CreateTimer(IServiceLocator* locator, iid_t iid, void** out, SetUp setUp) noexcept {
  if (!locator || !out) return eInvalidArgument;
  TimerObject* timer = nullptr;
  const result_t rc = TimerObject::Create(locator, &timer);
  if (Failed(rc)) return rc;
  try {
    setUp(*timer);
  } catch (...) {
    timer->Release();
    return ManageException(locator, oxa::detail::kObjectConstructionText);
  }
  const result_t q = timer->QueryInterface(iid, out);
  timer->Release();
  return q;
}

}  // namespace

result_t Timer::TimerWithServiceLocatorThreadPoolCreator::CreateInstance(IServiceLocator* locator, iid_t iid,
                                                                         void** out) noexcept {
  return CreateTimer(locator, iid, out, [locator](Timer& timer) {
    timer.SetThreadPool(GetInterface<IThreadPool>(locator));
  });
}

result_t Timer::TimerWithOwnThreadPoolCreator::CreateInstance(IServiceLocator* locator, iid_t iid,
                                                              void** out) noexcept {
  return CreateTimer(locator, iid, out, [locator](Timer& timer) {
    objptr_t<IObjectFactory> factory;
    result_t rc = detail::GetThreadPool1Factory(locator, factory.receive_typed());
    if (Failed(rc)) throw SystemException(kTimerSource, 296, rc, u"failed to get ThreadPool1 factory");
    objptr_t<IThreadPool> pool;
    rc = factory->CreateInstance(locator, iid_of<IThreadPool>, pool.receive());
    if (Failed(rc)) throw SystemException(kTimerSource, 301, rc, u"failed to create ThreadPool1 instance");
    ThreadPoolParams params;
    params.MinimumThreads = 1;
    params.MaximumThreads = 64;
    params.DefaultThreadPriority = 0;
    params.AllowTerminating = false;
    params.TerminateTimeout = 0;
    params.YieldTimeout = 0;
    params.TasksQueueMaxLen = 0x1000000;
    params.MaxIdleTimeout = 1000;
    rc = pool->InitWithContext(&params, &RootThreadpoolContext::Instance());
    if (Failed(rc)) throw SystemException(kTimerSource, 317, rc, u"failed to init ThreadPool1 instance");
    timer.SetThreadPool(std::move(pool));
  });
}

}  // namespace oxa::services
