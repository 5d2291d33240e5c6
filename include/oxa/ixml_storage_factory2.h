// Maker of XML storage trees over IO objects, with parse-error reports.
#pragma once

#include <cstdint>

#include "oxa/iio.h"
#include "oxa/istorage.h"
#include "oxa/rtl/iobject.h"
#include "oxa/xml_parse_error.h"

namespace oxa {

// services::XmlStorageFactory2, served as "OXA XML Storage Factory 2".
inline constexpr clsid_t kClsidXmlStorageFactory2 = 0x6332d8fdu;

class IXmlStorageFactory2 : public IObject {
 public:
  OXA_INTERFACE_ID(0x47eaa67du);

  // A new document whose root element is named *rootName (name rules apply); nothing is
  // read; Flush writes the IO object.
  virtual result_t CreateXmlStorageForIO(IIO* io, const char** rootName, IStorage** out) = 0;
  // Reads the IO object, which must not be empty; Flush writes it.
  virtual result_t CreateXmlStorageFromIO(IIO* io, std::uint32_t flags, IStorage** out) = 0;
  // As above, and fills error on a parse or read failure.
  virtual result_t CreateXmlStorageFromIO(IIO* io, std::uint32_t flags, IStorage** out, XmlParseError* error) = 0;

 protected:
  ~IXmlStorageFactory2() = default;
};

}  // namespace oxa
