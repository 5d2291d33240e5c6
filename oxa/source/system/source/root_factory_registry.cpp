#include "root_factory_registry.h"

#include <algorithm>
#include <new>

#include "oxa/rtl/exception.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/system/sync/lock_traits.h"

namespace oxa::services {

namespace {

// The file recorded by failed argument checks; the lines are fixed per check.
constexpr const char* kFile = "oxa/source/system/source/root_factory_registry";

}  // namespace

RootFactoryRegistry::~RootFactoryRegistry() {
  for (const Entry& e : m_entries) e.factory->Release();
  m_entries.clear();
}

result_t RootFactoryRegistry::Init(IServiceLocator*) {
  return m_lock.Init();
}

result_t RootFactoryRegistry::RegisterClassFactory(clsid_t clsid, IObjectFactory* factory) {
  try {
    if (!factory) throw CheckFailedException(kFile, 63);
    if (clsid == 0) throw CheckFailedException(kFile, 64);
    sync::ScopedWriteLock guard(m_lock.native());
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), clsid,
                               [](const Entry& e, clsid_t id) { return e.clsid < id; });
    if (it != m_entries.end() && it->clsid == clsid) return eAlreadyExists;
    m_entries.insert(it, Entry{clsid, factory});
    factory->AddRef();
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t RootFactoryRegistry::UnregisterClassFactory(clsid_t clsid) {
  try {
    if (clsid == 0) throw CheckFailedException(kFile, 97);
    IObjectFactory* removed = nullptr;
    {
      sync::ScopedWriteLock guard(m_lock.native());
      auto it = std::lower_bound(m_entries.begin(), m_entries.end(), clsid,
                                 [](const Entry& e, clsid_t id) { return e.clsid < id; });
      if (it == m_entries.end() || it->clsid != clsid) return eNotFound;
      removed = it->factory;
      m_entries.erase(it);
    }
    removed->Release();
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t RootFactoryRegistry::GetClassFactory(clsid_t clsid, IObjectFactory** out) {
  try {
    if (!out) throw CheckFailedException(kFile, 35);
    if (clsid == 0) throw CheckFailedException(kFile, 36);
    sync::ScopedReadLock guard(m_lock.native());
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), clsid,
                               [](const Entry& e, clsid_t id) { return e.clsid < id; });
    if (it == m_entries.end() || it->clsid != clsid) return eNotFound;
    it->factory->AddRef();
    *out = it->factory;
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

void RootFactoryRegistry::Clear() {
  if (!m_lock.ready()) return;  // nothing can have been registered
  std::vector<Entry> removed;
  {
    sync::ScopedWriteLock guard(m_lock.native());
    removed.swap(m_entries);
  }
  for (const Entry& e : removed) e.factory->Release();
}

}  // namespace oxa::services
