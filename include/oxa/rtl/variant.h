// The framework's tagged value: a 32-bit type code followed by the value.
//
// Codes: 0 empty, 1 null, 2 bool, 3 to 6 signed 8/16/32/64-bit, 7 to 10 unsigned ones,
// 11 double, 12 date-time (signed 64-bit count of 100-ns units), 13 object interface (one
// reference), 14 narrow string, 15 UTF-16 string, 16 byte range (borrowed), 17 described
// object, 0x1007 byte vector. Bit 0x4000 marks a reference to a value of that code held
// elsewhere: the pointer follows the code and nothing is owned.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "oxa/rtl/anydescrptr.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/range.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/vector.h"

namespace oxa {
namespace types {

using byte_range_t = range_t<const std::uint8_t*>;
using byte_vector_t = vector_t<std::uint8_t>;

class variant_t;

// The variant code of a C++ value type (date-times are 64-bit signed and set explicitly).
template <class T>
struct variant_kind;
#define OXA_VARIANT_KIND(T, code) \
  template <>                     \
  struct variant_kind<T> {        \
    static constexpr std::uint32_t value = (code); \
  }
OXA_VARIANT_KIND(bool, 2);
OXA_VARIANT_KIND(std::int8_t, 3);
OXA_VARIANT_KIND(std::int16_t, 4);
OXA_VARIANT_KIND(std::int32_t, 5);
OXA_VARIANT_KIND(std::int64_t, 6);
OXA_VARIANT_KIND(std::uint8_t, 7);
OXA_VARIANT_KIND(std::uint16_t, 8);
OXA_VARIANT_KIND(std::uint32_t, 9);
OXA_VARIANT_KIND(std::uint64_t, 10);
OXA_VARIANT_KIND(double, 11);
OXA_VARIANT_KIND(IObject*, 13);
OXA_VARIANT_KIND(string8_t, 14);
OXA_VARIANT_KIND(string16_t, 15);
OXA_VARIANT_KIND(byte_range_t, 16);
OXA_VARIANT_KIND(anydescrptr_holder_t, 17);
OXA_VARIANT_KIND(byte_vector_t, 0x1007);
#undef OXA_VARIANT_KIND

class variant_t {
 public:
  enum : std::uint32_t {
    vtEmpty = 0,
    vtNull = 1,
    vtBool = 2,
    vtInt8 = 3,
    vtInt16 = 4,
    vtInt32 = 5,
    vtInt64 = 6,
    vtUInt8 = 7,
    vtUInt16 = 8,
    vtUInt32 = 9,
    vtUInt64 = 10,
    vtDouble = 11,
    vtDateTime = 12,
    vtObject = 13,
    vtString8 = 14,
    vtString16 = 15,
    vtByteRange = 16,
    vtAnyDescrPtr = 17,
    vtArray = 0x1000,
    vtByteVector = 0x1007,
    vtByRef = 0x4000,
  };

  variant_t() noexcept {}
  variant_t(const variant_t& other) { copy_from(other); }
  variant_t(variant_t&& other) noexcept { move_from(other); }
  template <class T, class = decltype(variant_kind<std::decay_t<T>>::value)>
  explicit variant_t(T&& value) {
    set(std::forward<T>(value));
  }
  ~variant_t() { destroy(); }

  variant_t& operator=(const variant_t& other) {
    if (this != &other) {
      variant_t copy(other);
      destroy();
      move_from(copy);
    }
    return *this;
  }
  variant_t& operator=(variant_t&& other) noexcept {
    if (this != &other) {
      destroy();
      move_from(other);
    }
    return *this;
  }

  // The type code, reference bit included.
  std::uint32_t type() const noexcept { return type_; }
  // The code without the reference bit.
  std::uint32_t base_type() const noexcept { return type_ & ~std::uint32_t(vtByRef); }
  bool is_ref() const noexcept { return (type_ & vtByRef) != 0; }
  bool empty() const noexcept { return type_ == vtEmpty; }

  // Releases what the variant holds by its code; the code becomes 0.
  void destroy() noexcept {
    const std::uint32_t t = std::exchange(type_, std::uint32_t(vtEmpty));
    switch (t) {
      case vtObject:
        if (v_.object) v_.object->Release();
        break;
      case vtString8:
        v_.s8.~string8_t();
        break;
      case vtString16:
        v_.s16.~string16_t();
        break;
      case vtAnyDescrPtr:
        v_.any.~anydescrptr_holder_t();
        break;
      case vtByteVector:
        v_.bytes.~byte_vector_t();
        break;
      default:
        break;
    }
  }
  void clear() noexcept { destroy(); }

  void set_null() noexcept {
    destroy();
    type_ = vtNull;
  }
  void set_datetime(std::int64_t value) noexcept {
    destroy();
    v_.i64 = value;
    type_ = vtDateTime;
  }

  // Stores a value of a kind listed in variant_kind. Setting a string or a byte vector
  // while the variant holds one of the same kind reuses it. An assignment that throws
  // leaves the variant empty.
  template <class T, class = decltype(variant_kind<std::decay_t<T>>::value)>
  void set(T&& value) {
    using V = std::decay_t<T>;
    constexpr std::uint32_t kind = variant_kind<V>::value;
    if constexpr (std::is_same_v<V, string8_t> || std::is_same_v<V, string16_t> ||
                  std::is_same_v<V, byte_vector_t>) {
      if (type_ == kind) {
        try {
          // Copy-assign so that the held string or vector keeps its storage when it
          // has the same allocator.
          *slot<V>() = static_cast<const V&>(value);
        } catch (...) {
          // The held value is still whole: release it and leave the variant empty.
          destroy();
          throw;
        }
        return;
      }
    }
    destroy();
    ::new (static_cast<void*>(slot<V>())) V(std::forward<T>(value));
    if constexpr (std::is_same_v<V, IObject*>) {
      if (v_.object) v_.object->AddRef();
    }
    type_ = kind;
  }
  // Narrow and UTF-16 text from zero-terminated characters.
  void set(const char* text) { set(string8_t(text)); }
  void set(const char16_t* text) { set(string16_t(text)); }
  void set_string8(const char* p, std::uint32_t n, IAllocator* allocator = nullptr) {
    set(string8_t(p, n, allocator));
  }
  void set_string16(const char16_t* p, std::uint32_t n, IAllocator* allocator = nullptr) {
    set(string16_t(p, n, allocator));
  }

  // Refers to a value of the given code held elsewhere; nothing is owned.
  void set_ref(std::uint32_t code, void* value) noexcept {
    destroy();
    v_.ref = value;
    type_ = (code & ~std::uint32_t(vtByRef)) | vtByRef;
  }
  template <class T>
  void set_ref(T* value) noexcept {
    set_ref(variant_kind<T>::value, static_cast<void*>(value));
  }

  // The address of the value, following a reference; null when empty or null-kind.
  void* value_ptr() noexcept {
    if (is_ref()) return v_.ref;
    if (type_ == vtEmpty || type_ == vtNull) return nullptr;
    return &v_;
  }
  const void* value_ptr() const noexcept { return const_cast<variant_t*>(this)->value_ptr(); }

  // The value when the variant holds (or refers to) the kind of T; otherwise null.
  template <class T>
  T* get_if() noexcept {
    if (base_type() != variant_kind<T>::value) return nullptr;
    return static_cast<T*>(value_ptr());
  }
  template <class T>
  const T* get_if() const noexcept {
    return const_cast<variant_t*>(this)->get_if<T>();
  }
  // As get_if, throwing std::bad_cast for another kind.
  template <class T>
  T& get() {
    T* p = get_if<T>();
    if (!p) throw std::bad_cast();
    return *p;
  }
  template <class T>
  const T& get() const {
    const T* p = get_if<T>();
    if (!p) throw std::bad_cast();
    return *p;
  }
  // The date-time of a code-12 variant (or a reference to one).
  const std::int64_t* get_datetime_if() const noexcept {
    return base_type() == vtDateTime ? static_cast<const std::int64_t*>(value_ptr()) : nullptr;
  }

 private:
  template <class V>
  V* slot() noexcept {
    return reinterpret_cast<V*>(&v_);
  }

  void copy_from(const variant_t& other) {
    switch (other.type_) {
      case vtObject:
        v_.object = other.v_.object;
        if (v_.object) v_.object->AddRef();
        break;
      case vtString8:
        ::new (static_cast<void*>(&v_.s8)) string8_t(other.v_.s8);
        break;
      case vtString16:
        ::new (static_cast<void*>(&v_.s16)) string16_t(other.v_.s16);
        break;
      case vtAnyDescrPtr:
        ::new (static_cast<void*>(&v_.any)) anydescrptr_holder_t(other.v_.any);
        break;
      case vtByteVector:
        ::new (static_cast<void*>(&v_.bytes)) byte_vector_t(other.v_.bytes);
        break;
      default:
        std::memcpy(static_cast<void*>(&v_), &other.v_, sizeof(v_));
        break;
    }
    type_ = other.type_;
  }

  void move_from(variant_t& other) noexcept {
    switch (other.type_) {
      case vtString8:
        ::new (static_cast<void*>(&v_.s8)) string8_t(std::move(other.v_.s8));
        break;
      case vtString16:
        ::new (static_cast<void*>(&v_.s16)) string16_t(std::move(other.v_.s16));
        break;
      case vtAnyDescrPtr:
        ::new (static_cast<void*>(&v_.any)) anydescrptr_holder_t(std::move(other.v_.any));
        break;
      case vtByteVector:
        ::new (static_cast<void*>(&v_.bytes)) byte_vector_t(std::move(other.v_.bytes));
        break;
      default:
        // Scalars, borrowed ranges, references and the object pointer (its reference
        // moves with it).
        std::memcpy(static_cast<void*>(&v_), &other.v_, sizeof(v_));
        if (other.type_ == vtObject) other.v_.object = nullptr;
        break;
    }
    type_ = other.type_;
    other.destroy();
  }

  union value_t {
    value_t() noexcept : u64(0) {}
    ~value_t() {}
    bool b;
    std::int8_t i8;
    std::int16_t i16;
    std::int32_t i32;
    std::int64_t i64;
    std::uint8_t u8;
    std::uint16_t u16;
    std::uint32_t u32;
    std::uint64_t u64;
    double d;
    IObject* object;
    string8_t s8;
    string16_t s16;
    byte_range_t range;
    anydescrptr_holder_t any;
    byte_vector_t bytes;
    void* ref;
  };

  std::uint32_t type_ = vtEmpty;
  value_t v_;
};

}  // namespace types
}  // namespace oxa
