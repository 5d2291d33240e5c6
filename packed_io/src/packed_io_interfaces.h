// Interfaces and class id of the squeezed container reader (libunsqueeze).
#pragma once

#include <cstdint>

#include "oxa/iio.h"
#include "oxa/rtl/iobject.h"

namespace packed_io {

// Class id of packed_io::FactoryImpl, the module's one creatable class.
inline constexpr oxa::clsid_t kPackedIoFactoryClassId = 0xf8a6f064u;

// Access mask bit that OpenPacked accepts (reading); any other mask is refused.
inline constexpr std::uint32_t kAccessRead = 0x1;

class IPackedIOFactory : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x5fd84affu);
  // Opens the squeezed container at path (UTF-16, zero-terminated) and gives a read-only
  // IO over the file inside it. accessMask must be 1; creationDisposition is not used.
  virtual oxa::result_t OpenPacked(const char16_t* path, std::uint32_t accessMask,
                                   std::uint32_t creationDisposition, oxa::IIO** io) = 0;
  // As OpenPacked; when that fails, opens path as a plain file through the locator's
  // file factory (oxa::IFileFactory of class 0x325e6bc8) with share mode 1.
  virtual oxa::result_t OpenPackedOrPlain(const char16_t* path, std::uint32_t accessMask,
                                          std::uint32_t creationDisposition, oxa::IIO** io) = 0;
  // Unpacks the whole of source (from its position): 0 and the file inside; 1 and an IO
  // over source's own bytes when they are no usable container; or a failure code.
  virtual oxa::result_t UnpackIo(oxa::IIO* source, oxa::IIO** io) = 0;
  // Unpacks the whole of source: 0 and the file inside (possibly empty), or a failure code.
  virtual oxa::result_t UnpackIoStrict(oxa::IIO* source, oxa::IIO** io) = 0;

 protected:
  ~IPackedIOFactory() = default;
};

class IPackedIOFactoryStrict : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0xda859bd3u);
  // As IPackedIOFactory::UnpackIoStrict.
  virtual oxa::result_t UnpackIo(oxa::IIO* source, oxa::IIO** io) = 0;

 protected:
  ~IPackedIOFactoryStrict() = default;
};

}  // namespace packed_io
