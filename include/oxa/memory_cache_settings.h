// Limits of a memory cache manager, in the two forms that its settings interfaces take.
#pragma once

#include <cstdint>

namespace oxa {

// The older form: sizes in bytes, the shrink age in 100-ns units.
struct MemoryCacheSettings {
  std::uint32_t minimumCacheSize;
  std::uint32_t maximumCacheSize;
  std::uint64_t shrinkAgeLimit;
};

// The described form: sizes in bytes (each must fit in 32 bits), the shrink age in
// milliseconds.
struct MemoryCacheSettings2 {
  static constexpr std::uint32_t kSerId = 0x554ba3b3u;

  std::int64_t minimumCacheSize;
  std::int64_t maximumCacheSize;
  std::int32_t shrinkAgeLimit;
};

}  // namespace oxa
