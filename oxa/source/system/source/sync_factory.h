// The sync-objects factory service ("OXA Sync objects Factory" of the root service locator).
#pragma once

#include "oxa/isync_factory.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"

namespace oxa::services {

class SyncFactory : public ISyncFactory, public ObjectRootEx<AllocatorLocatorStrategy> {
 public:
  using interfaces = interface_list<ISyncFactory>;
  using creation_policy = LocatorObjectFactory;

  explicit SyncFactory(IServiceLocator* locator) : ObjectRootEx(locator) {}

  // A NamedRWLock opened on the lock file of name, built with this factory's locator (which
  // must serve IAllocator, ITracer and IEnvironment). On success *out holds the only
  // reference; on failure no lock is left and the failing step's code is returned (a null
  // out or a bad name: 0x80000046).
  result_t CreateRWLock(const char16_t* name, IRWLock** out) override;
};

}  // namespace oxa::services
