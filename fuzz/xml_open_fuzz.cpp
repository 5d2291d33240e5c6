// Fuzz target of the XML storage's open path: any input is opened as a document from an
// IO object and from text; a document that opens is walked through the node interface
// (directly and through the values-free adapter) and printed, and what is printed must
// open again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "oxa/iio.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/text_conversion.h"
#include "oxa/rtl/variant.h"
#include "static_services.h"
#include "values_free_storage_adapter.h"
#include "xml_storage_factory.h"

namespace {

using oxa_harness::Static;
using oxa_harness::TheLocator;

// A document held in memory; reads hand out the whole size in one call, as files do.
class MemoryIO : public Static<oxa::IIO> {
 public:
  oxa::result_t Read(void* buffer, std::uint32_t size, std::uint32_t* read) override {
    const std::size_t n = std::min<std::size_t>(size, data.size() - position);
    std::memcpy(buffer, data.data() + position, n);
    position += n;
    *read = static_cast<std::uint32_t>(n);
    return oxa::sOk;
  }
  oxa::result_t Write(const void* p, std::uint32_t size, std::uint32_t* written) override {
    data.replace(position, size, static_cast<const char*>(p), size);
    position += size;
    *written = size;
    return oxa::sOk;
  }
  oxa::result_t Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* p) override {
    position = origin == 0 ? static_cast<std::size_t>(offset) : data.size();
    if (p) *p = position;
    return oxa::sOk;
  }
  oxa::result_t GetPosition(std::uint64_t* p) override {
    *p = position;
    return oxa::sOk;
  }
  oxa::result_t GetSize(std::uint64_t* s) override {
    *s = data.size();
    return oxa::sOk;
  }
  oxa::result_t SetSize(std::uint64_t s) override {
    data.resize(static_cast<std::size_t>(s));
    return oxa::sOk;
  }
  oxa::result_t Flush() override { return oxa::sOk; }

  std::string data;
  std::size_t position = 0;
};

// Reads every value as text and in a numeric kind, reads names, opens every child.
void Walk(oxa::IStorage* node, int depth) {
  if (depth > 300) std::abort();  // the nesting limit keeps trees far shallower
  std::uint32_t count = 0;
  if (node->GetValuesCount(&count) < 0) std::abort();
  for (std::uint32_t i = 0; i < count; ++i) {
    char name[64];
    std::uint32_t size = sizeof name;
    (void)node->GetValueName(i, name, &size);
    // Text that is not UTF-8 does not convert (0x8000005d); a value listed is never missing.
    oxa::types::variant_t text;
    const oxa::result_t r = node->GetValueByIndex(i, &text, nullptr);
    if (r < 0 && r != oxa::eInvalidType) std::abort();
    oxa::types::variant_t number(std::uint64_t(0));
    (void)node->GetValueByIndex(i, &number, nullptr);
    oxa::types::variant_t bytes{oxa::types::byte_vector_t()};
    (void)node->GetValueByIndex(i, &bytes, nullptr);
  }
  oxa::types::variant_t own;
  (void)node->GetValue("", &own, nullptr);
  if (node->GetNodesCount(&count) < 0) std::abort();
  for (std::uint32_t i = 0; i < count; ++i) {
    oxa::objptr_t<oxa::IStorage> child;
    if (node->OpenNodeByIndex(i, child.receive_typed()) < 0) std::abort();
    Walk(child.get(), depth + 1);
  }
}

std::string Print(oxa::IStorage* tree, MemoryIO& target) {
  if (tree->Flush() < 0) std::abort();
  return target.data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Factory = oxa::Object<oxa::services::XmlStorageFactory, oxa::SimpleObjectFactory>;
  using Factory2 = oxa::Object<oxa::services::XmlStorageFactory2, oxa::SimpleObjectFactory>;
  using Adapters = oxa::Object<oxa::ValuesFreeStorageAdapterFactoryImpl, oxa::SimpleObjectFactory>;
  oxa::objptr_t<Factory> factory;
  oxa::objptr_t<Factory2> factory2;
  oxa::objptr_t<Adapters> adapters;
  if (oxa::CreateObject(&TheLocator(), factory) < 0 || oxa::CreateObject(&TheLocator(), factory2) < 0 ||
      oxa::CreateObject(&TheLocator(), adapters) < 0)
    std::abort();

  MemoryIO source;
  source.data.assign(reinterpret_cast<const char*>(data), size);
  oxa::XmlParseError error;
  oxa::objptr_t<oxa::IStorage> tree;
  const oxa::result_t fromIO = factory2->CreateXmlStorageFromIO(&source, 0, tree.receive_typed(), &error);

  // The text form ends at the first zero byte; without one both forms agree.
  const std::string text(source.data.c_str());
  oxa::objptr_t<oxa::IStorage> readOnly;
  const oxa::result_t fromText = factory->CreateXmlStorageFromCStr(text.c_str(), readOnly.receive_typed());
  if (size > 0 && text.size() == size && (fromIO >= 0) != (fromText >= 0)) std::abort();
  if (fromIO < 0) return 0;

  Walk(tree.get(), 0);
  oxa::objptr_t<oxa::IStorage> view;
  if (adapters->CreateValuesFreeStorageAdapter(tree.get(), view.receive_typed()) < 0) std::abort();
  Walk(view.get(), 0);

  // What the storage prints from a UTF-8 document opens again. (It need not print the
  // same: the parser keeps some malformed declarations in a form that it prints
  // differently. Bytes that are not UTF-8 are printed as they came and may not parse.)
  const std::string first = Print(tree.get(), source);
  std::size_t units = 0;
  if (oxa::text::CountUtf8ToUtf16(text.data(), text.data() + text.size(), &units) < 0) return 0;
  MemoryIO again;
  again.data = first;
  oxa::objptr_t<oxa::IStorage> reread;
  if (factory2->CreateXmlStorageFromIO(&again, 0, reread.receive_typed(), &error) < 0) std::abort();
  Walk(reread.get(), 0);
  return 0;
}
