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

}  // namespace xml

}  // namespace oxa::services
