// The three-letter names under which trace levels are printed.
#pragma once

#include <cstdint>

namespace oxa::tracer {

// The name of a level, from the level rounded down to a multiple of 100: "NON" below
// 100, "ALW" "CRT" "ERR" "DNG" "WRN" "IMP" "INF" "DBG" "PRN" "ANY" for 100 to 1099, and
// "UNK" from 1100 on. So 250 prints as "CRT" and 1050 as "ANY".
inline const char* LevelName(std::uint32_t level) noexcept {
  static constexpr const char* kNames[] = {"NON", "ALW", "CRT", "ERR", "DNG", "WRN",
                                           "IMP", "INF", "DBG", "PRN", "ANY"};
  const std::uint32_t index = level / 100;
  return index < sizeof(kNames) / sizeof(kNames[0]) ? kNames[index] : "UNK";
}

}  // namespace oxa::tracer
