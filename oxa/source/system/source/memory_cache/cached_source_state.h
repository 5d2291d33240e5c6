// The part of a cached source that other sources may still reach after it has closed:
// the lock that guards its sectors, the number of sectors it owes to the budget, and a
// back pointer that is cleared when the source closes.
#pragma once

#include <atomic>
#include <cstdint>

#include "oxa/system/sync/recursive_mutex.h"

namespace oxa {

class CachedSourceImpl;

namespace detail {

class CachedSourceState {
 public:
  CachedSourceState(CachedSourceImpl* source, std::uint32_t sectorSize)
      : source(source), sectorSize(sectorSize) {}
  CachedSourceState(const CachedSourceState&) = delete;
  CachedSourceState& operator=(const CachedSourceState&) = delete;

  std::uint32_t AddRef() noexcept { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
  std::uint32_t Release() noexcept {
    std::uint32_t left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

  // The source, or null once it has closed; read and written under lock.
  CachedSourceImpl* source;
  // Guards the source's sector table and everything that touches it.
  sync::RecursiveMutex lock;
  // Sectors that the source must still give up to other sources.
  std::atomic<std::uint32_t> duty{0};
  const std::uint32_t sectorSize;

 private:
  ~CachedSourceState() = default;

  std::atomic<std::uint32_t> m_refs{1};
};

}  // namespace detail
}  // namespace oxa
