#include "sync_factory.h"

#include "named_rw_lock.h"

namespace oxa::services {

result_t SyncFactory::CreateRWLock(const char16_t* name, IRWLock** out) {
  if (!out) return eInvalidArgument;
  *out = nullptr;
  using LockObject = Object<NamedRWLock, LocatorObjectFactory>;
  LockObject* lock = nullptr;
  result_t r = LockObject::Create(GetServiceLocator(), &lock);
  if (Failed(r)) return r;
  r = lock->Open(name);
  if (Failed(r)) {
    lock->Release();
    return r;
  }
  *out = lock;
  return sOk;
}

}  // namespace oxa::services
