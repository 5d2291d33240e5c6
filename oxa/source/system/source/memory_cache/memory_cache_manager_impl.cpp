#include "memory_cache_manager_impl.h"

#include <algorithm>

#include "cache_trace.h"
#include "oxa/rtl/datetime.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/object.h"
#include "oxa/system/sync/lock_traits.h"
#include "oxa/system/memory_cache_manager_factory.h"

namespace oxa {

using detail::CacheTrace;

MemoryCacheManagerImpl::MemoryCacheManagerImpl(IServiceLocator* locator) : ObjectRootEx(locator) {}

MemoryCacheManagerImpl::~MemoryCacheManagerImpl() = default;

result_t MemoryCacheManagerImpl::Init(const MemoryCacheSettings* settings) { return SetSettings(settings); }

result_t MemoryCacheManagerImpl::SetSettings(const MemoryCacheSettings* settings) {
  if (!settings) return eInvalidArgument;
  return SetSettingsImpl(static_cast<std::int64_t>(settings->shrinkAgeLimit), settings->minimumCacheSize,
                         settings->maximumCacheSize);
}

result_t MemoryCacheManagerImpl::GetSettings(MemoryCacheSettings* settings) {
  if (!settings) return eInvalidArgument;
  settings->minimumCacheSize = m_low.load();
  settings->maximumCacheSize = m_high.load();
  settings->shrinkAgeLimit = static_cast<std::uint64_t>(m_ageLimit.load());
  return sOk;
}

result_t MemoryCacheManagerImpl::Init(const MemoryCacheSettings2* settings) { return SetSettings(settings); }

result_t MemoryCacheManagerImpl::SetSettings(const MemoryCacheSettings2* settings) {
  if (!settings) return eInvalidArgument;
  // The budget is counted in 32 bits: a limit of 4 GiB or more cannot be kept.
  if ((static_cast<std::uint64_t>(settings->minimumCacheSize) >> 32) != 0 ||
      (static_cast<std::uint64_t>(settings->maximumCacheSize) >> 32) != 0)
    return eOutOfMemory;
  return SetSettingsImpl(static_cast<std::int64_t>(settings->shrinkAgeLimit) * 10000,
                         static_cast<std::uint32_t>(settings->minimumCacheSize),
                         static_cast<std::uint32_t>(settings->maximumCacheSize));
}

result_t MemoryCacheManagerImpl::GetSettings(MemoryCacheSettings2* settings) {
  if (!settings) return eInvalidArgument;
  settings->minimumCacheSize = m_low.load();
  settings->maximumCacheSize = m_high.load();
  settings->shrinkAgeLimit = static_cast<std::int32_t>(m_ageLimit.load() / 10000);
  return sOk;
}

result_t MemoryCacheManagerImpl::SetSettingsImpl(std::int64_t ageLimit, std::uint32_t low,
                                                 std::uint32_t high) {
  m_ageLimit = ageLimit;
  SetLimits(low, high);
  return sOk;
}

void MemoryCacheManagerImpl::SetLimits(std::uint32_t low, std::uint32_t high) {
  CacheTrace(GetTracer(), ITracer::kImportant, "cache\tset limits: low=", low, ", high=", high);
  m_low = low;
  m_high = high;
  if (high < m_allocated.load()) ShrinkUsedMemory();
}

result_t MemoryCacheManagerImpl::CreateCachedSource(const CachedSourceSettings* settings,
                                                    IDataSource* source, IDataSource** cached) {
  if (!cached) return eInvalidArgument;
  *cached = nullptr;
  try {
    using SourceObject = Object<CachedSourceImpl, LocatorObjectFactory>;
    SourceObject* object = nullptr;
    result_t rc = SourceObject::Create(GetServiceLocator(), &object);
    if (Failed(rc)) return rc;
    objptr_t<IDataSource> created = objptr_t<IDataSource>::adopt(object);
    rc = object->Init(this, source, settings);
    if (Failed(rc)) return rc;
    return created->QueryInterface(iid_of<IDataSource>, reinterpret_cast<void**>(cached));
  } catch (...) {
    return ResultFromCurrentException();
  }
}

void MemoryCacheManagerImpl::Register(CachedSourceImpl* source) {
  sync::ScopedLock guard(m_lock.native());
  m_sources.push_back(source);
  CacheTrace(GetTracer(), ITracer::kDebug, "Register", ": source=", static_cast<const void*>(source),
             ", source count=", static_cast<std::uint64_t>(m_sources.size()));
}

void MemoryCacheManagerImpl::Unregister(CachedSourceImpl* source, std::uint32_t owed) {
  CacheTrace(GetTracer(), ITracer::kDebug, "Unregister", ": source=", static_cast<const void*>(source),
             " - closing");
  sync::ScopedLock guard(m_lock.native());
  const std::uint32_t blocks = source->Blocks().load();
  const std::uint32_t size = source->SectorSize();
  m_allocated.fetch_sub((blocks + owed) * size);
  m_private.fetch_sub(size * std::min(blocks, source->PrivateSectors()));
  m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

void MemoryCacheManagerImpl::ReturnBlock(std::uint32_t size, bool privateBlock) noexcept {
  m_allocated.fetch_sub(size);
  if (privateBlock) m_private.fetch_sub(size);
}

result_t MemoryCacheManagerImpl::AcquireBlock(CachedSourceImpl* source, std::uint32_t size,
                                              bool privateBlock) {
  CacheTrace(GetTracer(), ITracer::kPrint, "AcquireBlock", ": source=", static_cast<const void*>(source),
             ", size=", size, ", ", privateBlock ? "private, " : "", "currently allocated=",
             m_allocated.load(), "(private=", m_private.load(), ")");
  const std::uint64_t high = m_high.load();
  // The check and the addition are separate steps: under concurrent use the budget is
  // kept approximately.
  if (high >= static_cast<std::uint64_t>(m_allocated.load()) + size) {
    m_allocated.fetch_add(size);
    if (privateBlock) m_private.fetch_add(size);
    return sOk;
  }
  // Not even all non-private memory would make room.
  if (high < static_cast<std::uint64_t>(size) + m_private.load()) return eOutOfMemory;

  std::uint64_t freed = 0;
  const result_t rc = Reclaim(source, size, freed);
  if (Succeeded(rc) && freed >= size) {
    m_allocated.fetch_sub(static_cast<std::uint32_t>(freed - size));
    if (privateBlock) m_private.fetch_add(size);
    return sOk;
  }
  m_allocated.fetch_sub(static_cast<std::uint32_t>(freed));
  return eOutOfMemory;
}

result_t MemoryCacheManagerImpl::Reclaim(CachedSourceImpl* requester, std::uint64_t needed,
                                         std::uint64_t& freed) {
  std::vector<detail::Victim>& victims = requester->Victims();
  victims.clear();
  freed = 0;
  {
    sync::ScopedLock guard(m_lock.native());
    // A source that still owes sectors may not take any: two sources never wait for each
    // other's locks.
    if (requester->State()->duty.load() > 0) return eOutOfMemory;
    for (CachedSourceImpl* source : m_sources) {
      if (needed == 0) break;
      if (source == requester) continue;
      const std::uint32_t blocks = source->Blocks().load();
      const std::uint32_t priv = source->PrivateSectors();
      if (blocks <= priv) continue;
      const std::uint32_t sectorSize = source->SectorSize();
      const std::uint64_t wanted = (needed + sectorSize - 1) / sectorSize;
      const std::uint32_t take = static_cast<std::uint32_t>(std::min<std::uint64_t>(wanted, blocks - priv));
      source->Blocks().fetch_sub(take);
      source->State()->duty.fetch_add(take);
      needed -= std::min<std::uint64_t>(needed, static_cast<std::uint64_t>(take) * sectorSize);
      victims.emplace_back(objptr_t<detail::CachedSourceState>(source->State()), take);
    }
  }
  freed = FreeVictims(victims);
  return sOk;
}

std::uint64_t MemoryCacheManagerImpl::FreeVictims(std::vector<detail::Victim>& victims) {
  std::uint64_t freed = 0;
  for (detail::Victim& victim : victims) {
    detail::CachedSourceState& state = *victim.first;
    // The requester holds its own lock: waiting here for another source's lock could
    // close a cycle with a source that waits for the requester's. A busy victim keeps
    // its debt and pays it itself on its next access.
    pthread_mutex_t& lock = state.lock.native();
    if (pthread_mutex_trylock(&lock) != 0) continue;
    try {
      // A closed source gave back what it owed when it closed (its duty is 0 then).
      if (state.source) state.source->FreeMemoryUnsafe(victim.second, freed);
    } catch (...) {
      sync::MutexTraits::Unlock(lock);
      throw;
    }
    sync::MutexTraits::Unlock(lock);
  }
  return freed;
}

result_t MemoryCacheManagerImpl::ShrinkUsedMemory() {
  CacheTrace(GetTracer(), ITracer::kImportant, "cache\tshrink memory: allocated=", m_allocated.load(),
             ", private=", m_private.load());
  try {
    const std::uint32_t allocated = m_allocated.load();
    if (allocated <= m_low.load() || allocated == m_private.load()) return sOk;
    const std::int64_t threshold = datetime::GetSystemTime() - m_ageLimit.load();

    // The sources are visited through their states, so that each one's sector table is
    // read under its own lock and the manager lock is never held while sectors go.
    std::vector<objptr_t<detail::CachedSourceState>> states;
    {
      sync::ScopedLock guard(m_lock.native());
      states.reserve(m_sources.size());
      for (CachedSourceImpl* source : m_sources)
        states.emplace_back(objptr_t<detail::CachedSourceState>(source->State()));
    }
    std::uint64_t freed = 0;
    for (auto& state : states) {
      sync::ScopedLock sourceGuard(state->lock.native());
      CachedSourceImpl* source = state->source;
      if (!source) continue;
      const std::uint32_t old = source->CountSectorsUsedBefore(threshold);
      std::uint32_t take = 0;
      {
        sync::ScopedLock guard(m_lock.native());
        const std::uint32_t blocks = source->Blocks().load();
        const std::uint32_t priv = source->PrivateSectors();
        take = blocks > priv ? std::min(old, blocks - priv) : 0;
        if (take > 0) {
          source->Blocks().fetch_sub(take);
          state->duty.fetch_add(take);
        }
      }
      if (take > 0) source->FreeMemoryUnsafe(take, freed);
    }
    m_allocated.fetch_sub(static_cast<std::uint32_t>(freed));
    CacheTrace(GetTracer(), ITracer::kDebug, "ShrinkUsedMemory", ": compacted to ", m_allocated.load());
  } catch (...) {
    return ResultFromCurrentException();
  }
  return sOk;
}

result_t CreateMemoryCacheManagerFactory(IServiceLocator* locator, iid_t iid, void** out) noexcept {
  return CreateClassFactory<MemoryCacheManagerImpl>(locator, iid, out);
}

}  // namespace oxa
