// A storage node view of a tree in the values-free layout: a node keeps no named values
// of its own apart from "unique_id"; every value is a child node whose own text is the
// value, and numbered entries are children named "item" (shown as "0000", "0001", ...,
// node items and value items counted separately). A node created empty carries the
// marker value "empty" = 1 (unless flag bit 0 is set), so that it is not taken for a value.
//
// Nodes with 32 children or more are looked up through caches of their children, built on
// first use and dropped by the adapter's own changes; smaller nodes are walked each time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "oxa/istorage.h"
#include "oxa/ivalues_free_storage_adapter_factory.h"
#include "oxa/ixml_storage_node.h"
#include "oxa/ixml_values_free_storage_adapter_settings.h"
#include "oxa/rtl/module_counter.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"

namespace oxa {

class ValuesFreeStorageAdapter final : public IStorage,
                                       public IXmlStorageNode,
                                       public IXmlValuesFreeStorageAdapterSettings,
                                       private detail::ObjectModuleAutoLock {
 public:
  // Children from this count on are looked up through the caches.
  static constexpr std::uint32_t kCacheThreshold = 32;

  // A new adapter over node with one reference.
  static result_t Create(IServiceLocator* locator, IStorage* node, std::uint32_t flags, std::string name,
                         IStorage** out) noexcept;

  // IObject: 0 and IStorage, IXmlValuesFreeStorageAdapterSettings, and IXmlStorageNode only
  // when the wrapped node answers it.
  std::uint32_t AddRef() noexcept override;
  std::uint32_t Release() noexcept override;
  result_t QueryInterface(iid_t iid, void** out) noexcept override;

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

  // IXmlStorageNode (through the wrapped node).
  result_t GetNodePosition(std::uint32_t* line, std::uint32_t* column) override;
  result_t GetValuePosition(const char* valueName, std::uint32_t* line, std::uint32_t* column) override;

  // IXmlValuesFreeStorageAdapterSettings.
  result_t GetFlags(std::uint32_t* flags) override;
  result_t SetFlags(std::uint32_t flags) override;

  // A child of the wrapped node with the name the adapter shows for it.
  struct Entry {
    std::string name;
    objptr_t<IStorage> node;
  };
  struct Cache {
    std::vector<Entry> ordered;
    std::vector<Entry> sorted;
    bool valid = false;
  };

 private:
  ValuesFreeStorageAdapter(IServiceLocator* locator, IStorage* node, std::uint32_t flags, std::string name);
  ~ValuesFreeStorageAdapter() = default;

  std::uint32_t ChildCount();
  bool UseCaches() { return ChildCount() >= kCacheThreshold; }
  // The children of the wrapped node that are value nodes (values) or node nodes, in order.
  void Walk(bool values, std::vector<Entry>& out);
  Cache& BuildCache(bool values);
  bool HasUniqueId();
  void RemoveEmptyMarker();
  // The value node of name (not "unique_id", not empty), or the failure code.
  result_t FindValueNode(const char* name, objptr_t<IStorage>& node);
  // The index-th node node or value node (cache or walk) with its shown name.
  result_t EntryAt(bool values, std::uint32_t index, Entry& entry, result_t missing);
  result_t Wrap(IStorage* node, std::string name, IStorage** out);

  std::atomic<std::int32_t> m_refs{1};
  objptr_t<IServiceLocator> m_locator;
  objptr_t<IStorage> m_node;
  std::string m_name;
  Cache m_nodes;
  Cache m_values;
  std::uint32_t m_flags;
};

// The factory served under kClsidValuesFreeStorageAdapterFactory.
class ValuesFreeStorageAdapterFactoryImpl : public IValuesFreeStorageAdapterFactory,
                                            public ObjectRootEx<ServiceLocatorProvider> {
 public:
  using interfaces = interface_list<IValuesFreeStorageAdapterFactory>;

  explicit ValuesFreeStorageAdapterFactoryImpl(IServiceLocator* locator) : ObjectRootEx(locator) {}

  // A null node is refused with 0x80000046.
  result_t CreateValuesFreeStorageAdapter(IStorage* node, IStorage** out) override;
};

}  // namespace oxa
