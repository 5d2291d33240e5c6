#include <cstdlib>
#include <new>

#include "oxa/rtl/object.h"
#include "oxa/system/sync/spin_lock.h"
#include "oxa/system/timer_factory.h"
#include "timer.h"

namespace oxa::services {

namespace detail {

// A class factory that makes each object with Creator.
template <class T, class Creator>
class CustomCreatorObjectFactory : public IObjectFactory, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IObjectFactory>;

  result_t CreateInstance(IServiceLocator* locator, iid_t iid, void** out) override {
    return Creator::CreateInstance(locator, iid, out);
  }
};

template <class Creator>
using TimerFactoryObject = AutoObject<CustomCreatorObjectFactory<Timer, Creator>>;

// The static factory object of one creator: made on first request, destroyed at exit.
template <class Creator>
IObjectFactory* StaticTimerFactory() noexcept {
  using Factory = TimerFactoryObject<Creator>;
  static sync::SpinLock lock;
  static Factory* instance = nullptr;
  alignas(Factory) static unsigned char storage[sizeof(Factory)];
  sync::SpinLockGuard guard(lock);
  if (!instance) {
    instance = ::new (storage) Factory();
    std::atexit([] { instance->~Factory(); });
  }
  instance->AddRef();
  return instance;
}

}  // namespace detail

result_t GetTimerObjectFactory(clsid_t clsid, IObjectFactory** out) noexcept {
  *out = nullptr;
  IObjectFactory* factory = nullptr;
  if (clsid == Timer::TimerWithServiceLocatorThreadPoolCreator::kClsid)
    factory = detail::StaticTimerFactory<Timer::TimerWithServiceLocatorThreadPoolCreator>();
  else if (clsid == Timer::TimerWithOwnThreadPoolCreator::kClsid)
    factory = detail::StaticTimerFactory<Timer::TimerWithOwnThreadPoolCreator>();
  else
    return eNotImplemented;
  *out = factory;
  return sOk;
}

}  // namespace oxa::services
