#include "root_services_registry.h"

#include <algorithm>
#include <new>

#include "oxa/rtl/exception.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/system/sync/lock_traits.h"

namespace oxa::services {

namespace {

// The file recorded by failed argument checks; the lines are fixed per check.
constexpr const char* kFile = "oxa/source/system/source/root_services_registry";

struct Key {
  iid_t iid;
  clsid_t clsid;
};

template <class Entry>
bool Below(const Entry& e, const Key& k) {
  return e.iid < k.iid || (e.iid == k.iid && e.clsid < k.clsid);
}

}  // namespace

RootServicesRegistry::~RootServicesRegistry() {
  for (const Entry& e : m_entries) e.service->Release();
  m_entries.clear();
}

result_t RootServicesRegistry::Init(IServiceLocator*) {
  return m_lock.Init();
}

result_t RootServicesRegistry::RegisterService(clsid_t clsid, const iid_t* begin, const iid_t* end,
                                               IObject* service) {
  try {
    if (clsid == 0) throw CheckFailedException(kFile, 92);
    if (begin == end || !begin || !end || end < begin) throw CheckFailedException(kFile, 93);
    if (!service) throw CheckFailedException(kFile, 94);
    sync::ScopedWriteLock guard(m_lock.native());
    for (const Entry& e : m_entries)
      if (e.clsid == clsid) return eAlreadyDone;
    // An allocation failure part-way keeps the entries inserted so far.
    for (const iid_t* id = begin; id != end; ++id) {
      const Key key{*id, clsid};
      auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key, Below<Entry>);
      m_entries.insert(it, Entry{*id, clsid, service});
      service->AddRef();
    }
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t RootServicesRegistry::UnregisterService(clsid_t clsid) {
  try {
    if (clsid == 0) throw CheckFailedException(kFile, 155);
    std::vector<IObject*> removed;
    {
      sync::ScopedWriteLock guard(m_lock.native());
      // Room for the removed references first, so that nothing can fail while the
      // entries are being moved.
      removed.reserve(std::count_if(m_entries.begin(), m_entries.end(),
                                    [clsid](const Entry& e) { return e.clsid == clsid; }));
      auto kept = m_entries.begin();
      for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->clsid == clsid)
          removed.push_back(it->service);
        else
          *kept++ = *it;
      }
      m_entries.erase(kept, m_entries.end());
    }
    for (IObject* service : removed) service->Release();
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t RootServicesRegistry::Find(iid_t iid, clsid_t clsid, void** out) {
  if (!out) {
    try {
      throw CheckFailedException(kFile, 49);
    } catch (...) {
      return ResultFromCurrentException();
    }
  }
  sync::ScopedReadLock guard(m_lock.native());
  auto it = std::lower_bound(m_entries.begin(), m_entries.end(), Key{iid, clsid}, Below<Entry>);
  if (it == m_entries.end() || it->iid != iid || (clsid != 0 && it->clsid != clsid)) {
    *out = nullptr;
    return eNoInterface;
  }
  return it->service->QueryInterface(iid, out);
}

void RootServicesRegistry::Clear() {
  if (!m_lock.ready()) return;  // nothing can have been registered
  std::vector<Entry> removed;
  {
    sync::ScopedWriteLock guard(m_lock.native());
    removed.swap(m_entries);
  }
  for (const Entry& e : removed) e.service->Release();
}

}  // namespace oxa::services
