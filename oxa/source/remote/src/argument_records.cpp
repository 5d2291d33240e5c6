#include "oxa/remoting/argument_records.h"

#include <new>

#include "oxa/serialization/field_serializer.h"

#include "oxa/remoting/marshalling.h"

namespace oxa::remoting {

namespace {

// Walks the characters of a C string that the caller keeps for the duration of the call.
// The range cannot change size: it is only ever written from.
class CharRangeHelper final : public SerVectorHelper {
 public:
  constexpr CharRangeHelper() noexcept = default;

  result_t Resize(void*, std::uint32_t) const override { return eNotSupported; }
  result_t GetSize(const void* vector, std::uint32_t* count) const override {
    if (!vector || !count) return eInvalidArgument;
    const std::size_t n = static_cast<const types::range_t<const char*>*>(vector)->size();
    if (n > 0xffffffffu) return eOutOfMemory;
    *count = static_cast<std::uint32_t>(n);
    return sOk;
  }
  result_t GetElement(void* vector, std::uint32_t index, void** element) const override {
    if (!vector || !element) return eInvalidArgument;
    const auto* range = static_cast<const types::range_t<const char*>*>(vector);
    if (index >= range->size()) return eInvalidArgument;
    *element = const_cast<char*>(range->begin() + index);
    return sOk;
  }
  result_t GetElementDescriptor(const SerObjDescriptor**) const override { return eNotFound; }
  result_t GetElementSize(std::uint32_t* size) const override {
    if (!size) return eInvalidArgument;
    *size = 1;
    return sOk;
  }
};

constexpr CharRangeHelper kCharRangeHelper;

}  // namespace

namespace argrecord {
constinit const ArgumentTypeRecord kCharRange = {sertype::kSInt8, argflag::kVector, 8, &kCharRangeHelper};
}  // namespace argrecord

namespace {

// The end mark's serializer: consumes nothing, writes nothing, and on a read sets the
// flag that its field points to.
class EndMark final : public FieldSerializer {
 public:
  constexpr EndMark() noexcept = default;
  result_t SerializeToStorage(const void*, IStorage*) override { return sOk; }
  result_t Serialize(const void*, types::vector_t<std::uint8_t>* bytes) override {
    bytes->clear();
    return sOk;
  }
  result_t DeserializeFromStorage(void* const*, IStorage*) override { return sOk; }
  result_t Deserialize(void* const* target, const std::uint8_t*, std::uint32_t) override {
    *static_cast<bool*>(*target) = true;
    return sOk;
  }
};

EndMark g_endMark;

const SerFieldDescriptor* FindEndMark(const SerObjDescriptor* descriptor) noexcept {
  if (!descriptor || !descriptor->fields) return nullptr;
  for (const SerFieldDescriptor* f = descriptor->fields; !f->IsEnd(); ++f)
    if (f->serializer == &g_endMark) return f;
  return nullptr;
}

}  // namespace

bool ArgumentDescriptor::Build(const ArgumentTableEntry* entries, std::uint32_t endMarkOffset) noexcept {
  std::uint32_t n = 0;
  for (; entries[n].record; ++n) {
    if (n == kMaxFields) {
      m_fields[0] = kSerFieldEnd;
      return false;
    }
    const ArgumentTypeRecord& r = *entries[n].record;
    m_fields[n] = {r.code, "", r.flags, entries[n].offset, r.size, nullptr, nullptr, r.helper, 0};
  }
  m_fields[n++] = {sertype::kNone, "", 0, endMarkOffset, 1, &g_endMark, nullptr, nullptr, 0};
  m_fields[n] = kSerFieldEnd;
  return true;
}

void ArgumentDescriptor::ArmEndMark(const SerObjDescriptor* descriptor, void* data) noexcept {
  if (const SerFieldDescriptor* mark = FindEndMark(descriptor))
    *reinterpret_cast<bool*>(static_cast<char*>(data) + mark->offset) = false;
}

bool ArgumentDescriptor::EndMarkReached(const SerObjDescriptor* descriptor, const void* data) noexcept {
  const SerFieldDescriptor* mark = FindEndMark(descriptor);
  return !mark || *reinterpret_cast<const bool*>(static_cast<const char*>(data) + mark->offset);
}

result_t InCString::StubElement::Demarshal(const MarshalContext&) noexcept {
  try {
    storage.push_back('\0');
    return sOk;
  } catch (...) {
    return eOutOfMemory;
  }
}

}  // namespace oxa::remoting
