#include "ps_factory_registry.h"

#include <vector>

#include "oxa/rtl/exception.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/system/sync/lock_traits.h"

namespace oxa::service {

namespace {

// The file recorded by failed argument checks; the lines are fixed per check.
constexpr const char* kFile = "oxa/source/system/source/ps_factory_registry";

}  // namespace

PSFactoryRegistry::~PSFactoryRegistry() {
  for (auto& [iid, factory] : m_factories) factory->Release();
}

result_t PSFactoryRegistry::Init(IServiceLocator*) { return sOk; }

result_t PSFactoryRegistry::RegisterFactory(iid_t iid, IPSFactory* factory) {
  try {
    if (iid == 0) throw CheckFailedException(kFile, 36);
    if (!factory) throw CheckFailedException(kFile, 37);
    sync::ScopedLock guard(m_mutex.native());
    auto [it, inserted] = m_factories.emplace(iid, factory);
    if (!inserted) return eAlreadyDone;
    factory->AddRef();
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t PSFactoryRegistry::UnregisterFactory(iid_t iid) {
  try {
    if (iid == 0) throw CheckFailedException(kFile, 58);
    IPSFactory* removed = nullptr;
    {
      sync::ScopedLock guard(m_mutex.native());
      auto it = m_factories.find(iid);
      if (it == m_factories.end()) return eAlreadyDone;
      removed = it->second;
      m_factories.erase(it);
    }
    removed->Release();
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t PSFactoryRegistry::GetFactory(iid_t iid, IPSFactory** out) {
  if (!out) return eInvalidArgument;
  try {
    sync::ScopedLock guard(m_mutex.native());
    auto it = m_factories.lower_bound(iid);
    if (it == m_factories.end() || it->first != iid) return eNotFound;
    it->second->AddRef();
    *out = it->second;
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

void PSFactoryRegistry::Clear() {
  std::map<std::uint32_t, IPSFactory*> removed;
  {
    sync::ScopedLock guard(m_mutex.native());
    removed.swap(m_factories);
  }
  for (auto& [iid, factory] : removed) factory->Release();
}

}  // namespace oxa::service
