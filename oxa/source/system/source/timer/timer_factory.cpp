#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "oxa/rtl/object.h"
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

// A spin lock over one atomic word: up to 4000 quick tries, then tries 1 ms apart.
class SpinGuard {
 public:
  explicit SpinGuard(std::atomic<int>& word) noexcept : m_word(word) {
    for (int i = 0; i < 4000; ++i)
      if (m_word.exchange(1, std::memory_order_acquire) == 0) return;
    while (m_word.exchange(1, std::memory_order_acquire) != 0) usleep(1000);
  }
  ~SpinGuard() { m_word.store(0, std::memory_order_release); }
  SpinGuard(const SpinGuard&) = delete;
  SpinGuard& operator=(const SpinGuard&) = delete;

 private:
  std::atomic<int>& m_word;
};

// The static factory object of one creator: made on first request, destroyed at exit.
template <class Creator>
IObjectFactory* StaticTimerFactory() noexcept {
  using Factory = TimerFactoryObject<Creator>;
  static std::atomic<int> lock{0};
  static Factory* instance = nullptr;
  alignas(Factory) static unsigned char storage[sizeof(Factory)];
  SpinGuard guard(lock);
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
