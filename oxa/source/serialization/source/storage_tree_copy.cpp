#include "storage_tree_copy.h"

#include <vector>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/variant.h"

namespace oxa::services {

namespace {

// Fetches a name by the name buffer protocol (size question, then the name).
template <class GetName>
result_t FetchName(GetName get, std::vector<char>* name) {
  std::uint32_t size = 0;
  result_t r = get(nullptr, &size);
  if (r < 0) return r;
  name->assign(size + 1, '\0');
  size = static_cast<std::uint32_t>(name->size());
  r = get(name->data(), &size);
  if (r < 0) return r;
  name->resize(size);
  name->push_back('\0');
  return sOk;
}

result_t Copy(IStorage* source, IStorage* target) {
  std::vector<char> name;
  std::uint32_t count = 0;
  result_t r = source->GetValuesCount(&count);
  if (r < 0) return r;
  for (std::uint32_t i = 0; i < count; ++i) {
    r = FetchName([&](char* b, std::uint32_t* s) { return source->GetValueName(i, b, s); }, &name);
    if (r < 0) return r;
    types::variant_t value;
    r = source->GetValueByIndex(i, &value, nullptr);
    if (r < 0) return r;
    r = target->SetValue(name.data(), &value, nullptr);
    if (r < 0) return r;
  }
  r = source->GetNodesCount(&count);
  if (r < 0) return r;
  for (std::uint32_t i = 0; i < count; ++i) {
    r = FetchName([&](char* b, std::uint32_t* s) { return source->GetNodeName(i, b, s); }, &name);
    if (r < 0) return r;
    objptr_t<IStorage> from;
    r = source->OpenNodeByIndex(i, from.receive_typed());
    if (r < 0) return r;
    objptr_t<IStorage> to;
    r = target->CreateNode(name.data(), to.receive_typed());
    if (r < 0) return r;
    r = Copy(from.get(), to.get());
    if (r < 0) return r;
  }
  return sOk;
}

}  // namespace

result_t CopyStorageTree(IStorage* source, IStorage* target) {
  if (!source || !target) return eInvalidArgument;
  try {
    return Copy(source, target);
  } catch (const std::bad_alloc&) {
    return eOutOfMemory;
  } catch (...) {
    return eUnknownException;
  }
}

}  // namespace oxa::services
