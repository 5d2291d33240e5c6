// The two factories of XML storage trees.
#pragma once

#include <cstdint>

#include "oxa/ixml_storage_factory.h"
#include "oxa/ixml_storage_factory2.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"

namespace oxa::services {

// Trees from UTF-8 text, files, IO objects and UTF-16 strings; new documents get the root
// element "root".
class XmlStorageFactory : public IXmlStorageFactory, public ObjectRootEx<ServiceLocatorProvider> {
 public:
  using interfaces = interface_list<IXmlStorageFactory>;

  explicit XmlStorageFactory(IServiceLocator* locator) : ObjectRootEx(locator) {}

  result_t CreateXmlStorageFromCStr(const char* text, IStorage** out) override;
  result_t CreateXmlStorageFromFile(const string16_t* path, std::uint32_t flags, IStorage** out) override;
  result_t CreateXmlStorageFromIOObject(IIO* io, std::uint32_t flags, IStorage** out) override;
  result_t CreateXmlStorageFromString(string16_t* text, std::uint32_t flags, IStorage** out) override;
};

// Trees over IO objects, with parse-error reports.
class XmlStorageFactory2 : public IXmlStorageFactory2, public ObjectRootEx<ServiceLocatorProvider> {
 public:
  using interfaces = interface_list<IXmlStorageFactory2>;

  explicit XmlStorageFactory2(IServiceLocator* locator) : ObjectRootEx(locator) {}

  result_t CreateXmlStorageForIO(IIO* io, const char** rootName, IStorage** out) override;
  result_t CreateXmlStorageFromIO(IIO* io, std::uint32_t flags, IStorage** out) override;
  result_t CreateXmlStorageFromIO(IIO* io, std::uint32_t flags, IStorage** out, XmlParseError* error) override;
};

namespace xml {

// The kind that XmlParseError reports for a TinyXML error id.
std::uint32_t ParseErrorKind(int tinyXmlErrorId) noexcept;

// The deepest element nesting that a document may have. The parser, the printer and the
// document's destruction recurse once per level: a deeper document from outside the
// process could exhaust the stack (and its printed form grows with the square of the
// depth), so it is refused as a parse error before the parser sees it.
inline constexpr std::uint32_t kMaxElementDepth = 256;
inline constexpr const char16_t* kTooDeepText = u"Elements nested too deeply";

// Scans the text's tags (comments, CDATA sections, declarations and quoted attribute
// values passed over) and returns false when elements nest deeper than limit; *line and
// *column (1-based) then tell where the element too deep begins.
bool NestingWithin(const char* text, std::uint32_t limit, std::uint32_t* line, std::uint32_t* column) noexcept;

}  // namespace xml

}  // namespace oxa::services
