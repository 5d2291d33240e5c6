// The descriptor walk shared by the framework's serializers.
//
// SerializerBase walks a structure through its descriptor and decides, field by field,
// what is written or read: the object header "unique_id", nested and base structures,
// vectors and fixed arrays, pointers, optional values, variant fields and fields with a
// custom FieldSerializer. The target form (binary stream, storage tree) is supplied by a
// derived class through the abstract primitives WriteValue/ReadValue, WriteNested/
// ReadNested, WriteVector/ReadVector and WriteCustom/ReadCustom, and through the hooks.
//
// A serializer keeps no per-call state: everything of a call lives in its
// SerializationContext chain on the caller's stack.
#pragma once

#include <cstdint>

#include "oxa/iallocator.h"
#include "oxa/imeta_info_provider.h"
#include "oxa/iservice_locator.h"
#include "oxa/itracer.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/ser_obj_descriptor.h"
#include "oxa/rtl/variant.h"

namespace oxa::services {

// The per-call record of one nesting level.
struct SerializationContext {
  SerializationContext* parent = nullptr;
  const SerObjDescriptor* descriptor = nullptr;
  // The field record being processed; set by the walk before each field.
  const SerFieldDescriptor* field = nullptr;
  // Objects carry no "unique_id".
  bool noUniqueId = false;
  // Disables the lenient skipping of the read walk.
  bool strict = false;
  // Where error objects are collected (form-specific chain), or null.
  void* errors = nullptr;
  // Index of the vector element being processed, -1 outside vectors.
  std::int32_t index = -1;
  // Form-specific state of the derived class (shared by all levels of a call).
  void* formState = nullptr;
  // Nesting level of objects (0 at the top).
  std::uint32_t depth = 0;

  // A context for a nested level: inherits everything but the field and the index.
  SerializationContext Child(const SerObjDescriptor* d) noexcept {
    SerializationContext c = *this;
    c.parent = this;
    c.descriptor = d;
    c.field = nullptr;
    c.index = -1;
    c.depth = depth + 1;
    return c;
  }
};

// The deepest nesting of objects a serializer walks: input from another process cannot
// make a read recurse without bound.
inline constexpr std::uint32_t kMaxNestingDepth = 128;

// Kinds of WriteNested/ReadNested.
inline constexpr int kNestedPlain = 2;     // a structure by value
inline constexpr int kNestedOptional = 3;  // an object that may be absent; carries its id

// The layout of a typed-pointer field (structure kind 2): the object and its serialization id.
struct TypedPointer {
  void* object;
  std::uint32_t serId;
};

// The element kind of a vector field: 0 scalars, 1 nested structures, 2 typed pointers,
// 3 described pointers (the base-structure bit is ignored).
inline std::uint32_t VectorElementKind(const SerFieldDescriptor* field) noexcept {
  return ((field->EffectiveFlags() & serflag::kStructMask) & ~serflag::kBaseStruct) >> 16;
}

// Whether effective flags describe a vector whose elements are fixed byte arrays.
inline bool IsFixedArrayVector(std::uint32_t effectiveFlags) noexcept {
  return (effectiveFlags & (serflag::kVector | serflag::kFixedArray)) == (serflag::kVector | serflag::kFixedArray);
}

// A field record with its flags changed, and the extended information it then refers to.
struct FieldRecordCopy {
  SerFieldDescriptor record;
  detail::SerFieldTypeDescriptor typeInfo;

  // A copy of field whose effective flags lose clearBits (and whose size becomes size
  // when it is not 0).
  FieldRecordCopy(const SerFieldDescriptor& field, std::uint32_t clearBits, std::uint32_t size = 0) noexcept;
  FieldRecordCopy(const FieldRecordCopy&) = delete;
  FieldRecordCopy& operator=(const FieldRecordCopy&) = delete;
};

class SerializerBase {
 public:
  // Asks the locator for IMetaInfoProvider only when useLocatorMetaInfo is set, then always
  // for IAllocator and ITracer; a failed request leaves that member null.
  SerializerBase(IServiceLocator* locator, IMetaInfoProvider* metaInfo, bool useLocatorMetaInfo);
  virtual ~SerializerBase();
  SerializerBase(const SerializerBase&) = delete;
  SerializerBase& operator=(const SerializerBase&) = delete;

  // Object header and fields. Without any metainfo source: 0x8000006b.
  virtual result_t WriteObject(SerializationContext& ctx, const void* object, const SerObjDescriptor* descriptor);
  // *object null: created through the descriptor (found by "unique_id" when *descriptor
  // is null).
  virtual result_t ReadObject(SerializationContext& ctx, void** object, const SerObjDescriptor** descriptor);

  // The primitives of the form.
  virtual result_t WriteValue(SerializationContext& ctx, const char* name, std::uint32_t code,
                              types::variant_t* value, const SerFieldDescriptor* field) = 0;
  virtual result_t ReadValue(SerializationContext& ctx, const char* name, std::uint32_t code,
                             types::variant_t* value, const SerFieldDescriptor* field) = 0;
  virtual result_t WriteNested(SerializationContext& ctx, const char* name, std::uint32_t code,
                               const void* object, const SerObjDescriptor* descriptor, int kind) = 0;
  virtual result_t ReadNested(SerializationContext& ctx, const char* name, std::uint32_t code, void** object,
                              const SerObjDescriptor** descriptor, int kind) = 0;
  virtual result_t WriteVector(SerializationContext& ctx, const char* name, std::uint32_t code,
                               const void* data, const SerFieldDescriptor* field) = 0;
  virtual result_t ReadVector(SerializationContext& ctx, const char* name, std::uint32_t code, void* data,
                              const SerFieldDescriptor* field) = 0;
  virtual result_t WriteCustom(SerializationContext& ctx, const void* data, const SerFieldDescriptor* field) = 0;
  virtual result_t ReadCustom(SerializationContext& ctx, void* data, const SerFieldDescriptor* field) = 0;

  // Hooks.
  virtual void BeginWrite(SerializationContext& ctx);
  virtual result_t EndWrite(SerializationContext& ctx, result_t result);
  virtual void BeginRead(SerializationContext& ctx);
  virtual result_t EndRead(SerializationContext& ctx, result_t result);
  virtual void BeginStructWrite(SerializationContext& ctx);
  virtual result_t EndStructWrite(SerializationContext& ctx, result_t result);
  virtual void BeginStructRead(SerializationContext& ctx);
  virtual result_t EndStructRead(SerializationContext& ctx, result_t result);

  // The field walks; nested is 0 for the top-level body.
  virtual result_t WriteStructFields(SerializationContext& ctx, const SerObjDescriptor* descriptor,
                                     const void* object, int nested, std::uint32_t* count);
  virtual result_t ReadStructFields(SerializationContext& ctx, const SerObjDescriptor* descriptor, void** object,
                                    int nested, std::uint32_t* count);

  virtual result_t WriteField(SerializationContext& ctx, const void* object, const SerFieldDescriptor* field);
  virtual result_t WriteFieldAt(SerializationContext& ctx, const void* data, const SerFieldDescriptor* field);
  virtual result_t ReadField(SerializationContext& ctx, void* object, const SerFieldDescriptor* field);
  virtual result_t ReadFieldAt(SerializationContext& ctx, void* data, const SerFieldDescriptor* field);
  virtual result_t WriteComposite(SerializationContext& ctx, const void* data, const SerFieldDescriptor* field);
  virtual result_t ReadComposite(SerializationContext& ctx, void* data, const SerFieldDescriptor* field);
  virtual result_t WriteScalar(SerializationContext& ctx, const void* data, const SerFieldDescriptor* field);
  virtual result_t ReadScalar(SerializationContext& ctx, void* data, const SerFieldDescriptor* field);

  // Told of each failing field before the walk ends; returns 0.
  virtual result_t ReportError(SerializationContext& ctx, const SerObjDescriptor* descriptor,
                               const SerFieldDescriptor* field, result_t result);
  // The descriptor of a pointed or held object, or null.
  virtual const SerObjDescriptor* GetPointeeDescriptor(const void* object, const SerFieldDescriptor* field);
  // A default-constructed object of the descriptor's type from the base's allocator.
  virtual result_t CreateObject(SerializationContext& ctx, const SerObjDescriptor* descriptor, void** object);

  // Resolves a serialization id: the explicit provider, then the locator's; 0x80000076.
  result_t GetMetaInfo(std::uint32_t serId, const SerObjDescriptor** descriptor);
  // The first field whose effective flags have 0x40, searching the last base structure
  // recursively; null when none.
  const SerFieldDescriptor* FindFlaggedField(const SerObjDescriptor* descriptor);
  // True when descriptor is the structure serId or has it among its base structures: an
  // object named by the input may be read into a pointer only under this condition.
  bool IsSameOrDerived(const SerObjDescriptor* descriptor, std::uint32_t serId);

  // True when some descriptor source exists.
  bool HasMetaInfoSource() const noexcept { return m_explicitMetaInfo || (m_useLocatorMetaInfo && m_metaInfo); }
  IAllocator* Allocator() const noexcept { return m_allocator; }
  ITracer* Tracer() const noexcept { return m_tracer; }

  // The read results that the lenient walk skips.
  static bool IsLenient(result_t r) noexcept;

 protected:
  // Destroys and frees an object that a failed read created.
  void DisposeObject(void* object, const SerObjDescriptor* descriptor) noexcept;

  IMetaInfoProvider* m_metaInfo = nullptr;  // one reference
  IAllocator* m_allocator = nullptr;        // one reference
  ITracer* m_tracer = nullptr;              // one reference
  IMetaInfoProvider* m_explicitMetaInfo = nullptr;  // one reference
  bool m_useLocatorMetaInfo = false;
};

}  // namespace oxa::services
