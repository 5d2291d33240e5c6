// Questions about the machine by number: host name, operating system vendor, name and
// version, processor architecture.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/variant.h"

namespace system_services {

// Class id of system_services::SystemInformationImpl (answers this interface and
// ISystemInformation2).
inline constexpr oxa::clsid_t kClsidSystemInformationImpl = 0x87fb2816u;

// Kinds of GetInfo.
enum SystemInfoKind : std::uint32_t {
  kInfoConstantTwo = 8,        // the 32-bit value 2
  kInfoHostName = 9,           // UTF-16
  kInfoOsVendor = 10,          // UTF-16: "Apple" on Darwin, else empty
  kInfoOsName = 11,            // UTF-16: "Linux", "FreeBSD", "Mac OS X", "OpenBSD"
  kInfoOsVersion = 12,         // UTF-16: major.minor.bugfix
  kInfoOsExtra1 = 13,          // UTF-16, empty
  kInfoOsExtra2 = 14,          // UTF-16, empty
  kInfoArchitecture = 15,      // UTF-16: "x86", "x64", "ia64", "unknown"
  kInfoProvider = 16,          // narrow, upper case
};

class ISystemInformation : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x7f157c47u);
  // Not implemented on this platform: each returns 0x80000043.
  virtual oxa::result_t GetMachineInfo() = 0;
  virtual oxa::result_t GetMemoryInfo() = 0;
  virtual oxa::result_t GetDiskInfo() = 0;
  // Clears value, then answers the kind (see SystemInfoKind); 0x80000043 or 0x80000042 for
  // kinds this platform does not answer.
  virtual oxa::result_t GetInfo(std::uint32_t kind, oxa::types::variant_t& value) = 0;

 protected:
  ~ISystemInformation() = default;
};

}  // namespace system_services
