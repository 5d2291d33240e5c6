// Fuzz target of the JSON storage reader: any input is read from memory and through an
// IO object in small pieces; a document that reads is walked through the node
// interface, written in every readable layout, and what is written must read back to
// the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "json_storage.h"
#include "oxa/iio.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/variant.h"
#include "static_services.h"

namespace {

using oxa_harness::Static;
using oxa_harness::TheLocator;

// Reads the input back in pieces of a few bytes, so that every read block edge is met.
class PieceIO : public Static<oxa::IIO> {
 public:
  PieceIO(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  oxa::result_t Read(void* buffer, std::uint32_t size, std::uint32_t* read) override {
    const std::size_t n = std::min<std::size_t>({size, size_ - position_, 1 + position_ % 7});
    std::memcpy(buffer, data_ + position_, n);
    position_ += n;
    *read = static_cast<std::uint32_t>(n);
    return oxa::sOk;
  }
  oxa::result_t Write(const void*, std::uint32_t, std::uint32_t*) override { return oxa::eNotSupported; }
  oxa::result_t Seek(std::uint32_t, std::int64_t, std::uint64_t*) override { return oxa::eNotSupported; }
  oxa::result_t GetPosition(std::uint64_t* p) override {
    *p = position_;
    return oxa::sOk;
  }
  oxa::result_t GetSize(std::uint64_t* s) override {
    *s = size_;
    return oxa::sOk;
  }
  oxa::result_t SetSize(std::uint64_t) override { return oxa::eNotSupported; }
  oxa::result_t Flush() override { return oxa::sOk; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

using Root = oxa::Object<oxa::services::JsonStorageRoot, oxa::SimpleObjectFactory>;

oxa::objptr_t<Root> NewRoot(const oxa::JsonStorageSettings* settings, oxa::string8_t* out) {
  Root* root = nullptr;
  if (Root::Create(&TheLocator(), &root) < 0) std::abort();
  root->Init(settings, out);
  return oxa::objptr_t<Root>::adopt(root);
}

// Reads every value (in the kind the text suggests) and opens every child.
void Walk(oxa::IStorage* node, int depth) {
  std::uint32_t count = 0;
  if (node->GetValuesCount(&count) < 0) std::abort();
  for (std::uint32_t i = 0; i < count; ++i) {
    char name[64];
    std::uint32_t size = sizeof name;
    (void)node->GetValueName(i, name, &size);
    oxa::types::variant_t value;
    (void)node->GetValueByIndex(i, &value, nullptr);
    // Every kind a caller may ask for, by value and through a reference.
    for (std::uint32_t kind = oxa::types::variant_t::vtBool; kind <= oxa::types::variant_t::vtDateTime; ++kind) {
      std::uint64_t target = 0;
      oxa::types::variant_t ref;
      ref.set_ref(kind, &target);
      (void)node->GetValueByIndex(i, &ref, nullptr);
    }
    oxa::string8_t narrow;
    oxa::types::variant_t narrowRef;
    narrowRef.set_ref(&narrow);
    (void)node->GetValueByIndex(i, &narrowRef, nullptr);
    oxa::string16_t wide;
    oxa::types::variant_t wideRef;
    wideRef.set_ref(&wide);
    (void)node->GetValueByIndex(i, &wideRef, nullptr);
    std::uint8_t bytes[8];
    oxa::types::variant_t range{oxa::types::byte_range_t(bytes, bytes + sizeof bytes)};
    (void)node->GetValueByIndex(i, &range, nullptr);
    oxa::types::variant_t vector{oxa::types::byte_vector_t{}};
    (void)node->GetValueByIndex(i, &vector, nullptr);
  }
  if (node->GetNodesCount(&count) < 0) std::abort();
  for (std::uint32_t i = 0; i < count; ++i) {
    oxa::objptr_t<oxa::IStorage> child;
    if (node->OpenNodeByIndex(i, child.receive_typed()) < 0) std::abort();
    Walk(child.get(), depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  oxa::string8_t sink;
  auto root = NewRoot(nullptr, &sink);
  const oxa::result_t fromMemory = root->Load({text, text + size});

  PieceIO io(data, size);
  auto streamed = NewRoot(nullptr, &sink);
  const oxa::result_t fromIO = streamed->Load(&io);
  // The IO form ignores what follows the root value; otherwise both agree.
  if (fromMemory >= 0 && fromIO < 0) std::abort();
  if (fromMemory < 0) return 0;

  Walk(root.get(), 0);

  oxa::JsonStorageSettings layouts[3];
  layouts[1].blockIndent = layouts[1].itemIndent = -1;
  layouts[2].blockIndent = -1;
  layouts[2].itemIndent = 0;
  for (const auto& layout : layouts) {
    oxa::string8_t first;
    auto writer = NewRoot(&layout, &first);
    if (writer->Load({text, text + size}) < 0) std::abort();
    if (writer->Flush() < 0) return 0;  // a document may hold nothing writable
    oxa::string8_t second;
    auto reread = NewRoot(&layout, &second);
    if (reread->Load({first.data(), first.data() + first.size()}) < 0) std::abort();
    if (reread->Flush() < 0) std::abort();
    if (first.view() != second.view()) std::abort();
  }
  return 0;
}
