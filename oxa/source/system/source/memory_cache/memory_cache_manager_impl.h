// The memory cache manager: one budget of sector memory shared by the cached sources it
// creates. A source that needs a sector takes free budget first, then sectors owed by
// other sources; ShrinkUsedMemory drops sectors that have not been used for a while.
//
// Locks: a source's lock may be held while the manager lock is taken, never the other
// way round. A source that takes sectors from others marks their debts under the manager
// lock and then only tries their locks; a busy source pays its debt on its next access.
// The counters (allocated, private, blocks, duty) are atomic; a limit check and the
// following addition are separate steps, so the budget is kept approximately.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "cached_source_impl.h"
#include "oxa/imemory_cache_manager.h"
#include "oxa/imemory_cache_manager_constructor.h"
#include "oxa/imemory_cache_manager_constructor2.h"
#include "oxa/imemory_cache_manager_settings.h"
#include "oxa/imemory_cache_manager_settings2.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/system/sync/recursive_mutex.h"

namespace oxa {

class MemoryCacheManagerImpl : public IMemoryCacheManager,
                               public IMemoryCacheManagerConstructor,
                               public IMemoryCacheManagerSettings,
                               public IMemoryCacheManagerConstructor2,
                               public IMemoryCacheManagerSettings2,
                               public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = interface_list<IMemoryCacheManager, IMemoryCacheManagerConstructor,
                                    IMemoryCacheManagerSettings, IMemoryCacheManagerConstructor2,
                                    IMemoryCacheManagerSettings2>;
  // The manager lives in the memory of its locator's allocator.
  using creation_policy = LocatorObjectFactory;

  explicit MemoryCacheManagerImpl(IServiceLocator* locator);
  ~MemoryCacheManagerImpl();

  // IMemoryCacheManager
  result_t CreateCachedSource(const CachedSourceSettings* settings, IDataSource* source,
                              IDataSource** cached) override;
  result_t ShrinkUsedMemory() override;
  // IMemoryCacheManagerConstructor, IMemoryCacheManagerSettings
  result_t Init(const MemoryCacheSettings* settings) override;
  result_t SetSettings(const MemoryCacheSettings* settings) override;
  result_t GetSettings(MemoryCacheSettings* settings) override;
  // IMemoryCacheManagerConstructor2, IMemoryCacheManagerSettings2
  result_t Init(const MemoryCacheSettings2* settings) override;
  result_t SetSettings(const MemoryCacheSettings2* settings) override;
  result_t GetSettings(MemoryCacheSettings2* settings) override;

  // Used by the cached sources.
  void Register(CachedSourceImpl* source);
  // owed: sectors the source still owed when it closed (their memory goes as well).
  void Unregister(CachedSourceImpl* source, std::uint32_t owed);
  // Admits size more bytes of sector memory for source, taking sectors from other
  // sources when the budget is used up; 0x80000041 when no room can be made.
  result_t AcquireBlock(CachedSourceImpl* source, std::uint32_t size, bool privateBlock);
  // Returns the bytes of a block admitted by AcquireBlock (its memory never came, or the
  // source gave the buffer up on its own).
  void ReturnBlock(std::uint32_t size, bool privateBlock) noexcept;
  // Returns the bytes of owed sectors that a source freed by itself.
  void ReturnFreed(std::uint64_t bytes) noexcept { m_allocated.fetch_sub(static_cast<std::uint32_t>(bytes)); }

  std::uint32_t Allocated() const noexcept { return m_allocated.load(); }
  std::uint32_t Private() const noexcept { return m_private.load(); }

 private:
  result_t SetSettingsImpl(std::int64_t ageLimit, std::uint32_t low, std::uint32_t high);
  void SetLimits(std::uint32_t low, std::uint32_t high);
  // Marks sectors of other sources as owed to requester and frees them.
  result_t Reclaim(CachedSourceImpl* requester, std::uint64_t needed, std::uint64_t& freed);
  // Frees the sectors marked in victims; returns the bytes freed.
  static std::uint64_t FreeVictims(std::vector<detail::Victim>& victims);

  std::atomic<std::uint32_t> m_allocated{0};
  std::atomic<std::uint32_t> m_private{0};
  std::atomic<std::int64_t> m_ageLimit{0};
  std::atomic<std::uint32_t> m_low{0};
  std::atomic<std::uint32_t> m_high{0};
  sync::RecursiveMutex m_lock;
  std::vector<CachedSourceImpl*> m_sources;
};

}  // namespace oxa
