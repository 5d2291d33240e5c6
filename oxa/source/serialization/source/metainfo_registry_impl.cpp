#include "metainfo_registry_impl.h"

#include <algorithm>

#include "oxa/rtl/exception.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/trace_stream.h"
#include "oxa/system/sync/lock_traits.h"

namespace oxa::services {

namespace {
constexpr const char* kFile = "oxa/source/system/source/metainfo_registry_impl";
constexpr std::int32_t kZeroIdLine = 113;
}  // namespace

MetaInfoRegistryImpl::MetaInfoRegistryImpl(IServiceLocator* locator)
    : MetaInfoRegistryBase(locator), m_registries(GetAllocator()) {}

MetaInfoRegistryImpl::~MetaInfoRegistryImpl() {
  for (IStructMetaInfoRegistry* r : m_registries) r->Release();
  m_registries.clear();
}

objptr_t<IStructMetaInfoRegistry> MetaInfoRegistryImpl::FindOwner(std::uint32_t serId) const {
  for (IStructMetaInfoRegistry* r : m_registries) {
    objptr_t<IStructMetaInfoRegistry> held(r);
    const SerObjDescriptor* d = nullptr;
    if (held->GetMetaInfo(serId, &d) >= 0) return held;
  }
  return nullptr;
}

void MetaInfoRegistryImpl::WarnDuplicate(const char* operation, IStructMetaInfoRegistry* owner,
                                         std::uint32_t serId) noexcept {
  ITracer* tracer = GetTracer();
  char* buffer = nullptr;
  if (!tracer || tracer->CreateMessage(ITracer::kWarning, &buffer, 512) != 0) return;
  detail::TraceStream s(tracer, buffer, 512);
  s << operation << " @" << static_cast<const void*>(owner) << " Meta info id " << serId
    << " has already registred";
  s.Commit();
}

result_t MetaInfoRegistryImpl::GetMetaInfoIds(types::vector_t<std::uint32_t>& ids) {
  try {
    result_t r = MetaInfoRegistryBase::GetMetaInfoIds(ids);
    if (r < 0) return r;
    sync::ScopedReadLock guard(m_lock);
    for (IStructMetaInfoRegistry* registry : m_registries) {
      objptr_t<IStructMetaInfoRegistry> held(registry);
      types::vector_t<std::uint32_t> more(GetAllocator());
      if (held->GetMetaInfoIds(more) < 0) continue;
      ids.insert(ids.begin(), more.begin(), more.end());
    }
    return sOk;
  } catch (...) {
    return detail::HandleException(detail::VoidExceptionProcessor());
  }
}

result_t MetaInfoRegistryImpl::GetMetaInfo(std::uint32_t serId, const SerObjDescriptor** descriptor) {
  try {
    if (serId == 0) throw CheckFailedException(kFile, kZeroIdLine);
    const SerObjDescriptor* own = nullptr;
    if (MetaInfoRegistryBase::GetMetaInfo(serId, &own) >= 0 && own) {
      *descriptor = own;
      return sOk;
    }
    sync::ScopedReadLock guard(m_lock);
    for (IStructMetaInfoRegistry* registry : m_registries) {
      objptr_t<IStructMetaInfoRegistry> held(registry);
      if (held->GetMetaInfo(serId, descriptor) >= 0) return sOk;
    }
    return eNotFound;
  } catch (...) {
    return detail::HandleException(detail::VoidExceptionProcessor());
  }
}

result_t MetaInfoRegistryImpl::RegisterMetaInfo(const SerObjDescriptor* descriptor) {
  if (!descriptor) return eInvalidArgument;
  try {
    {
      sync::ScopedReadLock guard(m_lock);
      objptr_t<IStructMetaInfoRegistry> owner = FindOwner(descriptor->serId);
      if (owner) WarnDuplicate("RegisterMetaInfo", owner.get(), descriptor->serId);
    }
    return MetaInfoRegistryBase::RegisterMetaInfo(descriptor);
  } catch (...) {
    return detail::HandleException(detail::VoidExceptionProcessor());
  }
}

result_t MetaInfoRegistryImpl::Register(IStructMetaInfoRegistry* registry) {
  if (!registry) return eInvalidArgument;
  try {
    types::vector_t<std::uint32_t> ids(GetAllocator());
    (void)registry->GetMetaInfoIds(ids);
    {
      sync::ScopedReadLock guard(m_lock);
      for (std::uint32_t id : ids) {
        objptr_t<IStructMetaInfoRegistry> owner = FindOwner(id);
        if (owner) WarnDuplicate("Register", owner.get(), id);
      }
    }
    sync::ScopedWriteLock guard(m_lock);
    if (std::find(m_registries.begin(), m_registries.end(), registry) != m_registries.end()) return eFound;
    m_registries.push_back(registry);
    registry->AddRef();
    return sOk;
  } catch (...) {
    return detail::HandleException(detail::VoidExceptionProcessor());
  }
}

result_t MetaInfoRegistryImpl::Unregister(IStructMetaInfoRegistry* registry) {
  try {
    IStructMetaInfoRegistry* removed = nullptr;
    {
      sync::ScopedWriteLock guard(m_lock);
      auto it = std::find(m_registries.begin(), m_registries.end(), registry);
      if (it == m_registries.end()) return eNotFound;
      removed = *it;
      m_registries.erase(it);
    }
    // The reference goes after the lock.
    removed->Release();
    return sOk;
  } catch (...) {
    return detail::HandleException(detail::VoidExceptionProcessor());
  }
}

}  // namespace oxa::services
