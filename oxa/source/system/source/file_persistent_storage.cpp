#include "oxa/system/file_persistent_storage.h"

#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"

namespace oxa {
namespace {

// Forwards every node operation to the document's root node.
class FilePersistentStorage : public IPersistentStorage, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IPersistentStorage, facet<IStorage, IPersistentStorage>>;

  explicit FilePersistentStorage(IStorage* root) noexcept : m_root(root) {}

  result_t CreateNode(const char* name, IStorage** node) override { return m_root->CreateNode(name, node); }
  result_t DeleteNode(const char* name) override { return m_root->DeleteNode(name); }
  result_t OpenNode(const char* name, IStorage** node) override { return m_root->OpenNode(name, node); }
  result_t GetName(char* buffer, std::uint32_t* size) override { return m_root->GetName(buffer, size); }
  result_t GetNodesCount(std::uint32_t* count) override { return m_root->GetNodesCount(count); }
  result_t GetNodeName(std::uint32_t index, char* buffer, std::uint32_t* size) override {
    return m_root->GetNodeName(index, buffer, size);
  }
  result_t OpenNodeByIndex(std::uint32_t index, IStorage** node) override {
    return m_root->OpenNodeByIndex(index, node);
  }
  result_t GetValuesCount(std::uint32_t* count) override { return m_root->GetValuesCount(count); }
  result_t GetValueName(std::uint32_t index, char* buffer, std::uint32_t* size) override {
    return m_root->GetValueName(index, buffer, size);
  }
  result_t SetValue(const char* name, const types::variant_t* value, IStoredValueFormatter* formatter) override {
    return m_root->SetValue(name, value, formatter);
  }
  result_t GetValue(const char* name, types::variant_t* value, IStoredValueFormatter* formatter) override {
    return m_root->GetValue(name, value, formatter);
  }
  result_t GetValueByIndex(std::uint32_t index, types::variant_t* value, IStoredValueFormatter* formatter) override {
    return m_root->GetValueByIndex(index, value, formatter);
  }
  result_t Flush() override { return m_root->Flush(); }

 private:
  objptr_t<IStorage> m_root;
};

}  // namespace

result_t CreateFilePersistentStorage(IXmlStorageFactory* factory, const string16_t& path, IPersistentStorage** out) {
  if (!out) return eInvalidArgument;
  *out = nullptr;
  if (!factory) return eInvalidArgument;
  objptr_t<IStorage> root;
  const result_t r = factory->CreateXmlStorageFromFile(&path, 0, root.receive_typed());
  if (Failed(r)) return r;
  Object<FilePersistentStorage, SimpleObjectFactory>* storage = nullptr;
  const result_t c = Object<FilePersistentStorage, SimpleObjectFactory>::Create(nullptr, &storage, root.get());
  if (Failed(c)) return c;
  *out = storage;
  return sOk;
}

}  // namespace oxa
