// A data source that keeps fixed-size sectors of an underlying source in anonymous
// memory, under the budget of a memory cache manager.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "cached_source_state.h"
#include "oxa/idata_source.h"
#include "oxa/imemory_cache_manager.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/service_strategy.h"

namespace oxa {

class MemoryCacheManagerImpl;

namespace detail {

// One sector of a cached source.
struct SectorEntry {
  // The sector's bytes exist in the underlying source.
  static constexpr std::uint16_t kBacked = 0x1;
  // The buffer differs from the underlying source.
  static constexpr std::uint16_t kDirty = 0x2;
  // The framework's "not set" date-time (100-ns units since 1970).
  static constexpr std::int64_t kNoTime = -116444736000000001LL;

  std::int64_t lastAccess = kNoTime;
  std::uint8_t* data = nullptr;
  std::uint32_t accessCount = 0;
  std::uint16_t flags = 0;
};

// Sectors that a reclaim marked on another source: its state and how many it owes.
using Victim = std::pair<objptr_t<CachedSourceState>, std::uint32_t>;

}  // namespace detail

class CachedSourceImpl : public IDataSource, public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = interface_list<IDataSource>;

  explicit CachedSourceImpl(IServiceLocator* locator);
  // Closing: flushes (unless told not to), detaches the state, leaves the manager and
  // gives back every sector buffer.
  ~CachedSourceImpl();

  // Binds the source to its manager and underlying source and registers it.
  result_t Init(MemoryCacheManagerImpl* manager, IDataSource* source,
                const CachedSourceSettings* settings);

  // IDataSource
  result_t Read(std::uint64_t position, byte_range_t& buffer) override;
  result_t Write(std::uint64_t position, const_byte_range_t buffer) override;
  result_t Flush() override;
  result_t GetSize(std::uint64_t* size) override;
  result_t SetSize(std::uint64_t size) override;

  // Used by the manager.
  detail::CachedSourceState* State() const noexcept { return m_state.get(); }
  std::uint32_t SectorSize() const noexcept { return m_sectorSize; }
  std::uint32_t PrivateSectors() const noexcept { return m_privateSectors; }
  std::atomic<std::uint32_t>& Blocks() noexcept { return m_blocks; }
  std::vector<detail::Victim>& Victims() noexcept { return m_victims; }
  // Gives up to count owed sectors back to the budget; the caller holds the source lock.
  // freed grows by the bytes given back.
  void FreeMemoryUnsafe(std::uint32_t count, std::uint64_t& freed);
  // Sectors holding a buffer last used before threshold; the caller holds the source lock.
  std::uint32_t CountSectorsUsedBefore(std::int64_t threshold) const;

 private:
  struct SectorData {
    std::uint8_t* data = nullptr;  // null: no memory for the sector
    bool fresh = false;            // neither backed nor dirty: its bytes read as zeros
    result_t result = 0;           // a failure of the underlying source while loading
  };

  result_t Flush(bool flushSource);
  // Frees the sectors this source still owes and returns their bytes to the budget.
  void PayDebt();
  detail::SectorEntry* GetSectorEntry(std::uint64_t index);
  SectorData GetSectorData(std::uint64_t index, bool forWrite);
  // Maps a new buffer within the budget; null when the manager refuses or mmap fails.
  std::uint8_t* AcquireBuffer(bool privateBlock);
  // Gives a buffer of this source back to the system and the budget.
  void DropBuffer(detail::SectorEntry& entry);
  result_t SaveSector(std::uint64_t index);
  // The entry with a buffer that goes first (those near the middle of the data), or -1.
  std::int64_t FindVictim() const;

  // The manager's reference is held through its primary interface.
  objptr_t<IMemoryCacheManager> m_managerRef;
  MemoryCacheManagerImpl* m_manager = nullptr;
  objptr_t<IDataSource> m_source;
  std::uint32_t m_sectorSize = 65536;
  std::uint32_t m_privateSectors = 0;
  std::uint32_t m_flags = 0;
  std::atomic<std::uint32_t> m_blocks{0};
  std::atomic<std::uint64_t> m_dataSize{0};
  bool m_failed = false;
  bool m_registered = false;
  std::vector<detail::SectorEntry> m_sectors;
  objptr_t<detail::CachedSourceState> m_state;
  std::vector<detail::Victim> m_victims;
};

}  // namespace oxa
