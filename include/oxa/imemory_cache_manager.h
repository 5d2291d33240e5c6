// A memory budget shared by cached data sources: each cached source keeps sectors of its
// underlying source in anonymous memory while the manager keeps their total in bounds.
#pragma once

#include <cstdint>

#include "oxa/idata_source.h"
#include "oxa/rtl/iobject.h"

namespace oxa {

// Class id of the memory cache manager.
inline constexpr clsid_t kClsidMemoryCacheManager = 0x81ac2edfu;

// How a cached source splits and keeps its data.
struct CachedSourceSettings {
  // Bit 0: the source does not flush its dirty sectors when it closes.
  static constexpr std::uint32_t kNoFlushOnClose = 0x1u;
  // Bit 1: sectors are always transferred whole; no direct transfers when memory runs out.
  static constexpr std::uint32_t kWholeSectors = 0x2u;

  std::uint32_t sectorSize;      // bytes per sector, not zero
  std::uint32_t privateSectors;  // this many of the source's sectors are never taken by others
  std::uint32_t flags;
};

class IMemoryCacheManager : public IObject {
 public:
  OXA_INTERFACE_ID(0xa574505fu);

  // Wraps source in a new cached source registered with this manager. A null argument
  // or a sector size of 0 gives 0x80000046.
  virtual result_t CreateCachedSource(const CachedSourceSettings* settings, IDataSource* source,
                                      IDataSource** cached) = 0;
  // Drops sectors not used within the age limit while more than the low limit is held.
  virtual result_t ShrinkUsedMemory() = 0;

 protected:
  ~IMemoryCacheManager() = default;
};

}  // namespace oxa
