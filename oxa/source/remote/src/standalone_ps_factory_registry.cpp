#include "standalone_ps_factory_registry.h"

#include "oxa/rtl/exception_handling.h"
#include "oxa/system/sync/lock_traits.h"

namespace oxa {

PSFactoryRegistry::PSFactoryRegistry(IServiceLocator* locator) : ObjectRootEx(locator) {}

PSFactoryRegistry::~PSFactoryRegistry() {
  for (auto& [iid, factory] : m_factories)
    if (factory) factory->Release();
}

result_t PSFactoryRegistry::RegisterFactory(iid_t iid, IPSFactory* factory) {
  try {
    sync::ScopedLock guard(m_mutex.native());
    if (m_factories.emplace(iid, factory).second && factory) factory->AddRef();
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t PSFactoryRegistry::UnregisterFactory(iid_t iid) {
  try {
    IPSFactory* removed = nullptr;
    {
      sync::ScopedLock guard(m_mutex.native());
      auto it = m_factories.find(iid);
      if (it == m_factories.end()) return sOk;
      removed = it->second;
      m_factories.erase(it);
    }
    if (removed) removed->Release();
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t PSFactoryRegistry::GetFactory(iid_t iid, IPSFactory** out) {
  if (!out) return eInvalidArgument;
  try {
    sync::ScopedLock guard(m_mutex.native());
    auto it = m_factories.find(iid);
    if (it == m_factories.end() || !it->second) return eNotFound;
    it->second->AddRef();
    *out = it->second;
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

}  // namespace oxa
