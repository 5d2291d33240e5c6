#include "ps_factory_registry_impl.h"

#include <algorithm>

#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/trace_stream.h"
#include "oxa/system/sync/lock_traits.h"

namespace oxa::services {

PSFactoryRegistryImpl::PSFactoryRegistryImpl(IServiceLocator* locator)
    : PSFactoryRegistryBase(locator) {}

PSFactoryRegistryImpl::~PSFactoryRegistryImpl() {
  for (IPSFactoryRegistry2* registry : m_registries) registry->Release();
}

result_t PSFactoryRegistryImpl::FinishConstruction() { return InitLock(); }

bool PSFactoryRegistryImpl::AddedRegistryServes(iid_t iid) {
  for (IPSFactoryRegistry2* registry : m_registries) {
    objptr_t<IPSFactory> factory;
    if (registry->GetFactory(iid, factory.receive_typed()) >= 0) return true;
  }
  return false;
}

void PSFactoryRegistryImpl::WarnDuplicate(const char* operation, iid_t iid) noexcept {
  ITracer* tracer = GetTracer();
  char* buffer = nullptr;
  if (!tracer || tracer->CreateMessage(ITracer::kWarning, &buffer, 512) != 0) return;
  detail::TraceStream s(tracer, buffer, 512);
  s << operation << " @" << static_cast<const void*>(this) << " Factory id " << iid
    << " has already registred";
  s.Commit();
}

result_t PSFactoryRegistryImpl::RegisterFactory(iid_t iid, IPSFactory* factory) {
  try {
    sync::ScopedReadLock guard(Lock());
    if (AddedRegistryServes(iid)) WarnDuplicate("RegisterFactory", iid);
  } catch (...) {
    return ResultFromCurrentException();
  }
  return PSFactoryRegistryBase::RegisterFactory(iid, factory);
}

result_t PSFactoryRegistryImpl::GetFactory(iid_t iid, IPSFactory** out) {
  if (!out) return eInvalidArgument;
  objptr_t<IPSFactory> own;
  if (PSFactoryRegistryBase::GetFactory(iid, own.receive_typed()) >= 0 && own) {
    *out = own.detach();
    return sOk;
  }
  try {
    sync::ScopedReadLock guard(Lock());
    for (IPSFactoryRegistry2* registry : m_registries) {
      objptr_t<IPSFactory> factory;
      if (registry->GetFactory(iid, factory.receive_typed()) >= 0) {
        *out = factory.detach();
        return sOk;
      }
    }
    return eNotFound;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t PSFactoryRegistryImpl::GetFactoryIds(types::vector_t<std::uint32_t>& ids) {
  const result_t r = PSFactoryRegistryBase::GetFactoryIds(ids);
  if (r < 0) return r;
  try {
    sync::ScopedReadLock guard(Lock());
    for (IPSFactoryRegistry2* registry : m_registries) {
      types::vector_t<std::uint32_t> added;
      if (registry->GetFactoryIds(added) < 0) continue;
      ids.insert(ids.begin(), added.begin(), added.end());
    }
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t PSFactoryRegistryImpl::Register(IPSFactoryRegistry2* registry) {
  if (!registry) return eInvalidArgument;
  try {
    types::vector_t<std::uint32_t> ids;
    if (registry->GetFactoryIds(ids) >= 0) {
      // Ids that an added registry serves already are reported, not refused.
      sync::ScopedReadLock guard(Lock());
      for (std::uint32_t iid : ids)
        if (AddedRegistryServes(iid)) WarnDuplicate("Register", iid);
    }
    sync::ScopedWriteLock guard(Lock());
    if (std::find(m_registries.begin(), m_registries.end(), registry) != m_registries.end())
      return eFound;
    m_registries.push_back(registry);
    registry->AddRef();
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t PSFactoryRegistryImpl::Unregister(IPSFactoryRegistry2* registry) {
  try {
    IPSFactoryRegistry2* removed = nullptr;
    {
      sync::ScopedWriteLock guard(Lock());
      auto it = std::find(m_registries.begin(), m_registries.end(), registry);
      if (it == m_registries.end()) return eNotFound;
      removed = *it;
      m_registries.erase(it);
    }
    removed->Release();
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

}  // namespace oxa::services
