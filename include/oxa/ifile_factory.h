// Opening of files as framework IO objects, as a file factory service offers it (the
// legacy object proxy's NfioFileFactory, class id 0x325e6bc8, is one).
#pragma once

#include <cstdint>

#include "oxa/iio.h"
#include "oxa/rtl/iobject.h"

namespace oxa {

// Class id of oxa_proxy::NfioFileFactory, the file factory over the legacy framework's
// native files; a locator is asked for IFileFactory with it as the class id.
inline constexpr clsid_t kClsidNfioFileFactory = 0x325e6bc8u;

class IFileFactory : public IObject {
 public:
  OXA_INTERFACE_ID(0x5e5d84c0u);
  // Opens fileName (UTF-16, zero-terminated) with the access mask, share mode, creation
  // disposition and flags and attributes given; *io receives the file's IO object, which
  // belongs to the caller.
  virtual result_t CreateFile(const char16_t* fileName, std::uint32_t accessMask, std::uint32_t shareMode,
                              std::uint32_t creationDisposition, std::uint32_t flagsAndAttributes,
                              IIO** io) = 0;

 protected:
  ~IFileFactory() = default;
};

}  // namespace oxa
