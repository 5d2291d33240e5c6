#include "values_free_storage_adapter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "oxa/rtl/exception.h"
#include "oxa/rtl/exception_handling.h"
#include "storage_helpers.h"
#include "xml_storage.h"

namespace oxa {
namespace {

constexpr const char* kFile = "oxa/source/serialization/source/values_free_storage_adapter_impl";
constexpr const char* kUniqueId = "unique_id";
constexpr const char* kEmptyMarker = "empty";
constexpr const char* kItem = "item";

bool IsLetter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsLetterName(const char* name) noexcept { return IsLetter(name[0]); }
bool IsItemName(const std::string& name) noexcept { return name.compare(0, 4, kItem) == 0; }
// The stored name: a letter name as it is, a number as "item".
const char* StoredName(const char* name) noexcept { return IsLetterName(name) ? name : kItem; }

// The number that a name that is not a letter name gives ("%d"; 0 when none).
std::uint32_t NumberOf(const char* name) noexcept {
  int n = 0;
  if (std::sscanf(name, "%d", &n) != 1) return 0;
  return static_cast<std::uint32_t>(n);
}

std::string FourDigits(std::uint32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%04u", n);
  return text;
}

// The adapter's own names are cut to the buffer rather than refused.
result_t CopyCut(const std::string& name, char* buffer, std::uint32_t* size) noexcept {
  if (!size) return eInvalidArgument;
  if (!buffer) {
    *size = static_cast<std::uint32_t>(name.size() + 1);
    return sOk;
  }
  if (*size == 0) return sOk;
  const std::size_t n = std::min<std::size_t>(name.size(), *size - 1);
  std::memcpy(buffer, name.data(), n);
  buffer[n] = '\0';
  *size = static_cast<std::uint32_t>(n);
  return sOk;
}

// The name of the index-th child of node.
result_t ChildName(IStorage* node, std::uint32_t index, std::string& name) {
  std::uint32_t size = 0;
  result_t r = node->GetNodeName(index, nullptr, &size);
  if (r < 0) return r;
  std::vector<char> buffer(size + 1u, '\0');
  size = static_cast<std::uint32_t>(buffer.size());
  r = node->GetNodeName(index, buffer.data(), &size);
  if (r < 0) return r;
  name.assign(buffer.data());
  return sOk;
}

// A value node has no values, no children and no "empty" marker.
bool IsValueNode(IStorage* child) {
  std::uint32_t values = 0, nodes = 0;
  if (child->GetValuesCount(&values) < 0 || values != 0) return false;
  if (child->GetNodesCount(&nodes) < 0 || nodes != 0) return false;
  types::variant_t marker(std::int32_t(0));
  return child->GetValue(kEmptyMarker, &marker, nullptr) < 0;
}

bool LessByName(const ValuesFreeStorageAdapter::Entry& a, const ValuesFreeStorageAdapter::Entry& b) {
  return a.name < b.name;
}

const ValuesFreeStorageAdapter::Entry* FindSorted(const std::vector<ValuesFreeStorageAdapter::Entry>& sorted,
                                                  const char* name) {
  // Of several children of one name the cache finds the last one written.
  ValuesFreeStorageAdapter::Entry key{name, {}};
  auto it = std::upper_bound(sorted.begin(), sorted.end(), key, LessByName);
  if (it == sorted.begin() || (it - 1)->name != name) return nullptr;
  return &*(it - 1);
}

[[noreturn]] void CheckFailed(std::int32_t line) { throw CheckFailedException(kFile, line); }

void CheckName(const char* name, std::int32_t line) {
  if (!name || !*name) CheckFailed(line);
}

}  // namespace

ValuesFreeStorageAdapter::ValuesFreeStorageAdapter(IServiceLocator* locator, IStorage* node, std::uint32_t flags,
                                                   std::string name)
    : m_locator(locator), m_node(node), m_name(std::move(name)), m_flags(flags) {}

result_t ValuesFreeStorageAdapter::Create(IServiceLocator* locator, IStorage* node, std::uint32_t flags,
                                          std::string name, IStorage** out) noexcept {
  try {
    *out = new ValuesFreeStorageAdapter(locator, node, flags, std::move(name));
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

std::uint32_t ValuesFreeStorageAdapter::AddRef() noexcept {
  return static_cast<std::uint32_t>(m_refs.fetch_add(1) + 1);
}

std::uint32_t ValuesFreeStorageAdapter::Release() noexcept {
  const std::int32_t previous = m_refs.fetch_sub(1);
  if (previous == 1) delete this;
  return static_cast<std::uint32_t>(previous - 1);
}

result_t ValuesFreeStorageAdapter::QueryInterface(iid_t iid, void** out) noexcept {
  if (!out) return eInvalidArgument;
  *out = nullptr;
  if (iid == 0 || iid == iid_of<IStorage>) {
    *out = static_cast<IStorage*>(this);
  } else if (iid == iid_of<IXmlValuesFreeStorageAdapterSettings>) {
    *out = static_cast<IXmlValuesFreeStorageAdapterSettings*>(this);
  } else if (iid == iid_of<IXmlStorageNode>) {
    objptr_t<IXmlStorageNode> probe;
    if (m_node->QueryInterface(iid, probe.receive()) < 0 || !probe) return eNoInterface;
    *out = static_cast<IXmlStorageNode*>(this);
  } else {
    return eNoInterface;
  }
  AddRef();
  return sOk;
}

result_t ValuesFreeStorageAdapter::Wrap(IStorage* node, std::string name, IStorage** out) {
  return Create(m_locator.get(), node, m_flags, std::move(name), out);
}

std::uint32_t ValuesFreeStorageAdapter::ChildCount() {
  std::uint32_t count = 0;
  if (m_node->GetNodesCount(&count) < 0) return 0;
  return count;
}

void ValuesFreeStorageAdapter::Walk(bool values, std::vector<Entry>& out) {
  out.clear();
  const std::uint32_t count = ChildCount();
  std::uint32_t item = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    objptr_t<IStorage> child;
    result_t r = m_node->OpenNodeByIndex(i, child.receive_typed());
    if (r < 0) throw CheckResultFailedException(kFile, __LINE__, r);
    if (IsValueNode(child.get()) != values) continue;
    std::string name;
    r = ChildName(m_node.get(), i, name);
    if (r < 0) throw CheckResultFailedException(kFile, __LINE__, r);
    if (IsItemName(name)) name = FourDigits(item++);
    out.push_back(Entry{std::move(name), std::move(child)});
  }
}

ValuesFreeStorageAdapter::Cache& ValuesFreeStorageAdapter::BuildCache(bool values) {
  Cache& cache = values ? m_values : m_nodes;
  if (cache.valid) return cache;
  Walk(values, cache.ordered);
  cache.sorted = cache.ordered;
  std::stable_sort(cache.sorted.begin(), cache.sorted.end(), LessByName);
  cache.valid = true;
  return cache;
}

bool ValuesFreeStorageAdapter::HasUniqueId() {
  std::uint32_t values = 0;
  if (m_node->GetValuesCount(&values) < 0 || values == 0) return false;
  types::variant_t id;
  return m_node->GetValue(kUniqueId, &id, nullptr) >= 0;
}

void ValuesFreeStorageAdapter::RemoveEmptyMarker() {
  types::variant_t marker(std::int32_t(0));
  if (m_node->GetValue(kEmptyMarker, &marker, nullptr) < 0) return;
  const types::variant_t none;
  const result_t r = m_node->SetValue(kEmptyMarker, &none, nullptr);
  if (r < 0) throw CheckResultFailedException(kFile, __LINE__, r);
}

result_t ValuesFreeStorageAdapter::EntryAt(bool values, std::uint32_t index, Entry& entry, result_t missing) {
  if (UseCaches()) BuildCache(values);
  const Cache& cache = values ? m_values : m_nodes;
  if (cache.valid) {
    if (index >= cache.ordered.size()) return values ? eFileNotFound : ePathNotFound;
    entry = cache.ordered[index];
    return sOk;
  }
  std::vector<Entry> walked;
  Walk(values, walked);
  if (index >= walked.size()) return missing;
  entry = std::move(walked[index]);
  return sOk;
}

// --- IStorage ----------------------------------------------------------------------------

result_t ValuesFreeStorageAdapter::CreateNode(const char* name, IStorage** node) {
  try {
    CheckName(name, __LINE__);
    if (!node) CheckFailed(__LINE__);
    RemoveEmptyMarker();
    objptr_t<IStorage> child;
    const result_t r = m_node->CreateNode(StoredName(name), child.receive_typed());
    if (r < 0) return r;
    if (!(m_flags & kValuesFreeNoEmptyMarker)) {
      const types::variant_t one(std::int32_t(1));
      child->SetValue(kEmptyMarker, &one, nullptr);  // a node without the marker reads as a value
    }
    m_nodes.valid = false;
    return Wrap(child.get(), name, node);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t ValuesFreeStorageAdapter::DeleteNode(const char* name) {
  try {
    CheckName(name, __LINE__);
    if (IsLetterName(name)) {
      m_nodes.valid = false;
      return m_node->DeleteNode(name);
    }
    // The n-th "item" node node, counted among the node nodes only.
    const std::uint32_t n = NumberOf(name);
    const std::uint32_t count = ChildCount();
    std::uint32_t item = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      objptr_t<IStorage> child;
      result_t r = m_node->OpenNodeByIndex(i, child.receive_typed());
      if (r < 0) return r;
      if (IsValueNode(child.get())) continue;
      std::string childName;
      r = ChildName(m_node.get(), i, childName);
      if (r < 0) return r;
      if (!IsItemName(childName)) continue;
      if (item++ != n) continue;
      m_nodes.valid = false;
      m_values.valid = false;
      // The XML storage removes a child by position; other storages remove the first child
      // of a name, which is the one meant only when no earlier child bears that name.
      if (auto* xml = dynamic_cast<services::XmlStorage*>(m_node.get())) return xml->DeleteNodeAt(i);
      for (std::uint32_t j = 0; j < i; ++j) {
        std::string earlier;
        r = ChildName(m_node.get(), j, earlier);
        if (r < 0) return r;
        if (earlier == childName) return eNotSupported;
      }
      return m_node->DeleteNode(childName.c_str());
    }
    return ePathNotFound;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t ValuesFreeStorageAdapter::OpenNode(const char* name, IStorage** node) {
  try {
    CheckName(name, __LINE__);
    if (!node) CheckFailed(__LINE__);
    if (UseCaches()) BuildCache(false);
    if (m_nodes.valid) {
      const Entry* found = FindSorted(m_nodes.sorted, name);
      if (!found && (m_flags & kValuesFreeNoEmptyMarker)) found = FindSorted(BuildCache(true).sorted, name);
      if (!found) return ePathNotFound;
      return Wrap(found->node.get(), std::string(), node);
    }
    if (IsLetterName(name)) {
      objptr_t<IStorage> child;
      const result_t r = m_node->OpenNode(name, child.receive_typed());
      if (r < 0) return r;
      return Wrap(child.get(), std::string(), node);
    }
    const std::uint32_t n = NumberOf(name);
    std::vector<Entry> walked;
    Walk(false, walked);
    const std::string shown = FourDigits(n);
    for (Entry& e : walked) {
      if (e.name == shown) return Wrap(e.node.get(), shown, node);
    }
    return ePathNotFound;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t ValuesFreeStorageAdapter::GetName(char* buffer, std::uint32_t* size) {
  try {
    if (m_name.empty()) return m_node->GetName(buffer, size);
    return CopyCut(m_name, buffer, size);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t ValuesFreeStorageAdapter::GetNodesCount(std::uint32_t* count) {
  try {
    if (!count) CheckFailed(__LINE__);
    if (m_nodes.valid || UseCaches()) {
      *count = static_cast<std::uint32_t>(BuildCache(false).ordered.size());
      return sOk;
    }
    std::vector<Entry> walked;
    Walk(false, walked);
    *count = static_cast<std::uint32_t>(walked.size());
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t ValuesFreeStorageAdapter::GetNodeName(std::uint32_t index, char* buffer, std::uint32_t* size) {
  try {
    Entry entry;
    const result_t r = EntryAt(false, index, entry, eFileNotFound);
    if (r < 0) return r;
    return CopyCut(entry.name, buffer, size);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t ValuesFreeStorageAdapter::OpenNodeByIndex(std::uint32_t index, IStorage** node) {
  try {
    if (!node) CheckFailed(__LINE__);
    Entry entry;
    const result_t r = EntryAt(false, index, entry, eFileNotFound);
    if (r < 0) return r;
    return Wrap(entry.node.get(), entry.name, node);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t ValuesFreeStorageAdapter::GetValuesCount(std::uint32_t* count) {
  try {
    if (!count) CheckFailed(__LINE__);
    std::uint32_t n = HasUniqueId() ? 1 : 0;
    if (m_values.valid || UseCaches()) {
      n += static_cast<std::uint32_t>(BuildCache(true).ordered.size());
    } else {
      std::vector<Entry> walked;
      Walk(true, walked);
      n += static_cast<std::uint32_t>(walked.size());
    }
    *count = n;
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t ValuesFreeStorageAdapter::GetValueName(std::uint32_t index, char* buffer, std::uint32_t* size) {
  try {
    if (HasUniqueId()) {
      if (index == 0) return m_node->GetValueName(0, buffer, size);
      --index;
    }
    Entry entry;
    const result_t r = EntryAt(true, index, entry, eFileNotFound);
    if (r < 0) return eFileNotFound;
    return CopyCut(entry.name, buffer, size);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t ValuesFreeStorageAdapter::SetValue(const char* name, const types::variant_t* value,
                                            IStoredValueFormatter* formatter) {
  try {
    if (!name || !value) CheckFailed(__LINE__);
    RemoveEmptyMarker();
    if (!*name || std::strcmp(name, kUniqueId) == 0) return m_node->SetValue(name, value, formatter);
    m_values.valid = false;
    objptr_t<IStorage> child;
    const result_t r = m_node->CreateNode(StoredName(name), child.receive_typed());
    if (r < 0) return r;
    return child->SetValue("", value, formatter);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t ValuesFreeStorageAdapter::FindValueNode(const char* name, objptr_t<IStorage>& node) {
  if (UseCaches()) BuildCache(true);
  if (m_values.valid) {
    const Entry* found = FindSorted(m_values.sorted, name);
    if (!found) return eFileNotFound;
    node = found->node;
    return sOk;
  }
  if (IsLetterName(name)) return m_node->OpenNode(name, node.receive_typed());
  // Numbers count the value items only, as GetValueName and GetValueByIndex show them.
  std::vector<Entry> walked;
  Walk(true, walked);
  const std::string shown = FourDigits(NumberOf(name));
  for (Entry& e : walked) {
    if (e.name == shown) {
      node = e.node;
      return sOk;
    }
  }
  return eFileNotFound;
}

result_t ValuesFreeStorageAdapter::GetValue(const char* name, types::variant_t* value,
                                            IStoredValueFormatter* formatter) {
  try {
    if (!name || !value) CheckFailed(__LINE__);
    if (!*name || std::strcmp(name, kUniqueId) == 0) return m_node->GetValue(name, value, formatter);
    objptr_t<IStorage> node;
    const result_t r = FindValueNode(name, node);
    if (r < 0) return r;
    return node->GetValue("", value, formatter);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t ValuesFreeStorageAdapter::GetValueByIndex(std::uint32_t index, types::variant_t* value,
                                                   IStoredValueFormatter* formatter) {
  try {
    if (!value) CheckFailed(__LINE__);
    if (HasUniqueId()) {
      if (index == 0) return m_node->GetValue(kUniqueId, value, formatter);
      --index;
    }
    Entry entry;
    const result_t r = EntryAt(true, index, entry, eFileNotFound);
    if (r < 0) return eFileNotFound;
    return entry.node->GetValue("", value, formatter);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t ValuesFreeStorageAdapter::Flush() { return m_node->Flush(); }

result_t ValuesFreeStorageAdapter::GetNodePosition(std::uint32_t* line, std::uint32_t* column) {
  objptr_t<IXmlStorageNode> xml;
  if (m_node->QueryInterface(iid_of<IXmlStorageNode>, xml.receive()) < 0 || !xml) return eNotImplemented;
  return xml->GetNodePosition(line, column);
}

result_t ValuesFreeStorageAdapter::GetValuePosition(const char* valueName, std::uint32_t* line,
                                                    std::uint32_t* column) {
  try {
    if (!valueName) CheckFailed(__LINE__);
    objptr_t<IStorage> node = m_node;
    const bool own = std::strcmp(valueName, kUniqueId) == 0;
    if (!own) {
      const result_t r = FindValueNode(valueName, node);
      if (r < 0) return r;
    }
    objptr_t<IXmlStorageNode> xml;
    if (node->QueryInterface(iid_of<IXmlStorageNode>, xml.receive()) < 0 || !xml) return eNotImplemented;
    return own ? xml->GetValuePosition(valueName, line, column) : xml->GetNodePosition(line, column);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t ValuesFreeStorageAdapter::GetFlags(std::uint32_t* flags) {
  if (!flags) return eInvalidArgument;
  *flags = m_flags;
  return sOk;
}

result_t ValuesFreeStorageAdapter::SetFlags(std::uint32_t flags) {
  m_flags = flags;
  return sOk;
}

result_t ValuesFreeStorageAdapterFactoryImpl::CreateValuesFreeStorageAdapter(IStorage* node, IStorage** out) {
  if (!node || !out) return eInvalidArgument;
  return ValuesFreeStorageAdapter::Create(GetServiceLocator(), node, 0, std::string(), out);
}

}  // namespace oxa
