// A storage node over an XML document (TinyXML): every node is an element, every named
// value an attribute, the node's own value the element's text.
//
// The root node owns the document and the target that Flush writes to (a file path, an IO
// object or the caller's UTF-16 string); every other node holds a reference to the root,
// so the document lives while any node of it is held. A node whose element was removed by
// DeleteNode (through another node object) is detached: it answers 0x80010103 instead of
// touching freed memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "oxa/iio.h"
#include "oxa/istorage.h"
#include "oxa/ixml_storage_node.h"
#include "oxa/ixml_storage_settings.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/rtl/string.h"

class TiXmlDocument;
class TiXmlElement;

namespace oxa::services {

class XmlStorage : public IStorage,
                   public IXmlStorageNode,
                   public IXmlStorageSettings,
                   public ObjectRootEx<AllocatorLocatorStrategy> {
 public:
  using interfaces = interface_list<IStorage, IXmlStorageNode, IXmlStorageSettings>;

  // Where Flush writes the tree. At most one of path, io and string is set.
  struct Target {
    bool hasPath = false;
    string16_t path;
    objptr_t<IIO> io;
    string16_t* string = nullptr;
  };

  explicit XmlStorage(IServiceLocator* locator);
  ~XmlStorage();
  XmlStorage(const XmlStorage&) = delete;
  XmlStorage& operator=(const XmlStorage&) = delete;

  // A new root over document (which must have a root element) with one reference.
  static result_t CreateRoot(IServiceLocator* locator, std::unique_ptr<TiXmlDocument> document, bool readOnly,
                             Target target, bool modified, IStorage** out) noexcept;

  // IStorage.
  result_t CreateNode(const char* name, IStorage** node) override;
  result_t DeleteNode(const char* name) override;
  result_t OpenNode(const char* name, IStorage** node) override;
  result_t GetName(char* buffer, std::uint32_t* size) override;
  result_t GetNodesCount(std::uint32_t* count) override;
  result_t GetNodeName(std::uint32_t index, char* buffer, std::uint32_t* size) override;
  result_t OpenNodeByIndex(std::uint32_t index, IStorage** node) override;
  result_t GetValuesCount(std::uint32_t* count) override;
  result_t GetValueName(std::uint32_t index, char* buffer, std::uint32_t* size) override;
  result_t SetValue(const char* name, const types::variant_t* value, IStoredValueFormatter* formatter) override;
  result_t GetValue(const char* name, types::variant_t* value, IStoredValueFormatter* formatter) override;
  result_t GetValueByIndex(std::uint32_t index, types::variant_t* value, IStoredValueFormatter* formatter) override;
  result_t Flush() override;

  // IXmlStorageNode.
  result_t GetNodePosition(std::uint32_t* line, std::uint32_t* column) override;
  result_t GetValuePosition(const char* valueName, std::uint32_t* line, std::uint32_t* column) override;

  // IXmlStorageSettings.
  result_t GetSettings(std::uint32_t* flags) override;
  result_t SetSettings(std::uint32_t flags) override;

  // Removes the child element at index (child elements only, as GetNodeName counts them):
  // the values-free adapter removes one particular "item" child this way.
  result_t DeleteNodeAt(std::uint32_t index);

 private:
  // A new node object for element under the same root.
  result_t MakeChild(TiXmlElement* element, IStorage** out);
  // Clears the element of every live node inside the subtree of element.
  void DetachSubtree(TiXmlElement* element);
  result_t FlushRoot();
  result_t WriteValueText(const char* name, const std::string& text);
  result_t ReadValueText(const char* text, types::variant_t* value, IStoredValueFormatter* formatter);
  TiXmlElement* RequireElement() const;

  XmlStorage* m_root;                        // this for the root
  objptr_t<IStorage> m_rootReference;        // non-root nodes: keeps the tree alive
  std::unique_ptr<TiXmlDocument> m_document;  // root only
  TiXmlElement* m_element = nullptr;
  bool m_readOnly = false;
  std::uint32_t m_settings = 0;
  // Root only.
  Target m_target;
  bool m_modified = false;
  std::unordered_set<XmlStorage*> m_liveNodes;
};

}  // namespace oxa::services
