// A reference-counted record holding one reference to a service locator. Every wrapper
// and worker of a thread cache keeps the cache's holder, so the locator outlives every
// object made for the cache.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>

#include "oxa/iservice_locator.h"

namespace oxa::threadpool {

class LocatorHolder {
 public:
  // A holder with one reference, or null when memory is short.
  static LocatorHolder* Create(IServiceLocator* locator) noexcept {
    return new (std::nothrow) LocatorHolder(locator);
  }

  void AddRef() noexcept { refs_.fetch_add(1); }
  void Release() noexcept {
    if (refs_.fetch_sub(1) == 1) delete this;
  }

  IServiceLocator* locator() const noexcept { return locator_.get(); }

 private:
  explicit LocatorHolder(IServiceLocator* locator) noexcept : locator_(locator) {}
  ~LocatorHolder() = default;

  objptr_t<IServiceLocator> locator_;
  std::atomic<std::int32_t> refs_{1};
};

}  // namespace oxa::threadpool
