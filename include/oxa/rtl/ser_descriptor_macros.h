// Describing C++ structures for the serializers.
//
// In a header, at global scope, after the structure's definition:
//
//   OXA_SER_DECLARE(oxa::ThreadManagerSettings);
//
// In exactly one .cpp file of the module, at global scope:
//
//   OXA_SER_DEFINE(oxa::ThreadManagerSettings, 0xb169848c, "ThreadManagerSettings",
//                  OXA_SER_FIELD_CODE(maximumThreads, oxa::sertype::kInt32),
//                  OXA_SER_FIELD_CODE(idleTimeout, oxa::sertype::kInt32));
//
// Then oxa::GetSerDescriptor<oxa::ThreadManagerSettings>() is the descriptor; it is
// built by constant initialisation (no start-up code, valid before main).
//
// Field macros (the field name is the member's name unless an _AS form gives it):
//   OXA_SER_FIELD(member)                     type code and flags from the member's type
//   OXA_SER_FIELD_AS(member, "name")
//   OXA_SER_FIELD_CODE(member, code)          scalar with an explicit type code (for
//   OXA_SER_FIELD_CODE_AS(member, "name", code)  example 18 for a uint32, 39 for a date-time)
//   OXA_SER_BASE(Base)                        base structure, walked inline; must come first
//                                             and Base must sit at offset 0 of the structure
//   OXA_SER_DESCRIBED_PTR(member, serId)      oxa::anydescrptr_t of a polymorphic family
//                                             (serId of its base, or sertype::kAnyDescribed)
//   OXA_SER_OPTIONAL_CODE(member, code)       oxa::optional_t of a scalar with an explicit code
//   OXA_SER_CUSTOM_SELF(serializer)           the single self record of a type whose content a
//                                             static oxa::FieldSerializer2 object handles
//
// What OXA_SER_FIELD deduces from the member's type:
//   bool 38; int8 7; uint8 2; int16 17; uint16 3; int32 18; uint32 4; int64 19; uint64 5;
//   double 32; oxa::string8_t 33; oxa::string16_t 64; oxa::types::variant_t 40;
//   byte vector (vector_t<uint8_t>) 15 with flags 0x2000; uint8_t[N] 15 with 0x4000;
//   vector_t / E[N] of those scalars: the element code with 0x2000 / 0x4000;
//   a described structure: nested by value (0x20010000); vector_t of a described
//   structure 0x12000; oxa::anydescrptr_t 0x30000 (any type); vector_t of
//   anydescrptr_t 0x32000; oxa::optional_t<X>: code 37, initialized style.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "oxa/rtl/anydescrptr.h"
#include "oxa/rtl/optional.h"
#include "oxa/rtl/ser_obj_descriptor.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/variant.h"
#include "oxa/rtl/vector.h"

namespace oxa::ser {

// What a field record says about a member type. (Pointers are stored as given and never
// compared: sanitizer builds do not allow address tests in constant expressions.)
struct field_info {
  std::uint32_t type;
  std::uint32_t flags;
  std::uint32_t size;
  const SerVectorHelper* vectorHelper;
  // The record's typeInfo word.
  const void* typeInfo;
  // The nested descriptor's cell, for the extended information of optionals.
  SerObjDescriptorCell* descriptorCell;
};

constexpr field_info PlainInfo(std::uint32_t type, std::uint32_t flags, std::uint32_t size) noexcept {
  return {type, flags, size, nullptr, nullptr, nullptr};
}
constexpr field_info VectorInfo(std::uint32_t type, std::uint32_t flags, std::uint32_t size,
                                const SerVectorHelper* helper) noexcept {
  return {type, flags, size, helper, helper, nullptr};
}
constexpr field_info TypedInfo(std::uint32_t type, std::uint32_t flags, std::uint32_t size,
                               const detail::SerFieldTypeDescriptor* t, SerObjDescriptorCell* cell) noexcept {
  return {type, flags, size, nullptr, t, cell};
}

template <class T>
struct is_vector : std::false_type {};
template <class E, class A>
struct is_vector<types::vector_t<E, A>> : std::true_type {
  using element = E;
};

template <class T>
struct is_optional : std::false_type {};
template <class X>
struct is_optional<optional_t<X>> : std::true_type {
  using inner = X;
};

// The scalar type code of a member type, 0 when it has none.
template <class M>
constexpr std::uint32_t scalar_code() noexcept {
  if constexpr (std::is_same_v<M, bool>) return sertype::kBool;
  else if constexpr (std::is_same_v<M, std::int8_t> || std::is_same_v<M, char>) return sertype::kSInt8;
  else if constexpr (std::is_same_v<M, std::uint8_t>) return sertype::kUInt8;
  else if constexpr (std::is_same_v<M, std::int16_t>) return sertype::kInt16;
  else if constexpr (std::is_same_v<M, std::uint16_t>) return sertype::kUInt16;
  else if constexpr (std::is_same_v<M, std::int32_t>) return sertype::kInt32;
  else if constexpr (std::is_same_v<M, std::uint32_t>) return sertype::kUInt32;
  else if constexpr (std::is_same_v<M, std::int64_t>) return sertype::kInt64;
  else if constexpr (std::is_same_v<M, std::uint64_t>) return sertype::kUInt64;
  else if constexpr (std::is_same_v<M, double>) return sertype::kDouble;
  else if constexpr (std::is_same_v<M, string8_t>) return sertype::kString8;
  else if constexpr (std::is_same_v<M, string16_t>) return sertype::kString16;
  else if constexpr (std::is_same_v<M, types::variant_t>) return sertype::kVariant;
  else if constexpr (std::is_enum_v<M>) return scalar_code<std::underlying_type_t<M>>();
  else return 0;
}

// Extended information of a nested structure by value.
template <ser_described S>
inline constexpr detail::SerFieldTypeDescriptor nested_info = {
    2, serflag::kNestedByValue, 0, static_cast<std::uint32_t>(sizeof(S)), nullptr, &ser_descriptor_traits<S>::cell,
    nullptr};

// Extended information of a base structure.
template <ser_described S>
inline constexpr detail::SerFieldTypeDescriptor base_info = {
    2, serflag::kBase, 0, static_cast<std::uint32_t>(sizeof(S)), nullptr, &ser_descriptor_traits<S>::cell, nullptr};

template <class M>
constexpr field_info info_of() noexcept;

// Extended information of an initialized-style optional of X (X's own record with the
// presence flag behind the value).
template <class X, std::uint32_t Code>
struct optional_info_holder {
  static constexpr field_info inner = [] {
    if constexpr (Code != 0)
      return PlainInfo(Code, 0, static_cast<std::uint32_t>(sizeof(X)));
    else
      return info_of<X>();
  }();
  static constexpr detail::SerFieldTypeDescriptor value = {
      2,
      serflag::kTypeInfo | serflag::kInitializedStyle | (inner.flags & ~serflag::kTypeInfo),
      0,
      static_cast<std::uint32_t>(sizeof(X)),
      inner.vectorHelper,
      inner.descriptorCell,
      &SerObjDescriptorImpl<X>::instance};
};

template <class M>
constexpr field_info info_of() noexcept {
  constexpr std::uint32_t size = static_cast<std::uint32_t>(sizeof(M));
  if constexpr (scalar_code<M>() != 0) {
    return PlainInfo(scalar_code<M>(), 0, size);
  } else if constexpr (std::is_same_v<M, types::byte_vector_t>) {
    return VectorInfo(sertype::kByte, serflag::kVector, size, &SerVectorHelperImpl<M>::instance);
  } else if constexpr (std::is_array_v<M>) {
    using E = std::remove_extent_t<M>;
    if constexpr (std::is_same_v<E, std::uint8_t>)
      return VectorInfo(sertype::kByte, serflag::kFixedArray, size, &SerVectorHelperImpl<M>::instance);
    else if constexpr (ser_described<E>)
      return VectorInfo(ser_descriptor_traits<E>::kSerId, serflag::kNested | serflag::kFixedArray, size,
                        &SerVectorHelperImpl<M>::instance);
    else
      return VectorInfo(scalar_code<E>(), serflag::kFixedArray, size, &SerVectorHelperImpl<M>::instance);
  } else if constexpr (is_vector<M>::value) {
    using E = typename is_vector<M>::element;
    if constexpr (std::is_same_v<E, anydescrptr_holder_t>)
      return VectorInfo(sertype::kAnyDescribed, serflag::kVectorOfDescribed, size, &SerVectorHelperImpl<M>::instance);
    else if constexpr (ser_described<E>)
      return VectorInfo(ser_descriptor_traits<E>::kSerId, serflag::kVectorOfNested, size, &SerVectorHelperImpl<M>::instance);
    else
      return VectorInfo(scalar_code<E>(), serflag::kVector, size, &SerVectorHelperImpl<M>::instance);
  } else if constexpr (std::is_same_v<M, anydescrptr_holder_t>) {
    return PlainInfo(sertype::kAnyDescribed, serflag::kDescribedPointer, size);
  } else if constexpr (is_optional<M>::value) {
    using X = typename is_optional<M>::inner;
    return TypedInfo(info_of<X>().type, serflag::kOptionalCode, size, &optional_info_holder<X, 0>::value, nullptr);
  } else if constexpr (ser_described<M>) {
    return TypedInfo(ser_descriptor_traits<M>::kSerId, serflag::kNestedByValue, 0, &nested_info<M>,
                     &ser_descriptor_traits<M>::cell);
  } else {
    static_assert(sizeof(M) == 0, "member type cannot be described; use an explicit code");
    return {};
  }
}

template <class M>
constexpr SerFieldDescriptor MakeField(const char* name, std::size_t offset) noexcept {
  constexpr field_info i = info_of<M>();
  return {i.type, name, i.flags, static_cast<std::uint32_t>(offset), i.size, nullptr, nullptr, i.typeInfo, 0};
}

template <class M>
constexpr SerFieldDescriptor MakeCodeField(const char* name, std::size_t offset, std::uint32_t code) noexcept {
  return {code, name, 0, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(sizeof(M)),
          nullptr, nullptr, nullptr, 0};
}

template <class M, std::uint32_t Code>
constexpr SerFieldDescriptor MakeOptionalCodeField(const char* name, std::size_t offset) noexcept {
  using X = typename is_optional<M>::inner;
  return {Code, name, serflag::kOptionalCode, static_cast<std::uint32_t>(offset),
          static_cast<std::uint32_t>(sizeof(M)), nullptr, nullptr, &optional_info_holder<X, Code>::value, 0};
}

template <ser_described Base>
constexpr SerFieldDescriptor MakeBaseField() noexcept {
  return {ser_descriptor_traits<Base>::kSerId, nullptr, serflag::kBase, 0, 0, nullptr, nullptr, &base_info<Base>, 0};
}

constexpr SerFieldDescriptor MakeDescribedPtrField(const char* name, std::size_t offset, std::uint32_t serId) noexcept {
  return {serId, name, serflag::kDescribedPointer, static_cast<std::uint32_t>(offset),
          static_cast<std::uint32_t>(sizeof(anydescrptr_holder_t)), nullptr, nullptr, nullptr, 0};
}

// The empty cell that custom-serialized self records name.
inline constexpr const SerObjDescriptor* kNoDescriptorCell = nullptr;

// Extended information of the self record of a custom-serialized type.
template <class T>
inline constexpr detail::SerFieldTypeDescriptor custom_self_info = {
    2, serflag::kCustomSelf, 0, static_cast<std::uint32_t>(sizeof(T)), nullptr, &kNoDescriptorCell, nullptr};

template <ser_described T>
constexpr SerFieldDescriptor MakeCustomSelfField(FieldSerializer* serializer) noexcept {
  return {ser_descriptor_traits<T>::kSerId, "", serflag::kCustomSelf, 0, 0, serializer, nullptr, &custom_self_info<T>, 0};
}

}  // namespace oxa::ser

// Declares the descriptor of T (global scope, after T's definition).
#define OXA_SER_DECLARE(T, serIdValue)                           \
  template <>                                                    \
  struct oxa::ser_descriptor_traits<T> {                         \
    using self_type = T;                                         \
    static constexpr std::uint32_t kSerId = (serIdValue);        \
    static const ::oxa::SerFieldDescriptor fields[];             \
    static const ::oxa::SerObjDescriptor descriptor;             \
    static ::oxa::SerObjDescriptorCell cell;                     \
  }

// Defines the descriptor of T with its name and field records (one .cpp, global scope).
#define OXA_SER_DEFINE(T, nameText, ...)                                                          \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")        \
  constinit const ::oxa::SerObjDescriptor oxa::ser_descriptor_traits<T>::descriptor = {           \
      oxa::ser_descriptor_traits<T>::kSerId, nameText, static_cast<std::uint32_t>(sizeof(T)),     \
      oxa::ser_descriptor_traits<T>::fields, &::oxa::SerObjDescriptorImpl<T>::instance};          \
  constinit ::oxa::SerObjDescriptorCell oxa::ser_descriptor_traits<T>::cell =                     \
      &oxa::ser_descriptor_traits<T>::descriptor;                                                 \
  constinit const ::oxa::SerFieldDescriptor oxa::ser_descriptor_traits<T>::fields[] = {           \
      __VA_ARGS__ __VA_OPT__(, )::oxa::kSerFieldEnd};                                             \
  _Pragma("GCC diagnostic pop") static_assert(true)

// As OXA_SER_DEFINE with a hook object of the caller's (a SerObjDescriptorHelper with
// static storage) in place of SerObjDescriptorImpl<T>.
#define OXA_SER_DEFINE_WITH_HELPER(T, nameText, helperObject, ...)                                \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")        \
  constinit const ::oxa::SerObjDescriptor oxa::ser_descriptor_traits<T>::descriptor = {           \
      oxa::ser_descriptor_traits<T>::kSerId, nameText, static_cast<std::uint32_t>(sizeof(T)),     \
      oxa::ser_descriptor_traits<T>::fields, &(helperObject)};                                    \
  constinit ::oxa::SerObjDescriptorCell oxa::ser_descriptor_traits<T>::cell =                     \
      &oxa::ser_descriptor_traits<T>::descriptor;                                                 \
  constinit const ::oxa::SerFieldDescriptor oxa::ser_descriptor_traits<T>::fields[] = {           \
      __VA_ARGS__ __VA_OPT__(, )::oxa::kSerFieldEnd};                                             \
  _Pragma("GCC diagnostic pop") static_assert(true)

#define OXA_SER_FIELD_AS(member, nameText) \
  ::oxa::ser::MakeField<decltype(self_type::member)>(nameText, offsetof(self_type, member))
#define OXA_SER_FIELD(member) OXA_SER_FIELD_AS(member, #member)
#define OXA_SER_FIELD_CODE_AS(member, nameText, code) \
  ::oxa::ser::MakeCodeField<decltype(self_type::member)>(nameText, offsetof(self_type, member), (code))
#define OXA_SER_FIELD_CODE(member, code) OXA_SER_FIELD_CODE_AS(member, #member, code)
#define OXA_SER_OPTIONAL_CODE_AS(member, nameText, code) \
  ::oxa::ser::MakeOptionalCodeField<decltype(self_type::member), (code)>(nameText, offsetof(self_type, member))
#define OXA_SER_OPTIONAL_CODE(member, code) OXA_SER_OPTIONAL_CODE_AS(member, #member, code)
#define OXA_SER_BASE(Base) ::oxa::ser::MakeBaseField<Base>()
#define OXA_SER_DESCRIBED_PTR_AS(member, nameText, serId) \
  ::oxa::ser::MakeDescribedPtrField(nameText, offsetof(self_type, member), (serId))
#define OXA_SER_DESCRIBED_PTR(member, serId) OXA_SER_DESCRIBED_PTR_AS(member, #member, serId)
// The one record of a type whose whole content a FieldSerializer handles (a static object).
#define OXA_SER_CUSTOM_SELF(serializerObject) ::oxa::ser::MakeCustomSelfField<self_type>(&(serializerObject))
