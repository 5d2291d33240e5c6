#include "xml_storage.h"

#include <tinyxml.h>

#include <cstring>
#include <utility>
#include <vector>

#include "oxa/posix/durable_file.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/text_conversion.h"
#include "oxa/rtl/trace_stream.h"
#include "storage_helpers.h"
#include "xml_value_text.h"

namespace oxa::services {
namespace {

constexpr const char* kFile = "oxa/source/serialization/source/xml_storage";

[[noreturn]] void CheckFailed(std::int32_t line) { throw CheckFailedException(kFile, line); }

void CheckNodeName(const char* name, std::int32_t line) {
  if (!name || !*name) CheckFailed(line);
}

TiXmlElement* ChildElementAt(TiXmlElement* element, std::uint32_t index) {
  std::uint32_t i = 0;
  for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement(), ++i) {
    if (i == index) return child;
  }
  return nullptr;
}

TiXmlAttribute* AttributeAt(TiXmlElement* element, std::uint32_t index) {
  std::uint32_t i = 0;
  for (TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next(), ++i) {
    if (i == index) return a;
  }
  return nullptr;
}

TiXmlText* FirstText(TiXmlElement* element) {
  for (TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
    if (TiXmlText* text = child->ToText()) return text;
  }
  return nullptr;
}

// Element text is written as CDATA (when asked) if it holds a character that needs
// escaping and can be enclosed at all.
bool WantsCData(const std::string& text) {
  if (text.find("]]>") != std::string::npos) return false;
  return text.find_first_of("\"'&<>\r\n") != std::string::npos;
}

void TraceFlushFailure(IServiceLocator* locator, result_t code) noexcept {
  if (!locator) return;
  objptr_t<ITracer> tracer;
  if (locator->GetInterface(iid_of<ITracer>, 0, tracer.receive()) < 0 || !tracer) return;
  char* buffer = nullptr;
  if (tracer->CreateMessage(ITracer::kError, &buffer, 512) != 0) return;
  detail::TraceStream s(tracer.get(), buffer, 512);
  s << "xml_storage\t" << "Flush on release failed; the document was not saved; result = 0x" << std::hex
    << static_cast<std::uint32_t>(code);
  s.Commit();
}

}  // namespace

XmlStorage::XmlStorage(IServiceLocator* locator) : ObjectRootEx(locator), m_root(this) {}

XmlStorage::~XmlStorage() {
  if (m_root != this) {
    m_root->m_liveNodes.erase(this);
    return;  // m_rootReference goes after this body
  }
  // The last reference to the tree: write pending changes back to the target.
  if (m_modified && !m_readOnly && (m_target.hasPath || m_target.io || m_target.string)) {
    result_t r;
    try {
      r = FlushRoot();
    } catch (...) {
      r = ResultFromCurrentException();
    }
    if (Failed(r)) TraceFlushFailure(GetServiceLocator(), r);
  }
}

result_t XmlStorage::CreateRoot(IServiceLocator* locator, std::unique_ptr<TiXmlDocument> document, bool readOnly,
                                Target target, bool modified, IStorage** out) noexcept {
  try {
    if (!out || !document || !document->RootElement()) return eInvalidArgument;
    Object<XmlStorage, SimpleObjectFactory>* root = nullptr;
    const result_t r = Object<XmlStorage, SimpleObjectFactory>::Create(locator, &root);
    if (Failed(r)) return r;
    root->m_element = document->RootElement();
    root->m_document = std::move(document);
    root->m_readOnly = readOnly;
    root->m_target = std::move(target);
    root->m_modified = modified;
    *out = static_cast<IStorage*>(root);
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

TiXmlElement* XmlStorage::RequireElement() const {
  if (!m_element) throw ResultCodeException(kFile, __LINE__, ePathNotFound);
  return m_element;
}

result_t XmlStorage::MakeChild(TiXmlElement* element, IStorage** out) {
  Object<XmlStorage, SimpleObjectFactory>* child = nullptr;
  const result_t r = Object<XmlStorage, SimpleObjectFactory>::Create(m_root->GetServiceLocator(), &child);
  if (Failed(r)) return r;
  objptr_t<IStorage> holder = objptr_t<IStorage>::adopt(static_cast<IStorage*>(child));
  child->m_root = m_root;
  child->m_rootReference = objptr_t<IStorage>(static_cast<IStorage*>(m_root));
  child->m_element = element;
  child->m_readOnly = m_readOnly;
  child->m_settings = m_settings;
  m_root->m_liveNodes.insert(child);
  *out = holder.detach();
  return sOk;
}

void XmlStorage::DetachSubtree(TiXmlElement* element) {
  if (m_root->m_liveNodes.empty()) return;
  std::unordered_set<const TiXmlNode*> removed;
  std::vector<const TiXmlNode*> pending{element};
  while (!pending.empty()) {
    const TiXmlNode* node = pending.back();
    pending.pop_back();
    removed.insert(node);
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) pending.push_back(child);
  }
  for (XmlStorage* node : m_root->m_liveNodes) {
    if (node->m_element && removed.count(node->m_element)) node->m_element = nullptr;
  }
}

result_t XmlStorage::CreateNode(const char* name, IStorage** node) {
  try {
    CheckNodeName(name, __LINE__);
    if (!node) CheckFailed(__LINE__);
    TiXmlElement* element = RequireElement();
    if (m_readOnly) return eFail;
    const std::string mapped = xml::MapName(name);
    auto created = std::make_unique<TiXmlElement>(mapped.c_str());
    TiXmlElement* child = created.get();
    if (!element->LinkEndChild(created.release())) return eFail;
    const result_t r = MakeChild(child, node);
    if (Failed(r)) {
      element->RemoveChild(child);
      return r;
    }
    m_root->m_modified = true;
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t XmlStorage::DeleteNode(const char* name) {
  try {
    CheckNodeName(name, __LINE__);
    TiXmlElement* element = RequireElement();
    if (m_readOnly) return eFail;
    const std::string mapped = xml::MapName(name);
    TiXmlElement* child = element->FirstChildElement(mapped.c_str());
    if (!child) return ePathNotFound;
    DetachSubtree(child);
    if (!element->RemoveChild(child)) return eFail;
    m_root->m_modified = true;
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t XmlStorage::DeleteNodeAt(std::uint32_t index) {
  try {
    TiXmlElement* element = RequireElement();
    if (m_readOnly) return eFail;
    TiXmlElement* child = ChildElementAt(element, index);
    if (!child) return ePathNotFound;
    DetachSubtree(child);
    if (!element->RemoveChild(child)) return eFail;
    m_root->m_modified = true;
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t XmlStorage::OpenNode(const char* name, IStorage** node) {
  try {
    CheckNodeName(name, __LINE__);
    if (!node) CheckFailed(__LINE__);
    TiXmlElement* element = RequireElement();
    const std::string mapped = xml::MapName(name);
    TiXmlElement* child = element->FirstChildElement(mapped.c_str());
    if (!child) return ePathNotFound;
    return MakeChild(child, node);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t XmlStorage::GetName(char* buffer, std::uint32_t* size) {
  try {
    const TiXmlElement* element = RequireElement();
    return CopyNameToBuffer(element->Value(), std::strlen(element->Value()), buffer, size);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t XmlStorage::GetNodesCount(std::uint32_t* count) {
  try {
    if (!count) CheckFailed(__LINE__);
    TiXmlElement* element = RequireElement();
    std::uint32_t n = 0;
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) ++n;
    *count = n;
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t XmlStorage::GetNodeName(std::uint32_t index, char* buffer, std::uint32_t* size) {
  try {
    TiXmlElement* child = ChildElementAt(RequireElement(), index);
    if (!child) return ePathNotFound;
    return CopyNameToBuffer(child->Value(), std::strlen(child->Value()), buffer, size);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t XmlStorage::OpenNodeByIndex(std::uint32_t index, IStorage** node) {
  try {
    if (!node) CheckFailed(__LINE__);
    TiXmlElement* child = ChildElementAt(RequireElement(), index);
    if (!child) return ePathNotFound;
    return MakeChild(child, node);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t XmlStorage::GetValuesCount(std::uint32_t* count) {
  try {
    if (!count) CheckFailed(__LINE__);
    if (!m_element) return eUnexpected;
    std::uint32_t n = 0;
    for (TiXmlAttribute* a = m_element->FirstAttribute(); a; a = a->Next()) ++n;
    *count = n;
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t XmlStorage::GetValueName(std::uint32_t index, char* buffer, std::uint32_t* size) {
  try {
    TiXmlAttribute* a = AttributeAt(RequireElement(), index);
    if (!a) return eFileNotFound;
    return CopyNameToBuffer(a->Name(), std::strlen(a->Name()), buffer, size);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t XmlStorage::WriteValueText(const char* name, const std::string& text) {
  TiXmlElement* element = RequireElement();
  if (*name) {
    element->SetAttribute(xml::MapName(name).c_str(), text.c_str());
  } else {
    auto node = std::make_unique<TiXmlText>(text.c_str());
    if ((m_settings & kXmlStorageCDataText) && WantsCData(text)) node->SetCDATA(true);
    if (TiXmlText* old = FirstText(element)) element->RemoveChild(old);
    element->LinkEndChild(node.release());
  }
  m_root->m_modified = true;
  return sOk;
}

result_t XmlStorage::SetValue(const char* name, const types::variant_t* value, IStoredValueFormatter* formatter) {
  try {
    if (!name || !value) CheckFailed(__LINE__);
    TiXmlElement* element = RequireElement();
    // The name is checked before anything changes.
    const std::string mapped = *name ? xml::MapName(name) : std::string();
    if (value->type() == types::variant_t::vtEmpty) {
      if (*name) {
        element->RemoveAttribute(mapped.c_str());
      } else if (TiXmlText* old = FirstText(element)) {
        element->RemoveChild(old);
      }
      m_root->m_modified = true;
      return sOk;
    }
    std::string text;
    if (formatter) {
      const result_t r = FormatWithFormatter(formatter, *value, GetAllocator(), text);
      if (Failed(r)) return r;
    } else {
      const result_t r = xml::FormatValue(*value, text);
      if (Failed(r)) return r;
    }
    return WriteValueText(name, text);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t XmlStorage::ReadValueText(const char* text, types::variant_t* value, IStoredValueFormatter* formatter) {
  if (formatter) return formatter->Parse(text, static_cast<std::uint32_t>(std::strlen(text)), value);
  return xml::ParseValue(text, value);
}

result_t XmlStorage::GetValue(const char* name, types::variant_t* value, IStoredValueFormatter* formatter) {
  try {
    if (!name || !value) CheckFailed(__LINE__);
    TiXmlElement* element = RequireElement();
    const char* text;
    if (*name) {
      text = element->Attribute(xml::MapName(name).c_str());
      if (!text) return eFileNotFound;
    } else {
      const TiXmlText* node = FirstText(element);
      text = node ? node->Value() : "";
    }
    return ReadValueText(text, value, formatter);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t XmlStorage::GetValueByIndex(std::uint32_t index, types::variant_t* value, IStoredValueFormatter* formatter) {
  try {
    if (!value) CheckFailed(__LINE__);
    TiXmlAttribute* a = AttributeAt(RequireElement(), index);
    if (!a) return eFileNotFound;
    return ReadValueText(a->Value(), value, formatter);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t XmlStorage::Flush() {
  try {
    return m_root->FlushRoot();
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t XmlStorage::FlushRoot() {
  if (m_readOnly) return sOk;
  if (!m_target.hasPath && !m_target.io && !m_target.string) return eFail;

  TiXmlPrinter printer;
  printer.SetLineBreak("\n");
  m_document->Accept(&printer);
  const std::string& text = printer.Str();
  if (text.empty()) return eUnexpected;

  if (m_target.string) {
    string16_t decoded;
    const result_t r = oxa::detail::ConvertToContainer<text::Utf8CharConverter, text::Utf16CharConverter>::Do(
        types::range_t<const char*>(text.data(), text.data() + text.size()), decoded, 0);
    if (Failed(r)) return r;
    *m_target.string = std::move(decoded);
  } else if (m_target.hasPath) {
    // Never truncate the file in place: a failure half way would lose the document.
    const result_t r = posix::ReplaceFileDurably(m_target.path.c_str(), text.data(), text.size());
    if (Failed(r)) return r;
  } else {
    IIO* io = m_target.io.get();
    if (text.size() > 0xffffffffu) return eInvalidSize;
    result_t r = io->Seek(IIO::kSeekBegin, 0, nullptr);
    if (Succeeded(r)) r = io->SetSize(0);
    std::uint32_t written = 0;
    if (Succeeded(r)) r = io->Write(text.data(), static_cast<std::uint32_t>(text.size()), &written);
    if (Succeeded(r) && written != text.size()) CheckFailed(__LINE__);
    if (Succeeded(r)) r = io->Flush();
    if (Failed(r)) return r;
  }
  m_modified = false;
  return sOk;
}

result_t XmlStorage::GetNodePosition(std::uint32_t* line, std::uint32_t* column) {
  try {
    if (!line || !column) CheckFailed(__LINE__);
    const TiXmlElement* element = RequireElement();
    // Row and Column are 1-based for parsed elements and 0 for elements made later.
    *line = static_cast<std::uint32_t>(element->Row());
    *column = static_cast<std::uint32_t>(element->Column());
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t XmlStorage::GetValuePosition(const char* valueName, std::uint32_t* line, std::uint32_t* column) {
  try {
    if (!valueName || !line || !column) CheckFailed(__LINE__);
    for (const TiXmlAttribute* a = RequireElement()->FirstAttribute(); a; a = a->Next()) {
      if (std::strcmp(a->Name(), valueName) == 0) {
        *line = static_cast<std::uint32_t>(a->Row());
        *column = static_cast<std::uint32_t>(a->Column());
        return sOk;
      }
    }
    return eNotFound;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t XmlStorage::GetSettings(std::uint32_t* flags) {
  if (!flags) return eInvalidArgument;
  *flags = m_settings;
  return sOk;
}

result_t XmlStorage::SetSettings(std::uint32_t flags) {
  m_settings = flags;
  return sOk;
}

}  // namespace oxa::services
