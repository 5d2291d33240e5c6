// The settings of a rotating trace file series.
#pragma once

#include <cstdint>

#include "oxa/rtl/string.h"

namespace oxa::tracer {

// When a series starts a new file because time has passed.
enum RotationPeriod : std::uint32_t {
  kRotationNone = 0,
  kRotationMonthly = 1,
  kRotationWeekly = 2,
  kRotationDaily = 3,
  kRotationHourly = 4,
};

struct RotateFileChannelSettings {
  // First part of every file name of the series; must not be empty.
  string16_t namePrefix;
  // Folder of the series, created when missing; empty means the current directory.
  string16_t folder;
  // A RotationPeriod; other values behave as kRotationNone.
  std::uint32_t period = kRotationNone;
  // A new file when the current one is larger (bytes); 0 = no limit.
  std::uint64_t maxFileSize = 0;
  // Files of the series kept after a switch; 0 = no limit.
  std::uint32_t maxFileCount = 0;
  // Bytes of the series kept after a switch; 0 = no limit. Needs maxFileSize, and is at
  // least maxFileSize.
  std::uint64_t maxTotalSize = 0;
  // At creation, append to the newest file of the series instead of starting one.
  bool continueLastFile = false;
};

}  // namespace oxa::tracer
