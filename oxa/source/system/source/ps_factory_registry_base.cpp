#include "ps_factory_registry_base.h"

#include <algorithm>

#include "oxa/rtl/exception_handling.h"
#include "oxa/system/sync/lock_traits.h"

namespace oxa {

namespace {

template <class Entries>
auto LowerBound(Entries& entries, iid_t iid) {
  return std::lower_bound(entries.begin(), entries.end(), iid,
                          [](const auto& e, iid_t id) { return e.iid < id; });
}

}  // namespace

PSFactoryRegistryBase::PSFactoryRegistryBase(IServiceLocator* locator)
    : ObjectRootEx(locator), m_entries(GetAllocator()) {}

PSFactoryRegistryBase::~PSFactoryRegistryBase() {
  for (const Entry& e : m_entries)
    if (e.factory) e.factory->Release();
}

result_t PSFactoryRegistryBase::InitLock() {
  return m_lock.Init();
}

result_t PSFactoryRegistryBase::Insert(iid_t iid, PSFactoryCreator creator, IPSFactory* factory) {
  try {
    sync::ScopedWriteLock guard(m_lock.native());
    auto it = LowerBound(m_entries, iid);
    if (it != m_entries.end() && it->iid == iid) return eFound;
    m_entries.insert(it, Entry{iid, creator, factory});
    if (factory) factory->AddRef();
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t PSFactoryRegistryBase::RegisterFactory(iid_t iid, IPSFactory* factory) {
  return Insert(iid, nullptr, factory);
}

result_t PSFactoryRegistryBase::RegisterCreator(iid_t iid, PSFactoryCreator creator) {
  return Insert(iid, creator, nullptr);
}

result_t PSFactoryRegistryBase::UnregisterFactory(iid_t iid) {
  try {
    IPSFactory* removed = nullptr;
    {
      sync::ScopedWriteLock guard(m_lock.native());
      auto it = LowerBound(m_entries, iid);
      if (it == m_entries.end() || it->iid != iid) return eNotFound;
      removed = it->factory;
      m_entries.erase(it);
    }
    if (removed) removed->Release();
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t PSFactoryRegistryBase::GetFactory(iid_t iid, IPSFactory** out) {
  if (!out) return eInvalidArgument;
  try {
    PSFactoryCreator creator = nullptr;
    {
      sync::ScopedReadLock guard(m_lock.native());
      auto it = LowerBound(m_entries, iid);
      if (it == m_entries.end() || it->iid != iid) return eNotFound;
      if (it->factory) {
        it->factory->AddRef();
        *out = it->factory;
        return sOk;
      }
      creator = it->creator;
    }
    if (!creator) return eInvalidState;

    // The creator runs without the lock; of two racing creations the first stored wins.
    objptr_t<IPSFactory> made;
    const result_t r = creator(GetServiceLocator(), made.receive_typed());
    if (r < 0) return r;
    if (!made) return eUnexpected;

    sync::ScopedWriteLock guard(m_lock.native());
    auto it = LowerBound(m_entries, iid);
    if (it == m_entries.end() || it->iid != iid) return eNotFound;
    if (!it->factory) it->factory = made.detach();
    it->factory->AddRef();
    *out = it->factory;
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t PSFactoryRegistryBase::GetFactoryIds(types::vector_t<std::uint32_t>& ids) {
  try {
    sync::ScopedReadLock guard(m_lock.native());
    ids.resize(static_cast<std::uint32_t>(m_entries.size()));
    std::uint32_t i = 0;
    for (const Entry& e : m_entries) ids[i++] = e.iid;
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

}  // namespace oxa
