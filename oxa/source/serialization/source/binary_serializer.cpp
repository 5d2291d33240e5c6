#include "binary_serializer.h"

#include <cstring>

#include "binary_serializer_error.h"
#include "oxa/rtl/anydescrptr.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/serialization/field_serializer.h"

namespace oxa::services {

namespace {

constexpr const char* kFile = "oxa/source/serialization/source/binary_serializer";
constexpr std::int32_t kVersionLine = 29;
constexpr std::int32_t kNullBufferLine = 41;
constexpr std::int32_t kNullDataLine = 73;

constexpr std::uint32_t kStrmMagic = 0x6d727473u;  // "strm"
constexpr std::uint32_t kStrmVersion = 2;
constexpr std::uint16_t kLegacyVersion = 1;

result_t ContractFailure(std::int32_t line) noexcept {
  try {
    throw CheckFailedException(kFile, line);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

BinarySerializer::CallState& State(SerializationContext& ctx) noexcept {
  return *static_cast<BinarySerializer::CallState*>(ctx.formState);
}

void PutU32(std::uint8_t* p, std::uint32_t v) noexcept {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

std::uint32_t GetU32(const std::uint8_t* p) noexcept {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The header at the start of every write call.
void WriteHeader(BinaryWriteBuffer& out, std::uint32_t flags) noexcept {
  if (flags & IBinarySerializer::kStreamHeader) {
    std::uint8_t bytes[12];
    PutU32(bytes, kStrmMagic);
    PutU32(bytes + 4, kStrmVersion);
    PutU32(bytes + 8, (flags & 3u) ^ 3u);
    out.Append(bytes, 12);
    return;
  }
  if (flags & IBinarySerializer::kNoHeader) return;
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(kLegacyVersion), static_cast<std::uint8_t>(kLegacyVersion >> 8),
                                 static_cast<std::uint8_t>(flags), static_cast<std::uint8_t>(flags >> 8)};
  out.Append(bytes, 4);
}

// A UTF-16 code unit as its base-128 groups (one to three bytes).
std::uint32_t EncodeUnit(char16_t unit, std::uint8_t* out) noexcept {
  std::uint8_t bytes[10];
  const std::uint32_t n = EncodeBase128(unit, bytes);
  std::memcpy(out, bytes, n);
  return n;
}

// Reads one UTF-16 unit of at most three bytes; any failure is 0x8000004b.
result_t ReadUnit(BinaryReadCursor& in, char16_t* unit) noexcept {
  std::uint64_t v = 0;
  if (ReadBase128(in, 3, &v) < 0) return eFail;
  *unit = static_cast<char16_t>(v);
  return sOk;
}

// Writes a UTF-16 string: the count, then each unit, through a small stack buffer.
result_t WriteString16(BinaryWriteBuffer& out, const string16_t& s, bool streamHeader) noexcept {
  const std::uint32_t units = s.size();
  std::uint64_t count = units;
  if (streamHeader) count = units == 0 ? 0 : 2ull * (units + 1);
  result_t r = WriteBase128(out, count);
  if (r < 0 || units == 0) return r;
  std::uint8_t chunk[64];
  std::uint32_t used = 0;
  const std::uint32_t total = streamHeader ? units + 1 : units;
  for (std::uint32_t i = 0; i < total; ++i) {
    if (sizeof(chunk) - used < 5) {
      r = out.Append(chunk, used);
      if (r < 0) return r;
      used = 0;
    }
    used += EncodeUnit(i < units ? s[i] : u'\0', chunk + used);
  }
  return out.Append(chunk, used);
}

result_t ReadString16(BinaryReadCursor& in, string16_t* s, bool streamHeader) {
  std::uint32_t count = 0;
  result_t r = ReadBase128U32(in, &count);
  if (r < 0) return r;
  std::uint32_t units = count;
  if (streamHeader) units = count / 2;
  if (units > in.Remaining()) return eFail;
  string16_t value;
  value.reserve(units);
  for (std::uint32_t i = 0; i < units; ++i) {
    char16_t unit = 0;
    if (ReadUnit(in, &unit) < 0) return eFail;
    // The stream-header form ends with a terminating unit, which is dropped.
    if (streamHeader && i + 1 == units) break;
    value.push_back(unit);
  }
  // Assigning keeps the target's allocator.
  s->assign(value.data(), value.size());
  return sOk;
}

}  // namespace

BinarySerializer::BinarySerializer(IServiceLocator* locator, IMetaInfoProvider* metaInfo, std::uint32_t version,
                                   bool useLocatorMetaInfo)
    : SerializerBase(locator, metaInfo, useLocatorMetaInfo), ObjectRootEx(locator) {
  if (version >= 2) throw CheckFailedException(kFile, kVersionLine);
}

// --- entry points ----------------------------------------------------------------------

result_t BinarySerializer::Write(const serobj_t* object, BinaryWriteBuffer& out, std::uint32_t flags,
                                 BinaryErrorChain* errors) {
  CallState state;
  state.flags = flags;
  state.out = &out;
  state.errors = errors;
  SerializationContext ctx;
  ctx.formState = &state;
  ctx.errors = errors;
  WriteHeader(out, flags);
  BeginWrite(ctx);
  result_t r;
  try {
    r = WriteObject(ctx, object->object, object->descriptor);
  } catch (...) {
    r = ResultFromCurrentException();
  }
  return EndWrite(ctx, r);
}

result_t BinarySerializer::SerializeEx(const serobj_t* object, IAllocator* allocator, void** buffer,
                                       std::uint32_t* size, std::uint32_t flags) {
  if (!buffer) return ContractFailure(kNullBufferLine);
  if (!object || !object->descriptor || !size) return eInvalidArgument;
  BinaryWriteBuffer out;
  out.data = static_cast<std::uint8_t*>(*buffer);
  out.capacity = out.data ? *size : 0;
  out.allocator = allocator;
  out.callerOwned = out.data != nullptr;
  out.sizeOnlyAllowed = (flags & kSizeOnlyOnOverflow) != 0;
  result_t r = Write(object, out, flags, nullptr);
  bool handedOut = false;
  if (r >= 0) {
    *size = out.length;
    if (out.overflowed) {
      r = eBufferTooSmall;
    } else {
      *buffer = out.data;
      handedOut = true;
      r = sOk;
    }
  }
  if (!handedOut && out.allocated && out.data) allocator->Free(out.data);
  return r;
}

result_t BinarySerializer::Serialize(const void* object, const SerObjDescriptor* descriptor, IAllocator* allocator,
                                     void** buffer, std::uint32_t* size) {
  const serobj_t pair{object, descriptor};
  return SerializeEx(&pair, allocator, buffer, size, 0);
}

result_t BinarySerializer::SerializeToRange(const serobj_t* object, IAllocator* allocator,
                                            const std::uint32_t* flags, types::range_t<std::uint8_t*>* buffer,
                                            IErrorInfo** errors) {
  if (!object || !object->descriptor || !buffer) return eInvalidArgument;
  const std::uint32_t f = flags ? *flags : 0;
  BinaryWriteBuffer out;
  out.data = buffer->empty() ? nullptr : buffer->begin();
  out.capacity = out.data ? static_cast<std::uint32_t>(buffer->size()) : 0;
  out.allocator = allocator;
  out.callerOwned = out.data != nullptr;
  BinaryErrorChain chain;
  result_t r = Write(object, out, f, errors ? &chain : nullptr);
  if (r >= 0) {
    *buffer = types::range_t<std::uint8_t*>(out.data, out.data + out.length);
    return sOk;
  }
  if (out.allocated && out.data) allocator->Free(out.data);
  if (errors) chain.HandOut(out.length, errors);
  return r;
}

result_t BinarySerializer::GetSerializedSize(const serobj_t* object, const std::uint32_t* flags,
                                             std::uint32_t* size, IErrorInfo** errors) {
  if (!object || !object->descriptor || !size) return eInvalidArgument;
  BinaryWriteBuffer out;
  out.sizeOnlyAllowed = true;
  BinaryErrorChain chain;
  const result_t r = Write(object, out, flags ? *flags : 0, errors ? &chain : nullptr);
  if (r >= 0) {
    *size = out.length;
    return sOk;
  }
  if (errors) chain.HandOut(out.length, errors);
  return r;
}

result_t BinarySerializer::Read(BinaryReadCursor& in, anydescrptr_holder_t* holder, std::uint32_t flags,
                                std::uint32_t* streamFlags, std::uint32_t* version, BinaryErrorChain* errors,
                                bool* headerFailed) {
  *version = 1;
  *headerFailed = false;
  if (!(flags & (kStreamHeader | kNoHeader))) {
    std::uint8_t bytes[2];
    std::uint16_t v = 0;
    std::uint16_t f = 0;
    if (ReadFixed(in, bytes, 2) >= 0) v = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    if (ReadFixed(in, bytes, 2) >= 0) f = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    *version = v;
    *streamFlags = f;
    // The header carries the low 16 bits of the writer's flag word.
    if (flags != 0 && f != (flags & 0xffffu)) {
      *headerFailed = true;
      return eInvalidSignature;
    }
  }
  if (holder->object() && !holder->descriptor()) {
    *headerFailed = true;
    return eInvalidArgument;
  }

  CallState state;
  state.flags = flags;
  state.in = &in;
  state.errors = errors;
  SerializationContext ctx;
  ctx.formState = &state;
  ctx.errors = errors;
  BeginRead(ctx);
  void* object = holder->object();
  const SerObjDescriptor* descriptor = holder->descriptor();
  result_t r;
  try {
    r = ReadObject(ctx, &object, &descriptor);
  } catch (...) {
    r = ResultFromCurrentException();
  }
  if (!holder->object() && object) {
    if (r >= 0) {
      IAllocator* allocator = holder->allocator() ? holder->allocator() : Allocator();
      anydescrptr_holder_t fresh(object, descriptor, allocator);
      holder->swap(fresh);
    } else {
      DisposeObject(object, descriptor);
    }
  }
  return EndRead(ctx, r);
}

result_t BinarySerializer::DeserializeEx(const types::range_t<const std::uint8_t*>* input,
                                         anydescrptr_holder_t* holder, std::uint32_t* consumed, std::uint32_t flags) {
  if (!input || !holder || (!input->begin() && !input->empty())) return eInvalidArgument;
  if (input->size() > 0xffffffffu) return eInvalidArgument;
  BinaryReadCursor in;
  in.data = input->begin();
  in.size = in.end = static_cast<std::uint32_t>(input->size());
  std::uint32_t streamFlags = 0;
  std::uint32_t version = 0;
  bool headerFailed = false;
  const result_t r = Read(in, holder, flags, &streamFlags, &version, nullptr, &headerFailed);
  if (headerFailed) return r;
  if (consumed) *consumed = in.position;
  return r;
}

result_t BinarySerializer::Deserialize(const void* data, std::uint32_t size, void** object,
                                       const SerObjDescriptor* descriptor) {
  if (!data) return ContractFailure(kNullDataLine);
  if (!object) return eInvalidArgument;
  const std::uint8_t* begin = static_cast<const std::uint8_t*>(data);
  const types::range_t<const std::uint8_t*> input(begin, begin + size);
  anydescrptr_holder_t holder(*object, descriptor, nullptr);
  std::uint32_t consumed = 0;
  const result_t r = DeserializeEx(&input, &holder, &consumed, 0);
  // The caller owns the object (a new one came from this serializer's allocator).
  void* result = holder.release_object();
  if (r >= 0) *object = result;
  return r;
}

result_t BinarySerializer::DeserializeFromRange(anydescrptr_holder_t* holder, std::uint32_t* flagsAndVersion,
                                                types::range_t<const std::uint8_t*>* input, IErrorInfo** errors) {
  if (!holder || !flagsAndVersion || !input || (!input->begin() && !input->empty())) return eInvalidArgument;
  if (input->size() > 0xffffffffu) return eInvalidArgument;
  BinaryReadCursor in;
  in.data = input->begin();
  in.size = in.end = static_cast<std::uint32_t>(input->size());
  const std::uint32_t flags = flagsAndVersion[0];
  std::uint32_t streamFlags = flags;
  std::uint32_t version = 1;
  BinaryErrorChain chain;
  bool headerFailed = false;
  const result_t r = Read(in, holder, flags, &streamFlags, &version, errors ? &chain : nullptr, &headerFailed);
  flagsAndVersion[1] = version;
  if (flags == 0) flagsAndVersion[0] = streamFlags;
  if (r < 0) {
    if (errors) chain.HandOut(in.position, errors);
    return r;
  }
  *input = types::range_t<const std::uint8_t*>(input->begin(), input->begin() + in.position);
  return r;
}

// --- values ----------------------------------------------------------------------------

result_t BinarySerializer::WriteValue(SerializationContext& ctx, const char*, std::uint32_t,
                                      types::variant_t* value, const SerFieldDescriptor*) {
  CallState& st = State(ctx);
  BinaryWriteBuffer& out = *st.out;
  const void* p = value->value_ptr();
  using V = types::variant_t;
  switch (value->base_type()) {
    case V::vtBool:
    case V::vtInt8:
    case V::vtUInt8:
      return out.Append(p, 1);
    case V::vtInt16:
    case V::vtUInt16: {
      std::uint16_t v;
      std::memcpy(&v, p, 2);
      const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
      return out.Append(bytes, 2);
    }
    case V::vtInt32:
    case V::vtUInt32: {
      std::uint32_t v;
      std::memcpy(&v, p, 4);
      return WriteBase128(out, v);
    }
    case V::vtInt64:
    case V::vtUInt64:
    case V::vtDouble:
    case V::vtDateTime: {
      std::uint64_t v;
      std::memcpy(&v, p, 8);
      return WriteBase128(out, v);
    }
    case V::vtString8: {
      const string8_t& s = *static_cast<const string8_t*>(p);
      const bool strm = (st.flags & kStreamHeader) != 0;
      const std::uint32_t n = s.size();
      if (strm && n > 0) {
        result_t r = WriteBase128(out, std::uint64_t(n) + 1);
        if (r >= 0) r = out.Append(s.data(), n);
        if (r >= 0) r = out.AppendByte(0);
        return r;
      }
      result_t r = WriteBase128(out, n);
      if (r >= 0) r = out.Append(s.data(), n);
      return r;
    }
    case V::vtString16:
      return WriteString16(out, *static_cast<const string16_t*>(p), (st.flags & kStreamHeader) != 0);
    case V::vtByteRange: {
      const types::byte_range_t& range = *static_cast<const types::byte_range_t*>(p);
      const std::size_t n = range.size();
      if (n > 0xffffffffu) return eOutOfMemory;
      result_t r = WriteBase128(out, n);
      if (r >= 0) r = out.Append(range.begin(), static_cast<std::uint32_t>(n));
      return r;
    }
    case V::vtByteVector: {
      const types::byte_vector_t& bytes = *static_cast<const types::byte_vector_t*>(p);
      result_t r = WriteBase128(out, bytes.size());
      if (r >= 0) r = out.Append(bytes.data(), bytes.size());
      return r;
    }
    default:
      return sOk;
  }
}

result_t BinarySerializer::ReadValue(SerializationContext& ctx, const char*, std::uint32_t, types::variant_t* value,
                                     const SerFieldDescriptor*) {
  CallState& st = State(ctx);
  BinaryReadCursor& in = *st.in;
  void* p = value->value_ptr();
  using V = types::variant_t;
  switch (value->base_type()) {
    case V::vtBool: {
      std::uint8_t b = 0;
      const result_t r = ReadFixed(in, &b, 1);
      if (r >= 0) *static_cast<bool*>(p) = b != 0;
      return r;
    }
    case V::vtInt8:
    case V::vtUInt8:
      return ReadFixed(in, p, 1);
    case V::vtInt16:
    case V::vtUInt16: {
      std::uint8_t bytes[2];
      const result_t r = ReadFixed(in, bytes, 2);
      if (r >= 0) {
        const std::uint16_t v = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
        std::memcpy(p, &v, 2);
      }
      return r;
    }
    case V::vtInt32:
    case V::vtUInt32: {
      std::uint32_t v = 0;
      const result_t r = ReadBase128U32(in, &v);
      if (r >= 0) std::memcpy(p, &v, 4);
      return r;
    }
    case V::vtInt64:
    case V::vtUInt64:
    case V::vtDouble:
    case V::vtDateTime: {
      std::uint64_t v = 0;
      const result_t r = ReadBase128U64(in, &v);
      if (r >= 0) std::memcpy(p, &v, 8);
      return r;
    }
    case V::vtString8: {
      std::uint32_t n = 0;
      const result_t r = ReadBase128U32(in, &n);
      if (r < 0) return r;
      if (n > in.Remaining() || n >= 0x80000000u) return eFail;
      const bool strm = (st.flags & kStreamHeader) != 0;
      const std::uint32_t length = strm && n > 0 ? n - 1 : n;
      static_cast<string8_t*>(p)->assign(reinterpret_cast<const char*>(in.data + in.position), length);
      in.position += n;
      return sOk;
    }
    case V::vtString16:
      return ReadString16(in, static_cast<string16_t*>(p), (st.flags & kStreamHeader) != 0);
    case V::vtByteRange: {
      types::byte_range_t& range = *static_cast<types::byte_range_t*>(p);
      std::uint32_t n = 0;
      const result_t r = ReadBase128U32(in, &n);
      if (r < 0) return r;
      if (n > range.size()) return sOk;
      // A stream that ends inside the bytes is cut short: reading it as success would hand on
      // a fixed array (a GUID) whose missing bytes are zeros.
      if (n > in.Remaining()) return eFail;
      if (n) std::memcpy(const_cast<std::uint8_t*>(range.begin()), in.data + in.position, n);
      range = types::byte_range_t(range.begin(), range.begin() + n);
      in.position += n;
      return sOk;
    }
    case V::vtByteVector: {
      std::uint32_t n = 0;
      const result_t r = ReadBase128U32(in, &n);
      if (r < 0) return r;
      if (n > in.Remaining()) return eFail;
      types::byte_vector_t& bytes = *static_cast<types::byte_vector_t*>(p);
      bytes.assign(in.data + in.position, in.data + in.position + n);
      in.position += n;
      return sOk;
    }
    default:
      return sOk;
  }
}

// --- structures ------------------------------------------------------------------------

namespace {
bool HasLengthPrefix(std::uint32_t flags, int nested) noexcept {
  return !(flags & IBinarySerializer::kNoLengthPrefixes) && (nested != 0 || (flags & IBinarySerializer::kAbsoluteLengths));
}
}  // namespace

result_t BinarySerializer::WriteStructFields(SerializationContext& ctx, const SerObjDescriptor* descriptor,
                                             const void* object, int nested, std::uint32_t* count) {
  CallState& st = State(ctx);
  if (!HasLengthPrefix(st.flags, nested)) return SerializerBase::WriteStructFields(ctx, descriptor, object, nested, count);
  BinaryWriteBuffer& out = *st.out;
  const std::uint32_t at = out.length;
  const std::uint8_t placeholder[4] = {0, 0, 0, 0};
  result_t r = out.Append(placeholder, 4);
  if (r < 0) return r;
  r = SerializerBase::WriteStructFields(ctx, descriptor, object, nested, count);
  if (r < 0) return r;
  std::uint8_t prefix[4];
  PutU32(prefix, (st.flags & kAbsoluteLengths) ? out.length : out.length - (at + 4));
  out.Patch(at, prefix, 4);
  return r;
}

result_t BinarySerializer::ReadStructFields(SerializationContext& ctx, const SerObjDescriptor* descriptor,
                                            void** object, int nested, std::uint32_t* count) {
  CallState& st = State(ctx);
  if (!HasLengthPrefix(st.flags, nested)) return SerializerBase::ReadStructFields(ctx, descriptor, object, nested, count);
  BinaryReadCursor& in = *st.in;
  std::uint8_t bytes[4];
  const result_t r = ReadFixed(in, bytes, 4);
  if (r < 0) return r;
  std::uint64_t end = GetU32(bytes);
  if (!(st.flags & kAbsoluteLengths)) end += in.position;
  // A region may not reach past the input nor past the region that encloses it, nor
  // end before the prefix.
  if (end > in.size || end > in.end || end < in.position) return eOutOfSpace;
  const std::uint32_t saved = in.end;
  in.end = static_cast<std::uint32_t>(end);
  const result_t w = SerializerBase::ReadStructFields(ctx, descriptor, object, nested, count);
  in.end = saved;
  return w;
}

result_t BinarySerializer::EndStructRead(SerializationContext& ctx, result_t result) {
  CallState& st = State(ctx);
  // The region ended where the next field would begin: the fields not present keep their
  // values. A region that ends inside a field (a truncated or damaged nested body) stays
  // a failure.
  if (result == eOutOfSpace && st.in->position >= st.in->end) result = sOk;
  if (result >= 0 && !(st.flags & kNoLengthPrefixes)) st.in->position = st.in->end;
  return result;
}

result_t BinarySerializer::WriteNested(SerializationContext& ctx, const char*, std::uint32_t, const void* object,
                                       const SerObjDescriptor* descriptor, int kind) {
  CallState& st = State(ctx);
  if (ctx.depth >= kMaxNestingDepth) return eFail;
  if (kind == kNestedOptional) {
    const bool present = object != nullptr;
    std::uint8_t flag = present ? 1 : 0;
    result_t r = st.out->Append(&flag, 1);
    if (r < 0 || !present) return r;
    if (!descriptor) return eMetaInfoNotFound;
    r = WriteBase128(*st.out, descriptor->serId);
    if (r < 0) return r;
  } else if (!descriptor) {
    return eMetaInfoNotFound;
  }
  SerializationContext child = ctx.Child(descriptor);
  std::uint32_t count = 0;
  return WriteStructFields(child, descriptor, object, 1, &count);
}

result_t BinarySerializer::ReadNested(SerializationContext& ctx, const char*, std::uint32_t code, void** object,
                                      const SerObjDescriptor** descriptor, int kind) {
  CallState& st = State(ctx);
  BinaryReadCursor& in = *st.in;
  if (ctx.depth >= kMaxNestingDepth) return eFail;
  if (kind == kNestedOptional) {
    std::uint8_t flag = 0;
    result_t r = ReadFixed(in, &flag, 1);
    if (r < 0 || flag == 0) return r;
    std::uint32_t id = 0;
    r = ReadBase128U32(in, &id);
    if (r < 0) return r;
    const SerObjDescriptor* found = nullptr;
    if (GetMetaInfo(id, &found) < 0 || !found) {
      // The body of an unknown object is passed over whole, so that a lenient reader
      // goes on at the next value and not inside the unknown body.
      if (!(st.flags & kNoLengthPrefixes)) {
        std::uint8_t bytes[4];
        if (ReadFixed(in, bytes, 4) >= 0) {
          std::uint64_t end = GetU32(bytes);
          if (!(st.flags & kAbsoluteLengths)) end += in.position;
          if (end <= in.end && end >= in.position) in.position = static_cast<std::uint32_t>(end);
        }
      }
      return eMetaInfoNotFound;
    }
    if (*object) {
      if (!*descriptor || (*descriptor)->serId != id) return eNotMatched;
    } else {
      // The stream names the object's type: it must be the declared type or derive from
      // it, or the caller would receive an object of a type it does not expect.
      if (code != sertype::kAnyDescribed && !IsSameOrDerived(found, code)) return eNotMatched;
      *descriptor = found;
    }
  } else if (!*descriptor) {
    return eMetaInfoNotFound;
  }
  SerializationContext child = ctx.Child(*descriptor);
  std::uint32_t count = 0;
  return ReadStructFields(child, *descriptor, object, 1, &count);
}

// --- vectors ---------------------------------------------------------------------------

namespace {

// The descriptor of vector elements that are structures held by value: the vector
// helper's, else the metainfo of the field's type (0x80000076 when neither has it).
// Other elements need none and leave *descriptor null.
result_t ElementDescriptor(SerializerBase& serializer, const SerFieldDescriptor* field,
                           const SerVectorHelper* helper, const SerObjDescriptor** descriptor) {
  *descriptor = nullptr;
  if (VectorElementKind(field) != 1 || (field->EffectiveFlags() & serflag::kPointerElement) != 0) return sOk;
  if (helper->GetElementDescriptor(descriptor) >= 0 && *descriptor) return sOk;
  *descriptor = nullptr;
  return serializer.GetMetaInfo(field->type, descriptor) < 0 ? eMetaInfoNotFound : sOk;
}

std::uint32_t ElementSize(const SerVectorHelper* helper) {
  std::uint32_t size = 0;
  helper->GetElementSize(&size);
  return size;
}

// The field record that stands for one element of a vector field: the field without its
// vector and fixed-array flags, sized as one element, without a field serializer. The
// elements of a vector of fixed byte arrays keep their fixed-array flag.
struct ElementRecord : FieldRecordCopy {
  ElementRecord(const SerFieldDescriptor* field, const SerVectorHelper* helper)
      : FieldRecordCopy(*field,
                        IsFixedArrayVector(field->EffectiveFlags()) ? serflag::kVector
                                                                    : serflag::kVector | serflag::kFixedArray,
                        ElementSize(helper)) {
    record.serializer = nullptr;
  }
};

}  // namespace

result_t BinarySerializer::WriteVector(SerializationContext& ctx, const char* name, std::uint32_t code,
                                       const void* data, const SerFieldDescriptor* field) {
  CallState& st = State(ctx);
  const SerVectorHelper* helper = field->VectorHelper();
  if (!helper) return eInvalidType;
  void* vector = const_cast<void*>(data);
  std::uint32_t count = 0;
  result_t r = helper->GetSize(vector, &count);
  if (r < 0) return r;
  r = WriteBase128(*st.out, count);
  if (r < 0) return r;
  const std::uint32_t kind = VectorElementKind(field);
  const bool pointers = (field->EffectiveFlags() & serflag::kPointerElement) != 0;
  const SerObjDescriptor* elementDescriptor = nullptr;
  const result_t found = ElementDescriptor(*this, field, helper, &elementDescriptor);
  if (found < 0) return found;
  ElementRecord element(field, helper);
  const std::int32_t savedIndex = ctx.index;
  for (std::uint32_t i = 0; i < count && r >= 0; ++i) {
    void* item = nullptr;
    r = helper->GetElement(vector, i, &item);
    if (r < 0) break;
    ctx.index = static_cast<std::int32_t>(i);
    if (kind == 2) {
      r = WriteComposite(ctx, item, &element.record);
    } else if (kind == 1 || kind == 3) {
      if (pointers) {
        const void* object = *static_cast<void* const*>(item);
        r = WriteNested(ctx, name, code, object, object ? GetPointeeDescriptor(object, field) : nullptr,
                        kNestedOptional);
      } else if (kind == 3) {
        const anydescrptr_holder_t* h = static_cast<const anydescrptr_holder_t*>(item);
        if (h->object() && !h->descriptor()) {
          r = eMetaInfoNotFound;
        } else {
          r = WriteNested(ctx, name, code, h->object(), h->object() ? h->descriptor() : nullptr, kNestedOptional);
        }
      } else {
        r = WriteNested(ctx, name, code, item, elementDescriptor, kNestedPlain);
      }
    } else {
      r = WriteFieldAt(ctx, item, &element.record);
      if (r == sFalse) r = sOk;
    }
  }
  ctx.index = savedIndex;
  return r < 0 ? r : sOk;
}

result_t BinarySerializer::ReadVector(SerializationContext& ctx, const char* name, std::uint32_t code, void* data,
                                      const SerFieldDescriptor* field) {
  CallState& st = State(ctx);
  BinaryReadCursor& in = *st.in;
  const SerVectorHelper* helper = field->VectorHelper();
  if (!helper) return eInvalidType;
  std::uint64_t count64 = 0;
  result_t r = ReadBase128U64(in, &count64);
  if (r < 0) return r;
  const std::uint32_t count = static_cast<std::uint32_t>(count64);
  // Every element takes at least one byte: a larger count cannot be genuine.
  if (count > in.Remaining()) return eOutOfSpace;
  r = helper->Resize(data, count);
  if (r < 0) return r;
  if (count == 0) return sOk;
  const std::uint32_t kind = VectorElementKind(field);
  const bool pointers = (field->EffectiveFlags() & serflag::kPointerElement) != 0;
  const SerObjDescriptor* elementDescriptor = nullptr;
  const result_t found = ElementDescriptor(*this, field, helper, &elementDescriptor);
  if (found < 0) return found;
  ElementRecord element(field, helper);
  const std::int32_t savedIndex = ctx.index;
  std::uint32_t read = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    void* item = nullptr;
    // Skipped elements leave no gap: each element read goes to the next free slot.
    r = helper->GetElement(data, read, &item);
    if (r < 0) break;
    ctx.index = static_cast<std::int32_t>(i);
    if (kind == 2) {
      r = ReadComposite(ctx, item, &element.record);
    } else if (kind == 1 || kind == 3) {
      if (pointers) {
        void** slot = static_cast<void**>(item);
        void* object = *slot;
        const SerObjDescriptor* d = object ? GetPointeeDescriptor(object, field) : nullptr;
        r = ReadNested(ctx, name, code, &object, &d, kNestedOptional);
        if (r >= 0 && !*slot) *slot = object;
        else if (r < 0 && !*slot) DisposeObject(object, d);
      } else if (kind == 3) {
        anydescrptr_holder_t* h = static_cast<anydescrptr_holder_t*>(item);
        void* object = h->object();
        const SerObjDescriptor* d = object ? h->descriptor() : nullptr;
        r = ReadNested(ctx, name, code, &object, &d, kNestedOptional);
        if (!h->object() && object) {
          if (r >= 0) {
            anydescrptr_holder_t fresh(object, d, Allocator());
            h->swap(fresh);
          } else {
            DisposeObject(object, d);
          }
        }
      } else {
        void* target = item;
        const SerObjDescriptor* d = elementDescriptor;
        r = ReadNested(ctx, name, code, &target, &d, kNestedPlain);
      }
    } else {
      r = ReadFieldAt(ctx, item, &element.record);
      if (r == sFalse) r = sOk;
    }
    if (r < 0) {
      // A skipped element leaves the vector shorter; it is no failure of the vector.
      if (!ctx.strict && r == eMetaInfoNotFound) {
        r = sOk;
        continue;
      }
      break;
    }
    ++read;
  }
  ctx.index = savedIndex;
  if (read < count) {
    const result_t s = helper->Resize(data, read);
    if (r >= 0 && s < 0) r = s;
  }
  return r < 0 ? r : sOk;
}

// --- custom fields ---------------------------------------------------------------------

result_t BinarySerializer::WriteCustom(SerializationContext& ctx, const void* data, const SerFieldDescriptor* field) {
  CallState& st = State(ctx);
  FieldSerializer* serializer = field->serializer;
  types::byte_vector_t bytes(Allocator());
  result_t r;
  if ((field->EffectiveFlags() & serflag::kCustom) && static_cast<FieldSerializer2*>(serializer)->GetVersion() >= 2)
    r = static_cast<FieldSerializer2*>(serializer)->Serialize(GetServiceLocator(), data, &bytes);
  else
    r = serializer->Serialize(data, &bytes);
  if (r < 0 || r == eNotImplemented) return r;
  const result_t a = st.out->Append(bytes.data(), bytes.size());
  return a < 0 ? a : r;
}

result_t BinarySerializer::ReadCustom(SerializationContext& ctx, void* data, const SerFieldDescriptor* field) {
  CallState& st = State(ctx);
  BinaryReadCursor& in = *st.in;
  FieldSerializer* serializer = field->serializer;
  void* target = data;
  if ((field->EffectiveFlags() & serflag::kCustom) && static_cast<FieldSerializer2*>(serializer)->GetVersion() >= 2) {
    FieldSerializerRange range{in.data + in.position, in.data + in.end};
    const result_t r = static_cast<FieldSerializer2*>(serializer)->Deserialize(GetServiceLocator(), &target, &range);
    // The serializer may only move forward inside the region.
    if (range.cursor >= in.data + in.position && range.cursor <= in.data + in.end)
      in.position = static_cast<std::uint32_t>(range.cursor - in.data);
    return r;
  }
  return serializer->Deserialize(&target, in.data + in.position, in.Remaining());
}

result_t BinarySerializer::ReportError(SerializationContext& ctx, const SerObjDescriptor* descriptor,
                                       const SerFieldDescriptor* field, result_t result) {
  CallState& st = State(ctx);
  if (st.errors) st.errors->Append(descriptor, field, ctx.index, result);
  return sOk;
}

}  // namespace oxa::services
