#include "cached_source_impl.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "cache_trace.h"
#include "memory_cache_manager_impl.h"
#include "oxa/rtl/datetime.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/system/sync/lock_traits.h"
#include "sector_memory.h"

namespace oxa {

using detail::CacheTrace;
using detail::HexCode;
using detail::SectorEntry;

CachedSourceImpl::CachedSourceImpl(IServiceLocator* locator) : ObjectRootEx(locator) {}

result_t CachedSourceImpl::Init(MemoryCacheManagerImpl* manager, IDataSource* source,
                                const CachedSourceSettings* settings) {
  // A sector size of 0 would divide by zero on the first transfer: refused with the other
  // invalid arguments.
  if (!manager || !source || !settings || settings->sectorSize == 0) return eInvalidArgument;

  auto* state = new (std::nothrow) detail::CachedSourceState(this, settings->sectorSize);
  if (!state) return eOutOfMemory;
  m_state = objptr_t<detail::CachedSourceState>::adopt(state);

  m_managerRef = objptr_t<IMemoryCacheManager>(static_cast<IMemoryCacheManager*>(manager));
  m_manager = manager;
  m_source = objptr_t<IDataSource>(source);
  m_sectorSize = settings->sectorSize;
  m_privateSectors = settings->privateSectors;
  m_flags = settings->flags;

  std::uint64_t size = 0;
  result_t rc = m_source->GetSize(&size);
  if (Failed(rc)) return rc;
  m_dataSize = size;

  if (size != 0) {
    const std::uint64_t last = (size - 1) / m_sectorSize;
    try {
      m_sectors.resize(static_cast<std::size_t>(last) + 1);
    } catch (...) {
      return eFail;
    }
    for (SectorEntry& entry : m_sectors) entry.flags |= SectorEntry::kBacked;
  }

  CacheTrace(GetTracer(), ITracer::kDebug, "Init", "@", static_cast<const void*>(this),
             ": sector=", m_sectorSize, ", private=", m_privateSectors, ", file size=", size);
  m_manager->Register(this);
  m_registered = true;
  return sOk;
}

CachedSourceImpl::~CachedSourceImpl() {
  if (!m_registered) return;
  try {
    if (!(m_flags & CachedSourceSettings::kNoFlushOnClose)) Flush();
    std::uint32_t owed = 0;
    {
      sync::ScopedLock guard(m_state->lock.native());
      m_state->source = nullptr;
      // Sectors still owed go back with the rest of the source's memory.
      owed = m_state->duty.exchange(0);
    }
    m_manager->Unregister(this, owed);
  } catch (...) {
    // A lock that fails here leaves nothing to save; the buffers still go back below.
  }
  for (SectorEntry& entry : m_sectors) {
    detail::UnmapSector(entry.data, m_sectorSize);
    entry.data = nullptr;
  }
}

result_t CachedSourceImpl::Read(std::uint64_t position, byte_range_t& buffer) {
  std::uint64_t size = static_cast<std::uint64_t>(buffer.last - buffer.first);
  std::uint8_t* out = buffer.first;
  buffer.last = buffer.first;
  CacheTrace(GetTracer(), ITracer::kPrint, "Read", "@", static_cast<const void*>(this),
             ": pos=", position, ", size=", size);

  const std::uint64_t dataSize = m_dataSize.load();
  if (size == 0 || position >= dataSize) return sOk;
  if (dataSize - position < size) size = dataSize - position;

  result_t result = sOk;
  try {
    sync::ScopedLock guard(m_state->lock.native());
    while (size > 0) {
      const std::uint32_t offset = static_cast<std::uint32_t>(position % m_sectorSize);
      const std::uint32_t length =
          static_cast<std::uint32_t>(std::min<std::uint64_t>(m_sectorSize - offset, size));
      SectorData sector = GetSectorData(position / m_sectorSize, false);
      if (Failed(sector.result)) {
        result = sector.result;
        break;
      }
      if (sector.data) {
        if (sector.fresh) std::memset(sector.data, 0, m_sectorSize);
        std::memcpy(out, sector.data + offset, length);
      } else {
        if (m_failed || (m_flags & CachedSourceSettings::kWholeSectors)) {
          result = eOutOfMemory;
          break;
        }
        CacheTrace(GetTracer(), ITracer::kPrint, "Read", "@", static_cast<const void*>(this),
                   ": fallback load from ", position, ", ", length, " bytes");
        byte_range_t direct(out, out + length);
        result_t rc = m_source->Read(position, direct);
        if (Failed(rc)) {
          CacheTrace(GetTracer(), ITracer::kError, "Read", "@", static_cast<const void*>(this),
                     ": Cannot read sector directly from file. error=0x", HexCode{rc});
          result = rc;
          break;
        }
        const std::size_t got = static_cast<std::size_t>(direct.last - direct.first);
        if (got < length) std::memset(out + got, 0, length - got);
      }
      position += length;
      out += length;
      size -= length;
    }
  } catch (...) {
    result = ResultFromCurrentException();
  }
  buffer.last = out;
  return result;
}

result_t CachedSourceImpl::Write(std::uint64_t position, const_byte_range_t buffer) {
  std::uint64_t size = static_cast<std::uint64_t>(buffer.last - buffer.first);
  const std::uint8_t* in = buffer.first;
  CacheTrace(GetTracer(), ITracer::kPrint, "Write", "@", static_cast<const void*>(this),
             ": pos=", position, ", size=", size);
  // A write whose end does not fit in 64 bits cannot be addressed.
  if (size > UINT64_MAX - position) return eInvalidArgument;
  if (position > m_dataSize.load()) m_dataSize = position;
  if (size == 0) return sOk;

  result_t result = sOk;
  try {
    sync::ScopedLock guard(m_state->lock.native());
    while (size > 0) {
      const std::uint32_t offset = static_cast<std::uint32_t>(position % m_sectorSize);
      const std::uint32_t length =
          static_cast<std::uint32_t>(std::min<std::uint64_t>(m_sectorSize - offset, size));
      const std::uint64_t index = position / m_sectorSize;
      SectorData sector = GetSectorData(index, true);
      if (Failed(sector.result)) {
        result = sector.result;
        break;
      }
      if (sector.data) {
        std::memcpy(sector.data + offset, in, length);
        if (sector.fresh && length != m_sectorSize) {
          // A fresh buffer may come from another sector: everything outside the written
          // bytes is cleared, so that neither reads nor whole-sector saves ever show
          // bytes of another sector.
          std::memset(sector.data, 0, offset);
          std::memset(sector.data + offset + length, 0, m_sectorSize - offset - length);
        }
      } else {
        if (m_failed || (m_flags & CachedSourceSettings::kWholeSectors)) {
          result = eOutOfMemory;
          break;
        }
        CacheTrace(GetTracer(), ITracer::kPrint, "Write", "@", static_cast<const void*>(this),
                   ": fallback write to ", position, ", ", length, " bytes");
        result_t rc = m_source->Write(position, const_byte_range_t(in, in + length));
        if (Failed(rc)) {
          CacheTrace(GetTracer(), ITracer::kError, "Write", "@", static_cast<const void*>(this),
                     ": Cannot write sector directly to file. error=0x", HexCode{rc});
          result = rc;
          break;
        }
        SectorEntry& entry = m_sectors[static_cast<std::size_t>(index)];
        entry.flags = static_cast<std::uint16_t>((entry.flags | SectorEntry::kBacked) &
                                                 ~SectorEntry::kDirty);
      }
      position += length;
      in += length;
      size -= length;
      if (position > m_dataSize.load()) m_dataSize = position;
    }
  } catch (...) {
    result = ResultFromCurrentException();
  }
  return result;
}

result_t CachedSourceImpl::Flush() { return Flush(true); }

result_t CachedSourceImpl::Flush(bool flushSource) {
  try {
    sync::ScopedLock guard(m_state->lock.native());
    for (std::size_t i = 0; i < m_sectors.size(); ++i) {
      const SectorEntry& entry = m_sectors[i];
      if (!entry.data || !(entry.flags & SectorEntry::kDirty)) continue;
      result_t rc = SaveSector(i);
      if (Failed(rc)) return rc;
    }
  } catch (...) {
    return ResultFromCurrentException();
  }
  return flushSource ? m_source->Flush() : sOk;
}

result_t CachedSourceImpl::GetSize(std::uint64_t* size) {
  if (!size) return eInvalidArgument;
  *size = m_dataSize.load();
  return sOk;
}

result_t CachedSourceImpl::SetSize(std::uint64_t size) {
  m_dataSize = size;
  return sOk;
}

result_t CachedSourceImpl::SaveSector(std::uint64_t index) {
  SectorEntry& entry = m_sectors[static_cast<std::size_t>(index)];
  const std::uint64_t position = index * m_sectorSize;
  const std::uint64_t dataSize = m_dataSize.load();
  if (position >= dataSize) {
    entry.flags = static_cast<std::uint16_t>(entry.flags & ~(SectorEntry::kBacked | SectorEntry::kDirty));
    return sOk;
  }
  std::uint64_t length = m_sectorSize;
  if (!(m_flags & CachedSourceSettings::kWholeSectors)) length = std::min(length, dataSize - position);
  result_t rc = m_source->Write(position, const_byte_range_t(entry.data, entry.data + length));
  if (Failed(rc)) {
    CacheTrace(GetTracer(), ITracer::kError, "SaveSector", "@", static_cast<const void*>(this),
               ": Cannot write sector to file. error=0x", HexCode{rc});
    return rc;
  }
  entry.flags = static_cast<std::uint16_t>((entry.flags | SectorEntry::kBacked) & ~SectorEntry::kDirty);
  return sOk;
}

SectorEntry* CachedSourceImpl::GetSectorEntry(std::uint64_t index) {
  if (index < m_sectors.size()) return &m_sectors[static_cast<std::size_t>(index)];
  try {
    if (index >= static_cast<std::uint64_t>(m_sectors.max_size())) throw std::length_error("vector::resize");
    m_sectors.resize(static_cast<std::size_t>(index) + 1);
  } catch (const std::exception& e) {
    CacheTrace(GetTracer(), ITracer::kError, "GetSectorEntry", "@", static_cast<const void*>(this),
               ": Cannot resize m_sectors - ", e.what());
    m_failed = true;
    return nullptr;
  }
  return &m_sectors[static_cast<std::size_t>(index)];
}

std::uint8_t* CachedSourceImpl::AcquireBuffer(bool privateBlock) {
  if (Failed(m_manager->AcquireBlock(this, m_sectorSize, privateBlock))) return nullptr;
  std::uint8_t* data = detail::MapSector(m_sectorSize);
  if (!data) {
    m_manager->ReturnBlock(m_sectorSize, privateBlock);
    return nullptr;
  }
  m_blocks.fetch_add(1);
  return data;
}

void CachedSourceImpl::DropBuffer(SectorEntry& entry) {
  detail::UnmapSector(entry.data, m_sectorSize);
  entry.data = nullptr;
  const std::uint32_t before = m_blocks.fetch_sub(1);
  // The block was private when the source held no more blocks than its private sectors.
  m_manager->ReturnBlock(m_sectorSize, before <= m_privateSectors);
}

std::int64_t CachedSourceImpl::FindVictim() const {
  const std::uint64_t m = m_sectors.size() / 2;
  for (std::uint64_t k = 0; k < m; ++k) {
    if (m_sectors[static_cast<std::size_t>(m + k)].data) return static_cast<std::int64_t>(m + k);
    if (m_sectors[static_cast<std::size_t>(m - 1 - k)].data) return static_cast<std::int64_t>(m - 1 - k);
  }
  return -1;
}

void CachedSourceImpl::PayDebt() {
  const std::uint32_t owed = m_state->duty.load();
  if (owed == 0) return;
  std::uint64_t freed = 0;
  FreeMemoryUnsafe(owed, freed);
  m_manager->ReturnFreed(freed);
}

CachedSourceImpl::SectorData CachedSourceImpl::GetSectorData(std::uint64_t index, bool forWrite) {
  SectorData result;
  // Sectors that another source marked but could not free (this source was busy) are
  // given up now, before this source asks for more.
  PayDebt();
  if (!GetSectorEntry(index)) return result;
  SectorEntry* entry = &m_sectors[static_cast<std::size_t>(index)];

  bool newBuffer = false;
  if (!entry->data) {
    newBuffer = true;
    entry->data = AcquireBuffer(m_blocks.load() < m_privateSectors);
    if (!entry->data) {
      const std::int64_t victim = FindVictim();
      if (victim >= 0) {
        SectorEntry& taken = m_sectors[static_cast<std::size_t>(victim)];
        const bool dirty = (taken.flags & SectorEntry::kDirty) != 0;
        CacheTrace(GetTracer(), ITracer::kPrint, "GetSectorData", "@", static_cast<const void*>(this),
                   ": swap ", static_cast<std::uint64_t>(victim) * m_sectorSize, "->",
                   index * m_sectorSize, dirty ? ", dirty" : "");
        if (dirty && Failed(SaveSector(static_cast<std::uint64_t>(victim)))) return result;
        entry->data = taken.data;
        taken.data = nullptr;
      } else {
        entry->data = AcquireBuffer(true);
        if (!entry->data) {
          CacheTrace(GetTracer(), ITracer::kError, "GetSectorData", "@", static_cast<const void*>(this),
                     ": Cannot allocate required sector");
          return result;
        }
      }
    }
  }

  if (!(entry->flags & (SectorEntry::kBacked | SectorEntry::kDirty))) {
    result.fresh = true;
  } else if (newBuffer) {
    const std::uint64_t position = index * m_sectorSize;
    CacheTrace(GetTracer(), ITracer::kPrint, "GetSectorData", "@", static_cast<const void*>(this),
               ": load ", position);
    byte_range_t range(entry->data, entry->data + m_sectorSize);
    result_t rc = m_source->Read(position, range);
    if (Failed(rc)) {
      CacheTrace(GetTracer(), ITracer::kError, "GetSectorData", "@", static_cast<const void*>(this),
                 ": Cannot read sector from file. error=0x", HexCode{rc});
      // The buffer holds no valid bytes: it is given back so that the next access loads
      // the sector again instead of taking the buffer for its contents.
      DropBuffer(*entry);
      result.result = rc;
      return result;
    }
    const std::uint32_t got = static_cast<std::uint32_t>(range.last - range.first);
    if (got < m_sectorSize) {
      if (m_flags & CachedSourceSettings::kWholeSectors) {
        CacheTrace(GetTracer(), ITracer::kWarning, "GetSectorData", "@", static_cast<const void*>(this),
                   ": Cannot read full sector from file ", m_sectorSize, "!=", got);
      }
      // The rest is cleared in both modes: a reused buffer would otherwise show (and a
      // whole-sector save would write) bytes of another sector.
      std::memset(entry->data + got, 0, m_sectorSize - got);
    }
    entry->flags = static_cast<std::uint16_t>(entry->flags & ~SectorEntry::kDirty);
  }

  if (forWrite) entry->flags |= SectorEntry::kDirty;
  entry->accessCount += 1;
  entry->lastAccess = datetime::GetSystemTime();
  result.data = entry->data;
  return result;
}

void CachedSourceImpl::FreeMemoryUnsafe(std::uint32_t count, std::uint64_t& freed) {
  detail::CachedSourceState& state = *m_state;
  CacheTrace(GetTracer(), ITracer::kPrint, "FreeMemoryUnsafe", "@", static_cast<const void*>(this),
             ": sectorCount=", count, ", curr.blocks=", m_blocks.load(), ", duty blocks=",
             state.duty.load());
  while (state.duty.load() > 0 && count > 0) {
    const std::int64_t victim = FindVictim();
    if (victim < 0) break;
    SectorEntry& entry = m_sectors[static_cast<std::size_t>(victim)];
    if (entry.flags & SectorEntry::kDirty) {
      result_t rc = SaveSector(static_cast<std::uint64_t>(victim));
      if (Failed(rc)) {
        CacheTrace(GetTracer(), ITracer::kError, "FreeMemoryUnsafe", "@", static_cast<const void*>(this),
                   ": Cannot write sector to file. error=0x", HexCode{rc});
        break;
      }
    }
    detail::UnmapSector(entry.data, m_sectorSize);
    entry.data = nullptr;
    freed += m_sectorSize;
    count -= 1;
    state.duty.fetch_sub(1);
  }
  if (count > 0) {
    const std::uint32_t n = std::min(state.duty.load(), count);
    state.duty.fetch_sub(n);
    m_blocks.fetch_add(n);
    CacheTrace(GetTracer(), ITracer::kDebug, "FreeMemoryUnsafe", "@", static_cast<const void*>(this),
               ": Cannot release ", n, " duty sectors, asked ", count);
  }
}

std::uint32_t CachedSourceImpl::CountSectorsUsedBefore(std::int64_t threshold) const {
  std::uint32_t count = 0;
  for (const SectorEntry& entry : m_sectors)
    if (entry.data && entry.lastAccess < threshold) ++count;
  return count;
}

}  // namespace oxa
