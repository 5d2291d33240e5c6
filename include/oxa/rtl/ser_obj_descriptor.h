// The descriptor of a serializable structure: its serialization id, name, size, hook
// object and the ordered list of field records that the serializers walk.
//
// Descriptors, their field arrays, hook objects, vector helpers and extended field
// records are static, read-only data built by constant initialisation; nothing is
// allocated or registered per lookup. Other descriptors are reached through a descriptor
// cell (a pointer variable holding the descriptor's address), never through a copy.
//
// How a structure is described: see oxa/rtl/ser_descriptor_macros.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "oxa/iallocator.h"
#include "oxa/rtl/result_codes.h"

namespace oxa {

struct SerFieldDescriptor;
class FieldSerializer;
class IStoredValueFormatter;

// Abstract hook object of one described type; slots in declaration order.
class SerObjDescriptorHelper {
 public:
  // place null: nothing. source non-null: copy-constructs from source into place; source
  // null: default-constructs in place.
  virtual void Construct(void* place, const void* source) const = 0;
  // Allocates through the allocator and constructs as Construct; null stays null.
  virtual void* Create(const void* source, IAllocator* allocator) const = 0;
  // Runs the destructor in place; does not free.
  virtual void Destroy(void* object) const = 0;
  virtual void Assign(const void* source, void* target) const = 0;
  // Moves source into target and returns 1, or returns 0 when the type cannot move.
  virtual int Move(void* source, void* target) const = 0;

 protected:
  constexpr SerObjDescriptorHelper() noexcept = default;
  ~SerObjDescriptorHelper() = default;
};

struct SerObjDescriptor {
  std::uint32_t serId;
  const char* name;
  std::uint32_t size;
  const SerFieldDescriptor* fields;
  const SerObjDescriptorHelper* helper;
};

// The cell of a descriptor: field records and helpers reach other descriptors through it.
using SerObjDescriptorCell = const SerObjDescriptor* const;

// Field type codes (member `type` of a scalar record). Each maps to a variant kind.
namespace sertype {
constexpr std::uint32_t kUInt8 = 2;
constexpr std::uint32_t kUInt16 = 3;
constexpr std::uint32_t kUInt32 = 4;
constexpr std::uint32_t kUInt64 = 5;
constexpr std::uint32_t kBoolean = 6;
constexpr std::uint32_t kSInt8 = 7;
// A 16-bit value held in a 32-bit slot.
constexpr std::uint32_t kUInt16In32 = 8;
constexpr std::uint32_t kDWord = 11;
constexpr std::uint32_t kInt = 13;
constexpr std::uint32_t kULong = 14;
// One byte; with flags 0x2000 a byte vector, with 0x4000 a fixed byte array.
constexpr std::uint32_t kByte = 15;
constexpr std::uint32_t kInt16 = 17;
constexpr std::uint32_t kInt32 = 18;
constexpr std::uint32_t kInt64 = 19;
constexpr std::uint32_t kUInt64Alt = 30;
constexpr std::uint32_t kDouble = 32;
constexpr std::uint32_t kString8 = 33;
// Nothing is written or read.
constexpr std::uint32_t kNone = 37;
constexpr std::uint32_t kBool = 38;
constexpr std::uint32_t kDateTime = 39;
constexpr std::uint32_t kVariant = 40;
constexpr std::uint32_t kByteRange = 41;
constexpr std::uint32_t kString16 = 64;
constexpr std::uint32_t kUtf8String = 65;
// The highest code with a meaning; higher codes are skipped by the field walk.
constexpr std::uint32_t kLastCode = 65;
// In `type` of a described pointer: any described type.
constexpr std::uint32_t kAnyDescribed = 1;

// The variant kind of a code (0: none, 0xffffffff for code 40, the variant field).
constexpr std::uint32_t VariantKindOf(std::uint32_t code) noexcept {
  switch (code) {
    case 2: return 7;
    case 3: return 8;
    case 4: return 9;
    case 5: return 10;
    case 6: return 2;
    case 7: return 3;
    case 8: return 8;
    case 11: return 9;
    case 13: return 5;
    case 14: return 9;
    case 15: return 3;
    case 17: return 4;
    case 18: return 5;
    case 19: return 6;
    case 30: return 10;
    case 32: return 11;
    case 33: return 14;
    case 38: return 2;
    case 39: return 12;
    case 41: return 16;
    case 53: case 54: return 5;
    case 64: return 15;
    case 65: return 14;
    default:
      if (code >= 20 && code <= 29) return 9;
      if (code >= 60 && code <= 63) return 9;
      return 0;
  }
}
}  // namespace sertype

// Flag word of a field record.
namespace serflag {
// Low 12 bits equal to this: optional value, the extended information's flags apply.
constexpr std::uint32_t kOptionalCode = 37;
constexpr std::uint32_t kLow12Mask = 0xfff;
constexpr std::uint32_t kPointerElement = 0x10;
constexpr std::uint32_t kKeyField = 0x40;
constexpr std::uint32_t kBaseMarker = 0x80;
constexpr std::uint32_t kVector = 0x2000;
constexpr std::uint32_t kFixedArray = 0x4000;
constexpr std::uint32_t kPointer = 0x8000;
constexpr std::uint32_t kStructMask = 0x0fff0000;
constexpr std::uint32_t kScalar = 0;
constexpr std::uint32_t kNested = 0x00010000;
constexpr std::uint32_t kObjectPointer = 0x00020000;
constexpr std::uint32_t kDescribedPointer = 0x00030000;
constexpr std::uint32_t kBaseStruct = 0x00040000;
constexpr std::uint32_t kEnabledStyle = 0x01000000;
constexpr std::uint32_t kInitializedStyle = 0x02000000;
constexpr std::uint32_t kTypeInfo = 0x20000000;
constexpr std::uint32_t kCustom = 0x40000000;
constexpr std::uint32_t kEnd = 0xffffffff;

// Combinations in use.
constexpr std::uint32_t kNestedByValue = kTypeInfo | kNested;                // 0x20010000
constexpr std::uint32_t kBase = kTypeInfo | kBaseStruct | kBaseMarker;      // 0x20040080
constexpr std::uint32_t kCustomSelf = kCustom | kTypeInfo | kNested;         // 0x60010000
constexpr std::uint32_t kVectorOfNested = kNested | kVector;                 // 0x12000
constexpr std::uint32_t kVectorOfDescribed = kDescribedPointer | kVector;    // 0x32000
}  // namespace serflag

// Element access of a vector or fixed-array field; every operation returns a result code.
class SerVectorHelper {
 public:
  virtual result_t Resize(void* vector, std::uint32_t count) const = 0;
  virtual result_t GetSize(const void* vector, std::uint32_t* count) const = 0;
  virtual result_t GetElement(void* vector, std::uint32_t index, void** element) const = 0;
  virtual result_t GetElementDescriptor(const SerObjDescriptor** descriptor) const = 0;
  virtual result_t GetElementSize(std::uint32_t* size) const = 0;

 protected:
  constexpr SerVectorHelper() noexcept = default;
  ~SerVectorHelper() = default;
};

namespace detail {

// Extended information of a field record (flags 0x20000000 or low 12 bits 37).
struct SerFieldTypeDescriptor {
  std::uint8_t kind;  // always 2
  std::uint32_t flags;
  std::uint32_t reserved;
  // Size of the nested structure or the inner value; for optionals also the offset of
  // the presence byte that follows the value.
  std::uint32_t valueSize;
  const SerVectorHelper* vectorHelper;
  SerObjDescriptorCell* descriptorCell;
  // Hook object of the inner value of initialized-style optionals.
  const SerObjDescriptorHelper* valueHelper;
};

}  // namespace detail

// One field record: nine words in this order. The end record has flags 0xffffffff and
// every other member 0.
struct SerFieldDescriptor {
  std::uint32_t type;
  const char* name;
  std::uint32_t flags;
  std::uint32_t offset;
  std::uint32_t size;
  FieldSerializer* serializer;
  IStoredValueFormatter* formatter;
  // SerFieldTypeDescriptor* (flags 0x20000000 or low 12 bits 37), else the
  // SerVectorHelper* of vector and fixed-array fields, else null.
  const void* typeInfo;
  std::uint32_t reserved;

  bool IsEnd() const noexcept { return flags == serflag::kEnd; }
  // True when the extended information replaces the record's flags.
  bool HasTypeDescriptor() const noexcept {
    return (flags & serflag::kLow12Mask) == serflag::kOptionalCode || (flags & serflag::kTypeInfo) != 0;
  }
  const detail::SerFieldTypeDescriptor* TypeDescriptor() const noexcept {
    return HasTypeDescriptor() ? static_cast<const detail::SerFieldTypeDescriptor*>(typeInfo) : nullptr;
  }
  std::uint32_t EffectiveFlags() const noexcept {
    const detail::SerFieldTypeDescriptor* t = TypeDescriptor();
    return t ? t->flags : flags;
  }
  std::uint32_t StructKind() const noexcept { return EffectiveFlags() & serflag::kStructMask; }
  // The vector helper: from the extended information when present, else typeInfo.
  const SerVectorHelper* VectorHelper() const noexcept {
    if (HasTypeDescriptor()) {
      const detail::SerFieldTypeDescriptor* t = TypeDescriptor();
      return t ? t->vectorHelper : nullptr;
    }
    return static_cast<const SerVectorHelper*>(typeInfo);
  }
  // The nested descriptor from the extended information's cell, or null.
  const SerObjDescriptor* CachedDescriptor() const noexcept {
    const detail::SerFieldTypeDescriptor* t = TypeDescriptor();
    return t && t->descriptorCell ? *t->descriptorCell : nullptr;
  }
};

// The end of a field array.
inline constexpr SerFieldDescriptor kSerFieldEnd = {0, nullptr, serflag::kEnd, 0, 0, nullptr, nullptr, nullptr, 0};

// ---------------------------------------------------------------------------------------
// Hook objects.

// The static hook object of T: copy and default construction, destruction, assignment.
// Move is not offered (returns 0).
template <class T>
class SerObjDescriptorImpl final : public SerObjDescriptorHelper {
 public:
  constexpr SerObjDescriptorImpl() noexcept = default;

  void Construct(void* place, const void* source) const override {
    if (!place) return;
    if (source)
      ::new (place) T(*static_cast<const T*>(source));
    else
      ::new (place) T();
  }
  void* Create(const void* source, IAllocator* allocator) const override {
    if (!allocator) return nullptr;
    void* p = allocator->Allocate(static_cast<std::uint32_t>(sizeof(T)));
    if (!p) return nullptr;
    try {
      Construct(p, source);
    } catch (...) {
      allocator->Free(p);
      throw;
    }
    return p;
  }
  void Destroy(void* object) const override {
    if constexpr (!std::is_trivially_destructible_v<T>) static_cast<T*>(object)->~T();
  }
  void Assign(const void* source, void* target) const override {
    *static_cast<T*>(target) = *static_cast<const T*>(source);
  }
  int Move(void*, void*) const override { return 0; }

  static const SerObjDescriptorImpl instance;
};

template <class T>
inline constexpr SerObjDescriptorImpl<T> SerObjDescriptorImpl<T>::instance{};

// ---------------------------------------------------------------------------------------
// Described types.

// Specialised for every described type by OXA_SER_DECLARE (ser_descriptor_macros.h):
// `descriptor`, its `cell` and its `fields`.
template <class T>
struct ser_descriptor_traits;

template <class T>
concept ser_described = requires { ser_descriptor_traits<T>::cell; };

// The descriptor of a described type.
template <ser_described T>
const SerObjDescriptor* GetSerDescriptor() noexcept {
  return ser_descriptor_traits<T>::cell;
}

// ---------------------------------------------------------------------------------------
// Vector helpers.

// The cell of the element descriptor of vector elements (null cell: none).
template <class E>
struct ser_element_cell {
  static constexpr SerObjDescriptorCell* value = nullptr;
};
template <ser_described E>
struct ser_element_cell<E> {
  static constexpr SerObjDescriptorCell* value = &ser_descriptor_traits<E>::cell;
};

// Helper of a framework vector V (oxa::types::vector_t) or of a fixed array E[N].
template <class V>
class SerVectorHelperImpl final : public SerVectorHelper {
 public:
  using element_type = std::remove_reference_t<decltype(*std::declval<V&>().data())>;

  constexpr SerVectorHelperImpl() noexcept = default;

  result_t Resize(void* vector, std::uint32_t count) const override {
    if (!vector) return eInvalidArgument;
    try {
      static_cast<V*>(vector)->resize(count);
      return sOk;
    } catch (const std::bad_alloc&) {
      return eOutOfMemory;
    } catch (const std::length_error&) {
      return eOutOfMemory;
    } catch (...) {
      return eUnknownException;
    }
  }
  result_t GetSize(const void* vector, std::uint32_t* count) const override {
    if (!vector || !count) return eInvalidArgument;
    *count = static_cast<std::uint32_t>(static_cast<const V*>(vector)->size());
    return sOk;
  }
  result_t GetElement(void* vector, std::uint32_t index, void** element) const override {
    if (!vector || !element) return eInvalidArgument;
    V* v = static_cast<V*>(vector);
    if (index >= v->size()) return eInvalidArgument;
    *element = v->data() + index;
    return sOk;
  }
  result_t GetElementDescriptor(const SerObjDescriptor** descriptor) const override {
    if (!descriptor) return eInvalidArgument;
    SerObjDescriptorCell* cell = ser_element_cell<element_type>::value;
    if (!cell || !*cell) return eNotFound;
    *descriptor = *cell;
    return sOk;
  }
  result_t GetElementSize(std::uint32_t* size) const override {
    if (!size) return eInvalidArgument;
    *size = static_cast<std::uint32_t>(sizeof(element_type));
    return sOk;
  }

  static const SerVectorHelperImpl instance;
};

template <class V>
inline constexpr SerVectorHelperImpl<V> SerVectorHelperImpl<V>::instance{};

// Fixed arrays: the size never changes; a count above it is refused.
template <class E, std::size_t N>
class SerVectorHelperImpl<E[N]> final : public SerVectorHelper {
 public:
  constexpr SerVectorHelperImpl() noexcept = default;

  result_t Resize(void* vector, std::uint32_t count) const override {
    if (!vector) return eInvalidArgument;
    return count <= N ? sOk : eInvalidArgument;
  }
  result_t GetSize(const void* vector, std::uint32_t* count) const override {
    if (!vector || !count) return eInvalidArgument;
    *count = static_cast<std::uint32_t>(N);
    return sOk;
  }
  result_t GetElement(void* vector, std::uint32_t index, void** element) const override {
    if (!vector || !element || index >= N) return eInvalidArgument;
    *element = static_cast<E*>(vector) + index;
    return sOk;
  }
  result_t GetElementDescriptor(const SerObjDescriptor** descriptor) const override {
    if (!descriptor) return eInvalidArgument;
    SerObjDescriptorCell* cell = ser_element_cell<E>::value;
    if (!cell || !*cell) return eNotFound;
    *descriptor = *cell;
    return sOk;
  }
  result_t GetElementSize(std::uint32_t* size) const override {
    if (!size) return eInvalidArgument;
    *size = static_cast<std::uint32_t>(sizeof(E));
    return sOk;
  }

  static const SerVectorHelperImpl instance;
};

template <class E, std::size_t N>
inline constexpr SerVectorHelperImpl<E[N]> SerVectorHelperImpl<E[N]>::instance{};

// The helper of fields that are not vectors: every operation is refused.
template <class Dummy>
class NoSerVectorHelperImpl;

template <>
class NoSerVectorHelperImpl<void> final : public SerVectorHelper {
 public:
  constexpr NoSerVectorHelperImpl() noexcept = default;
  result_t Resize(void*, std::uint32_t) const override { return eNotSupported; }
  result_t GetSize(const void*, std::uint32_t*) const override { return eNotSupported; }
  result_t GetElement(void*, std::uint32_t, void**) const override { return eNotSupported; }
  result_t GetElementDescriptor(const SerObjDescriptor**) const override { return eNotSupported; }
  result_t GetElementSize(std::uint32_t*) const override { return eNotSupported; }

  static const NoSerVectorHelperImpl instance;
};

inline constexpr NoSerVectorHelperImpl<void> NoSerVectorHelperImpl<void>::instance{};

}  // namespace oxa
