// Maker of XML storage trees from text, files, IO objects and UTF-16 strings.
#pragma once

#include <cstdint>

#include "oxa/iio.h"
#include "oxa/istorage.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/string.h"

namespace oxa {

// services::XmlStorageFactory, served as "OXA XML Storage Factory".
inline constexpr clsid_t kClsidXmlStorageFactory = 0x624d978fu;

// The low byte of the factories' flags: the tree is read-only (Flush writes nothing).
inline constexpr std::uint32_t kXmlStorageReadOnlyMask = 0xffu;

class IXmlStorageFactory : public IObject {
 public:
  OXA_INTERFACE_ID(0x570372fau);

  // Parses the zero-terminated UTF-8 text; the tree is read-only and has no target.
  virtual result_t CreateXmlStorageFromCStr(const char* text, IStorage** out) = 0;
  // Reads the file (a missing file counts as empty); Flush writes the file.
  virtual result_t CreateXmlStorageFromFile(const string16_t* path, std::uint32_t flags, IStorage** out) = 0;
  // Reads the IO object; Flush writes it.
  virtual result_t CreateXmlStorageFromIOObject(IIO* io, std::uint32_t flags, IStorage** out) = 0;
  // Parses the UTF-16 text; Flush rewrites the same string object.
  virtual result_t CreateXmlStorageFromString(string16_t* text, std::uint32_t flags, IStorage** out) = 0;

 protected:
  ~IXmlStorageFactory() = default;
};

}  // namespace oxa
