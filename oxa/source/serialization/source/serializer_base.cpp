#include "oxa/serialization/serializer_base.h"

#include <cstring>

#include "oxa/rtl/anydescrptr.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/trace_stream.h"

namespace oxa::services {

namespace {

// A field name with a suffix ("x_type", "x_enabled", "x_initialized"), cut to the buffer.
class SuffixedName {
 public:
  SuffixedName(const char* name, const char* suffix) noexcept {
    std::size_t n = 0;
    for (const char* p = name ? name : ""; *p && n + 1 < sizeof(m_text); ++p) m_text[n++] = *p;
    for (const char* p = suffix; *p && n + 1 < sizeof(m_text); ++p) m_text[n++] = *p;
    m_text[n] = '\0';
  }
  const char* c_str() const noexcept { return m_text; }

 private:
  char m_text[256];
};

// The record of the described object that a kind-17 variant carries.
constexpr SerFieldDescriptor kVariantObjectField = {
    sertype::kAnyDescribed, "value", serflag::kDescribedPointer, 0, sizeof(anydescrptr_holder_t),
    nullptr, nullptr, nullptr, 0};

template <class T>
T* At(void* data) noexcept {
  return static_cast<T*>(data);
}

}  // namespace

FieldRecordCopy::FieldRecordCopy(const SerFieldDescriptor& field, std::uint32_t clearBits,
                                 std::uint32_t size) noexcept
    : record(field), typeInfo{} {
  if (const detail::SerFieldTypeDescriptor* t = field.TypeDescriptor()) {
    typeInfo = *t;
    typeInfo.flags &= ~clearBits;
    record.typeInfo = &typeInfo;
  }
  if ((record.flags & serflag::kLow12Mask) != serflag::kOptionalCode) record.flags &= ~clearBits;
  if (size != 0) record.size = size;
}

SerializerBase::SerializerBase(IServiceLocator* locator, IMetaInfoProvider* metaInfo, bool useLocatorMetaInfo)
    : m_explicitMetaInfo(metaInfo), m_useLocatorMetaInfo(useLocatorMetaInfo) {
  if (m_explicitMetaInfo) m_explicitMetaInfo->AddRef();
  if (!locator) return;
  void* p = nullptr;
  if (useLocatorMetaInfo && locator->GetInterface(iid_of<IMetaInfoProvider>, 0, &p) >= 0)
    m_metaInfo = static_cast<IMetaInfoProvider*>(p);
  p = nullptr;
  if (locator->GetInterface(iid_of<IAllocator>, 0, &p) >= 0) m_allocator = static_cast<IAllocator*>(p);
  p = nullptr;
  if (locator->GetInterface(iid_of<ITracer>, 0, &p) >= 0) m_tracer = static_cast<ITracer*>(p);
}

SerializerBase::~SerializerBase() {
  if (m_explicitMetaInfo) m_explicitMetaInfo->Release();
  if (m_tracer) m_tracer->Release();
  if (m_allocator) m_allocator->Release();
  if (m_metaInfo) m_metaInfo->Release();
}

bool SerializerBase::IsLenient(result_t r) noexcept {
  return r == eNotFound || r == eMethodNotFound || r == eMetaInfoNotFound || r == eFileNotFound ||
         r == ePathNotFound;
}

result_t SerializerBase::GetMetaInfo(std::uint32_t serId, const SerObjDescriptor** descriptor) {
  const SerObjDescriptor* found = nullptr;
  if (m_explicitMetaInfo && m_explicitMetaInfo->GetMetaInfo(serId, &found) >= 0 && found) {
    *descriptor = found;
    return sOk;
  }
  found = nullptr;
  if (m_useLocatorMetaInfo && m_metaInfo && m_metaInfo->GetMetaInfo(serId, &found) >= 0 && found) {
    *descriptor = found;
    return sOk;
  }
  char* buffer = nullptr;
  if (m_tracer && m_tracer->CreateMessage(ITracer::kWarning, &buffer, 512) == 0) {
    detail::TraceStream s(m_tracer, buffer, 512);
    s << "SerializerBase::GetMetaInfo: result is oxa::eMetaInfoNotFound for object id - " << "0x" << std::hex
      << serId;
    s.Commit();
  }
  return eMetaInfoNotFound;
}

const SerFieldDescriptor* SerializerBase::FindFlaggedField(const SerObjDescriptor* descriptor) {
  // Bounded so that a descriptor that names itself as its base cannot loop.
  for (int depth = 0; descriptor && depth < 64; ++depth) {
    const SerFieldDescriptor* base = nullptr;
    for (const SerFieldDescriptor* f = descriptor->fields; f && !f->IsEnd(); ++f) {
      const std::uint32_t eff = f->EffectiveFlags();
      if (eff & serflag::kKeyField) return f;
      if ((eff & serflag::kStructMask) == serflag::kBaseStruct) base = f;
    }
    if (!base) return nullptr;
    const SerObjDescriptor* next = base->CachedDescriptor();
    if (!next && GetMetaInfo(base->type, &next) < 0) return nullptr;
    descriptor = next;
  }
  return nullptr;
}

bool SerializerBase::IsSameOrDerived(const SerObjDescriptor* descriptor, std::uint32_t serId) {
  // Bounded so that a descriptor naming itself as its base cannot loop.
  for (int depth = 0; descriptor && depth < 64; ++depth) {
    if (descriptor->serId == serId) return true;
    const SerFieldDescriptor* base = nullptr;
    for (const SerFieldDescriptor* f = descriptor->fields; f && !f->IsEnd(); ++f) {
      if (f->StructKind() == serflag::kBaseStruct) {
        base = f;
        break;
      }
    }
    if (!base) return false;
    const SerObjDescriptor* next = base->CachedDescriptor();
    if (!next && GetMetaInfo(base->type, &next) < 0) return false;
    descriptor = next;
  }
  return false;
}

void SerializerBase::DisposeObject(void* object, const SerObjDescriptor* descriptor) noexcept {
  if (!object) return;
  try {
    if (descriptor && descriptor->helper) descriptor->helper->Destroy(object);
  } catch (...) {
  }
  if (m_allocator) m_allocator->Free(object);
}

// --- hooks -----------------------------------------------------------------------------

void SerializerBase::BeginWrite(SerializationContext&) {}
result_t SerializerBase::EndWrite(SerializationContext&, result_t result) { return result; }
void SerializerBase::BeginRead(SerializationContext&) {}
result_t SerializerBase::EndRead(SerializationContext&, result_t result) { return result; }
void SerializerBase::BeginStructWrite(SerializationContext&) {}
result_t SerializerBase::EndStructWrite(SerializationContext&, result_t result) { return result; }
void SerializerBase::BeginStructRead(SerializationContext&) {}
result_t SerializerBase::EndStructRead(SerializationContext&, result_t result) { return result; }
result_t SerializerBase::ReportError(SerializationContext&, const SerObjDescriptor*, const SerFieldDescriptor*,
                                     result_t) {
  return sOk;
}

// --- objects ---------------------------------------------------------------------------

result_t SerializerBase::WriteObject(SerializationContext& ctx, const void* object,
                                     const SerObjDescriptor* descriptor) {
  if (!HasMetaInfoSource()) return eNotInitialized;
  if (!descriptor) return eInvalidArgument;
  ctx.descriptor = descriptor;
  if (!ctx.noUniqueId) {
    types::variant_t id(descriptor->serId);
    const result_t r = WriteValue(ctx, "unique_id", static_cast<std::uint32_t>(-1), &id, nullptr);
    if (r < 0) return r;
  }
  std::uint32_t count = 0;
  return WriteStructFields(ctx, descriptor, object, 0, &count);
}

result_t SerializerBase::ReadObject(SerializationContext& ctx, void** object, const SerObjDescriptor** descriptor) {
  if (!HasMetaInfoSource()) return eNotInitialized;
  types::variant_t idValue(std::uint32_t(0));
  const result_t r = ReadValue(ctx, "unique_id", static_cast<std::uint32_t>(-1), &idValue, nullptr);
  const std::uint32_t id = *idValue.get_if<std::uint32_t>();
  if (ctx.parent && ctx.parent->field && ctx.parent->field->StructKind() == serflag::kObjectPointer &&
      (r == eFileNotFound || r == ePathNotFound || r == eNotFound) && !ctx.noUniqueId)
    return sOk;
  if (!*descriptor) {
    if (r < 0) return r;
    const SerObjDescriptor* found = nullptr;
    if (GetMetaInfo(id, &found) < 0 || !found) return eMetaInfoNotFound;
    *descriptor = found;
  } else {
    if (r >= 0 && id != (*descriptor)->serId) return eNotMatched;
    if (r < 0 && !ctx.noUniqueId) return r;
  }
  ctx.descriptor = *descriptor;
  std::uint32_t count = 0;
  return ReadStructFields(ctx, *descriptor, object, 0, &count);
}

result_t SerializerBase::CreateObject(SerializationContext&, const SerObjDescriptor* descriptor, void** object) {
  if (!descriptor || !descriptor->helper) return eInvalidArgument;
  void* created = nullptr;
  try {
    created = descriptor->helper->Create(nullptr, m_allocator);
  } catch (...) {
    return ResultFromCurrentException();
  }
  if (!created) return eOutOfMemory;
  *object = created;
  return sOk;
}

// --- field walks -----------------------------------------------------------------------

result_t SerializerBase::WriteStructFields(SerializationContext& ctx, const SerObjDescriptor* descriptor,
                                           const void* object, int, std::uint32_t* count) {
  BeginStructWrite(ctx);
  result_t r = sOk;
  for (const SerFieldDescriptor* f = descriptor->fields; f && !f->IsEnd(); ++f) {
    ctx.field = f;
    r = WriteField(ctx, object, f);
    if (r == eMethodNotFound) r = sOk;
    if (r < 0) {
      ReportError(ctx, descriptor, f, r);
      break;
    }
    if (count) ++*count;
  }
  return EndStructWrite(ctx, r);
}

result_t SerializerBase::ReadStructFields(SerializationContext& ctx, const SerObjDescriptor* descriptor,
                                          void** object, int, std::uint32_t* count) {
  if (!*object) {
    const result_t c = CreateObject(ctx, descriptor, object);
    if (c < 0) return c;
  }
  BeginStructRead(ctx);
  std::uint32_t counted = 0;
  result_t r = sOk;
  for (const SerFieldDescriptor* f = descriptor->fields; f && !f->IsEnd(); ++f) {
    ctx.field = f;
    r = ReadField(ctx, *object, f);
    if (r == sOk) ++counted;
    if (r < 0) {
      // A skipped field keeps its value and is no failure of the structure, also when it
      // is the last one.
      if (!ctx.strict && IsLenient(r)) {
        r = sOk;
        continue;
      }
      ReportError(ctx, ctx.descriptor, f, r);
      break;
    }
  }
  if (count) *count = counted;
  const result_t end = EndStructRead(ctx, r);
  return end < 0 ? end : sOk;
}

result_t SerializerBase::WriteField(SerializationContext& ctx, const void* object, const SerFieldDescriptor* field) {
  return WriteFieldAt(ctx, static_cast<const std::uint8_t*>(object) + field->offset, field);
}

result_t SerializerBase::ReadField(SerializationContext& ctx, void* object, const SerFieldDescriptor* field) {
  return ReadFieldAt(ctx, static_cast<std::uint8_t*>(object) + field->offset, field);
}

namespace {

// Whether step 3 of the walk treats the field as a vector.
bool TreatAsVector(const SerFieldDescriptor* field, std::uint32_t eff, bool customDeclined) noexcept {
  if (!(eff & (serflag::kVector | serflag::kFixedArray))) return false;
  // Vectors of bytes are byte strings, but a vector of fixed byte arrays (GUIDs) is
  // walked element by element.
  if (field->type == sertype::kByte && !IsFixedArrayVector(eff)) return false;
  if (customDeclined && (field->flags & (serflag::kTypeInfo | serflag::kVector)) == (serflag::kTypeInfo | serflag::kVector) &&
      (field->flags & serflag::kLow12Mask) != serflag::kOptionalCode)
    return false;
  return true;
}

std::uint32_t InnerSize(const SerFieldDescriptor* field) noexcept {
  if (const detail::SerFieldTypeDescriptor* t = field->TypeDescriptor()) return t->valueSize;
  return field->size > 0 ? field->size - 1 : 0;
}

}  // namespace

result_t SerializerBase::WriteFieldAt(SerializationContext& ctx, const void* data, const SerFieldDescriptor* field) {
  bool customDeclined = false;
  if (field->serializer) {
    const result_t r = WriteCustom(ctx, data, field);
    if (r != eNotImplemented) return r;
    customDeclined = true;
  }
  const std::uint32_t eff = field->EffectiveFlags();
  if (eff & serflag::kPointer) {
    FieldRecordCopy copy(*field, serflag::kPointer);
    copy.record.serializer = nullptr;
    return WriteFieldAt(ctx, *static_cast<const void* const*>(data), &copy.record);
  }
  if (TreatAsVector(field, eff, customDeclined)) {
    if (!field->VectorHelper()) return eInvalidType;
    return WriteVector(ctx, field->name, field->type, data, field);
  }
  if (eff & serflag::kEnabledStyle) {
    const std::uint32_t inner = InnerSize(field);
    FieldRecordCopy copy(*field, serflag::kEnabledStyle, inner);
    copy.record.serializer = nullptr;
    result_t r = WriteFieldAt(ctx, data, &copy.record);
    if (r < 0) return r;
    const SuffixedName name(field->name, "_enabled");
    types::variant_t flag;
    flag.set_ref(types::variant_t::vtBool, const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(data) + inner));
    return WriteValue(ctx, name.c_str(), sertype::kBool, &flag, nullptr);
  }
  if (eff & serflag::kInitializedStyle) {
    const std::uint32_t inner = InnerSize(field);
    const std::uint8_t* present = static_cast<const std::uint8_t*>(data) + inner;
    const SuffixedName name(field->name, "_initialized");
    types::variant_t flag;
    flag.set_ref(types::variant_t::vtBool, const_cast<std::uint8_t*>(present));
    result_t r = WriteValue(ctx, name.c_str(), sertype::kBool, &flag, nullptr);
    if (r < 0 || *present == 0) return r;
    FieldRecordCopy copy(*field, serflag::kInitializedStyle, inner);
    copy.record.serializer = nullptr;
    return WriteFieldAt(ctx, data, &copy.record);
  }
  if (eff & serflag::kPointerElement) {
    FieldRecordCopy copy(*field, serflag::kPointerElement);
    copy.record.serializer = nullptr;
    return WriteFieldAt(ctx, *static_cast<const void* const*>(data), &copy.record);
  }
  return WriteComposite(ctx, data, field);
}

result_t SerializerBase::ReadFieldAt(SerializationContext& ctx, void* data, const SerFieldDescriptor* field) {
  bool customDeclined = false;
  if (field->serializer) {
    const result_t r = ReadCustom(ctx, data, field);
    if (r != eNotImplemented) return r;
    customDeclined = true;
  }
  const std::uint32_t eff = field->EffectiveFlags();
  if (eff & serflag::kPointer) {
    void* target = *static_cast<void**>(data);
    if (!target) return eInvalidArgument;
    FieldRecordCopy copy(*field, serflag::kPointer);
    copy.record.serializer = nullptr;
    return ReadFieldAt(ctx, target, &copy.record);
  }
  if (TreatAsVector(field, eff, customDeclined)) {
    if (!field->VectorHelper()) return eInvalidType;
    return ReadVector(ctx, field->name, field->type, data, field);
  }
  if (eff & serflag::kEnabledStyle) {
    const std::uint32_t inner = InnerSize(field);
    FieldRecordCopy copy(*field, serflag::kEnabledStyle, inner);
    copy.record.serializer = nullptr;
    result_t r = ReadFieldAt(ctx, data, &copy.record);
    if (r < 0) return r;
    const SuffixedName name(field->name, "_enabled");
    types::variant_t flag(false);
    r = ReadValue(ctx, name.c_str(), sertype::kBool, &flag, nullptr);
    if (r >= 0) static_cast<std::uint8_t*>(data)[inner] = *flag.get_if<bool>() ? 1 : 0;
    return r;
  }
  if (eff & serflag::kInitializedStyle) {
    const std::uint32_t inner = InnerSize(field);
    std::uint8_t* present = static_cast<std::uint8_t*>(data) + inner;
    const SuffixedName name(field->name, "_initialized");
    types::variant_t flag(false);
    result_t r = ReadValue(ctx, name.c_str(), sertype::kBool, &flag, nullptr);
    if (r < 0) return r;
    const bool was = *present != 0;
    const bool now = *flag.get_if<bool>();
    const detail::SerFieldTypeDescriptor* t = field->TypeDescriptor();
    const SerObjDescriptorHelper* helper = t ? t->valueHelper : nullptr;
    if (now && !was) {
      if (!helper) return eInvalidArgument;
      try {
        helper->Construct(data, nullptr);
      } catch (...) {
        return ResultFromCurrentException();
      }
      *present = 1;
    } else if (!now && was) {
      if (helper) helper->Destroy(data);
      *present = 0;
      return r;
    } else if (!now) {
      return r;
    }
    FieldRecordCopy copy(*field, serflag::kInitializedStyle, inner);
    copy.record.serializer = nullptr;
    return ReadFieldAt(ctx, data, &copy.record);
  }
  if (eff & serflag::kPointerElement) {
    void* target = *static_cast<void**>(data);
    if (!target) return eInvalidArgument;
    FieldRecordCopy copy(*field, serflag::kPointerElement);
    copy.record.serializer = nullptr;
    return ReadFieldAt(ctx, target, &copy.record);
  }
  return ReadComposite(ctx, data, field);
}

namespace {
// The descriptor of a nested or base structure record: the cached one or by id.
result_t NestedDescriptor(SerializerBase& base, const SerFieldDescriptor* field, const SerObjDescriptor** d) {
  if (const SerObjDescriptor* cached = field->CachedDescriptor()) {
    *d = cached;
    return sOk;
  }
  const SerObjDescriptor* found = nullptr;
  if (base.GetMetaInfo(field->type, &found) < 0 || !found) return eMetaInfoNotFound;
  *d = found;
  return sOk;
}
}  // namespace

result_t SerializerBase::WriteComposite(SerializationContext& ctx, const void* data, const SerFieldDescriptor* field) {
  switch (field->StructKind()) {
    case serflag::kNested: {
      const SerObjDescriptor* d = nullptr;
      const result_t r = NestedDescriptor(*this, field, &d);
      if (r < 0) return r;
      return WriteNested(ctx, field->name, field->type, data, d, kNestedPlain);
    }
    case serflag::kObjectPointer: {
      const TypedPointer* p = static_cast<const TypedPointer*>(data);
      if (!p->object) return WriteNested(ctx, field->name, field->type, nullptr, nullptr, kNestedOptional);
      const SerObjDescriptor* d = nullptr;
      if (GetMetaInfo(p->serId, &d) < 0 || !d) return eMetaInfoNotFound;
      return WriteNested(ctx, field->name, field->type, p->object, d, kNestedOptional);
    }
    case serflag::kDescribedPointer: {
      const anydescrptr_holder_t* h = static_cast<const anydescrptr_holder_t*>(data);
      const SerObjDescriptor* d = h->object() ? h->descriptor() : nullptr;
      if (h->object() && !d) return eMetaInfoNotFound;
      return WriteNested(ctx, field->name, field->type, h->object(), d, kNestedOptional);
    }
    case serflag::kBaseStruct: {
      const SerObjDescriptor* d = nullptr;
      const result_t r = NestedDescriptor(*this, field, &d);
      if (r < 0) return r;
      std::uint32_t count = 0;
      return WriteStructFields(ctx, d, data, 1, &count);
    }
    default:
      return WriteScalar(ctx, data, field);
  }
}

result_t SerializerBase::ReadComposite(SerializationContext& ctx, void* data, const SerFieldDescriptor* field) {
  switch (field->StructKind()) {
    case serflag::kNested: {
      const SerObjDescriptor* d = nullptr;
      const result_t r = NestedDescriptor(*this, field, &d);
      if (r < 0) return r;
      void* target = data;
      return ReadNested(ctx, field->name, field->type, &target, &d, kNestedPlain);
    }
    case serflag::kObjectPointer: {
      TypedPointer* p = static_cast<TypedPointer*>(data);
      void* object = p->object;
      const SerObjDescriptor* d = nullptr;
      if (object && (GetMetaInfo(p->serId, &d) < 0 || !d)) return eMetaInfoNotFound;
      const result_t r = ReadNested(ctx, field->name, field->type, &object, &d, kNestedOptional);
      if (!p->object && object) {
        if (r < 0) {
          DisposeObject(object, d);
          return r;
        }
        p->object = object;
        p->serId = d->serId;
      }
      return r;
    }
    case serflag::kDescribedPointer: {
      anydescrptr_holder_t* h = static_cast<anydescrptr_holder_t*>(data);
      void* object = h->object();
      const SerObjDescriptor* d = object ? h->descriptor() : nullptr;
      const result_t r = ReadNested(ctx, field->name, field->type, &object, &d, kNestedOptional);
      if (!h->object() && object) {
        if (r < 0) {
          DisposeObject(object, d);
          return r;
        }
        anydescrptr_holder_t fresh(object, d, m_allocator);
        h->swap(fresh);
      }
      return r;
    }
    case serflag::kBaseStruct: {
      const SerObjDescriptor* d = nullptr;
      const result_t r = NestedDescriptor(*this, field, &d);
      if (r < 0) return r;
      void* target = data;
      std::uint32_t count = 0;
      return ReadStructFields(ctx, d, &target, 1, &count);
    }
    default:
      return ReadScalar(ctx, data, field);
  }
}

// --- scalars ---------------------------------------------------------------------------

result_t SerializerBase::WriteScalar(SerializationContext& ctx, const void* data, const SerFieldDescriptor* field) {
  const std::uint32_t code = field->type;
  void* p = const_cast<void*>(data);
  types::variant_t value;
  if (code == sertype::kNone) return sFalse;
  if (code == sertype::kVariant) {
    types::variant_t* v = At<types::variant_t>(p);
    const std::uint32_t k = v->type() & 0x1fff;
    if (k == types::variant_t::vtObject || k == types::variant_t::vtByteRange ||
        ((k & types::variant_t::vtArray) && k != types::variant_t::vtByteVector))
      return eNotSupported;
    const SuffixedName name(field->name, "_type");
    types::variant_t kind(k);
    result_t r = WriteValue(ctx, name.c_str(), sertype::kUInt32, &kind, nullptr);
    if (r < 0 || k == types::variant_t::vtEmpty || k == types::variant_t::vtNull) return r;
    if (k == types::variant_t::vtAnyDescrPtr) return WriteComposite(ctx, v->value_ptr(), &kVariantObjectField);
    return WriteValue(ctx, field->name, code, v, field);
  }
  if (code == sertype::kBool) {
    value.set_ref(types::variant_t::vtBool, p);
    return WriteValue(ctx, field->name, code, &value, field);
  }
  if (code > sertype::kLastCode) return eMethodNotFound;
  const std::uint32_t k = sertype::VariantKindOf(code);
  if (k == 0) return eInvalidType;
  if (code == sertype::kByte && field->flags == serflag::kVector) {
    value.set_ref(types::variant_t::vtByteVector, p);
  } else if (code == sertype::kByte && field->EffectiveFlags() == serflag::kFixedArray) {
    const std::uint8_t* b = static_cast<const std::uint8_t*>(data);
    value.set(types::byte_range_t(b, b + field->size));
  } else {
    value.set_ref(k, p);
  }
  return WriteValue(ctx, field->name, code, &value, field);
}

namespace {
// Resets a variant to a default value of kind k; false when the variant cannot hold it.
bool ResetVariant(types::variant_t& v, std::uint32_t k, IAllocator* allocator) {
  using V = types::variant_t;
  switch (k) {
    case V::vtEmpty: v.clear(); return true;
    case V::vtNull: v.set_null(); return true;
    case V::vtBool: v.set(false); return true;
    case V::vtInt8: v.set(std::int8_t(0)); return true;
    case V::vtInt16: v.set(std::int16_t(0)); return true;
    case V::vtInt32: v.set(std::int32_t(0)); return true;
    case V::vtInt64: v.set(std::int64_t(0)); return true;
    case V::vtUInt8: v.set(std::uint8_t(0)); return true;
    case V::vtUInt16: v.set(std::uint16_t(0)); return true;
    case V::vtUInt32: v.set(std::uint32_t(0)); return true;
    case V::vtUInt64: v.set(std::uint64_t(0)); return true;
    case V::vtDouble: v.set(0.0); return true;
    case V::vtDateTime: v.set_datetime(0); return true;
    case V::vtString8: v.set(string8_t(allocator)); return true;
    case V::vtString16: v.set(string16_t(allocator)); return true;
    case V::vtAnyDescrPtr: v.set(anydescrptr_holder_t()); return true;
    case V::vtByteVector: v.set(types::byte_vector_t(allocator)); return true;
    default: return false;
  }
}
}  // namespace

result_t SerializerBase::ReadScalar(SerializationContext& ctx, void* data, const SerFieldDescriptor* field) {
  const std::uint32_t code = field->type;
  types::variant_t value;
  if (code == sertype::kNone) return sFalse;
  if (code == sertype::kVariant) {
    types::variant_t* v = At<types::variant_t>(data);
    const SuffixedName name(field->name, "_type");
    types::variant_t kind(std::uint32_t(0));
    result_t r = ReadValue(ctx, name.c_str(), sertype::kUInt32, &kind, nullptr);
    if (r < 0) return r;
    const std::uint32_t k = *kind.get_if<std::uint32_t>();
    types::variant_t fresh;
    if (!ResetVariant(fresh, k, m_allocator)) return eUnexpected;
    if (k == types::variant_t::vtEmpty || k == types::variant_t::vtNull) {
      *v = std::move(fresh);
      return r;
    }
    if (k == types::variant_t::vtAnyDescrPtr) {
      r = ReadComposite(ctx, fresh.value_ptr(), &kVariantObjectField);
    } else {
      r = ReadValue(ctx, field->name, code, &fresh, field);
    }
    if (r >= 0) *v = std::move(fresh);
    return r;
  }
  if (code == sertype::kBool) {
    value.set(false);
    const result_t r = ReadValue(ctx, field->name, code, &value, field);
    if (r >= 0) *static_cast<std::uint8_t*>(data) = *value.get_if<bool>() ? 1 : 0;
    return r;
  }
  if (code > sertype::kLastCode) return eMethodNotFound;
  const std::uint32_t k = sertype::VariantKindOf(code);
  if (code == sertype::kUInt16In32) *static_cast<std::uint32_t*>(data) &= 0xffffu;
  if (code == sertype::kByte && field->flags == serflag::kVector) {
    value.set_ref(types::variant_t::vtByteVector, data);
  } else if (code == sertype::kByte && field->EffectiveFlags() == serflag::kFixedArray) {
    const std::uint8_t* b = static_cast<const std::uint8_t*>(data);
    value.set(types::byte_range_t(b, b + field->size));
  } else {
    if (k == 0) return sOk;
    value.set_ref(k, data);
  }
  return ReadValue(ctx, field->name, code, &value, field);
}

const SerObjDescriptor* SerializerBase::GetPointeeDescriptor(const void* object, const SerFieldDescriptor* field) {
  if (const SerObjDescriptor* cached = field->CachedDescriptor()) return cached;
  const std::uint32_t kind = field->StructKind();
  if (kind == serflag::kDescribedPointer) {
    const anydescrptr_holder_t* h = static_cast<const anydescrptr_holder_t*>(object);
    return h && h->object() ? h->descriptor() : nullptr;
  }
  if (kind == serflag::kObjectPointer) return nullptr;
  const SerObjDescriptor* d = nullptr;
  if (GetMetaInfo(field->type, &d) < 0) return nullptr;
  return d;
}

}  // namespace oxa::services
