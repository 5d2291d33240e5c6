// The process-wide records behind the system information: the operating-system record
// (system kind, version, error) and the processor record (architecture, processors online,
// error). The default provider builds them once from uname and sysconf; a test installs
// its own provider to play another system.
#pragma once

#include <cstdint>

#include "oxa/rtl/result_codes.h"

namespace sys_info {

// System kinds, from the uname system name compared without case.
enum OsKind : std::uint32_t { kLinux = 1, kFreeBsd = 2, kDarwin = 3, kOpenBsd = 4, kOtherOs = 5 };
// Processor architectures.
enum Architecture : std::uint32_t { kX86 = 0, kX64 = 1, kIa64 = 2, kOtherArchitecture = 3 };

struct OsRecord {
  std::uint32_t kind = kOtherOs;
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t bugfix = 0;
  std::uint32_t architecture = kOtherArchitecture;
  oxa::result_t error = 0;  // 0x8000004b when uname or the version query failed
};

struct ProcessorRecord {
  std::uint32_t architecture = kOtherArchitecture;
  long processorsOnline = 0;
  oxa::result_t error = 0;  // 0x8000004b when uname failed
};

class OsInfoProvider {
 public:
  virtual ~OsInfoProvider() = default;
  // Both throw oxa::SystemException 0x8000004b "Destroyed information provider is used"
  // once the process-exit clean-up has run.
  virtual OsRecord GetOsRecord() = 0;
  virtual ProcessorRecord GetProcessorRecord() = 0;
};

// The provider in use: the installed one, else the uname-based default.
OsInfoProvider& CurrentProvider();
// Installs a provider (null: back to the default). For tests.
void InstallProvider(OsInfoProvider* provider) noexcept;

// The system kind of a uname system name.
std::uint32_t OsKindFromName(const char* sysname) noexcept;
// The architecture code of a machine text: 0, or 0x80000046 for a null text.
oxa::result_t ParseArchitecture(const char* machine, std::uint32_t& code) noexcept;

}  // namespace sys_info
