// Argument type records and tables: how the elements of a remote call's argument tuple
// are described to the binary serializer, and the nameless structure descriptor that is
// built from one direction's table.
//
// A record is {type code, flags, size, vector helper}; a table is one entry {record,
// position of the element's part within the tuple} per tuple element, in element order,
// ended by an entry without a record. An element that does not travel in a table's
// direction has the placeholder record (code 37: nothing is written or read).
//
// Flags the binary serializer follows in argument records: 0x10 a pointer to a plain
// value; 0x8000 a pointer to a structured value (vector or structure holder); 0x2000 a
// vector walked through the helper; 0x4000 a fixed byte array of the record's size;
// 0x10000 structures of the code's serialization id; 0x20000 a typed pointer {address,
// serialization id}; 0x30000 a described pointer (oxa::anydescrptr_t).
#pragma once

#include <cstdint>
#include <type_traits>

#include "oxa/rtl/enum_value.h"
#include "oxa/rtl/guid.h"
#include "oxa/rtl/ser_descriptor_macros.h"
#include "oxa/rtl/ser_obj_descriptor.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/vector.h"

namespace oxa::remoting {

struct ArgumentTypeRecord {
  std::uint32_t code;
  std::uint32_t flags;
  std::uint32_t size;
  const SerVectorHelper* helper;
};

struct ArgumentTableEntry {
  const ArgumentTypeRecord* record;
  std::uint32_t offset;
};

namespace argflag {
inline constexpr std::uint32_t kPlaceholder = 0xf;
inline constexpr std::uint32_t kByReference = 0x10;
inline constexpr std::uint32_t kVector = 0x2000;
inline constexpr std::uint32_t kFixedArray = 0x4000;
inline constexpr std::uint32_t kPointer = 0x8000;
inline constexpr std::uint32_t kStructures = 0x10000;
inline constexpr std::uint32_t kTypedPointer = 0x20000;
inline constexpr std::uint32_t kDescribedPointer = 0x30000;
// Combinations in use.
inline constexpr std::uint32_t kVectorByReference = kPointer | kVector;                     // 0xa000
inline constexpr std::uint32_t kStructureVector = kStructures | kPointer | kVector;         // 0x1a000
inline constexpr std::uint32_t kGuidByReference = kFixedArray | kByReference;              // 0x4010
inline constexpr std::uint32_t kGuidVector = kPointer | kFixedArray | kVector;             // 0xe000
inline constexpr std::uint32_t kStructureHolder = kTypedPointer | kPointer;                // 0x28000
inline constexpr std::uint32_t kDescribedByReference = kDescribedPointer | kPointer;       // 0x38000
}  // namespace argflag

namespace argrecord {
inline constexpr ArgumentTypeRecord kPlaceholder = {sertype::kNone, argflag::kPlaceholder, 0, nullptr};
inline constexpr ArgumentTypeRecord kInt32ByReference = {sertype::kInt32, argflag::kByReference, 4, nullptr};
inline constexpr ArgumentTypeRecord kBoolByReference = {sertype::kBool, argflag::kByReference, 4, nullptr};
inline constexpr ArgumentTypeRecord kDateTimeByReference = {sertype::kDateTime, argflag::kByReference, 4, nullptr};
inline constexpr ArgumentTypeRecord kString16ByReference = {sertype::kString16, argflag::kByReference, 4, nullptr};
inline constexpr ArgumentTypeRecord kString8ByReference = {sertype::kString8, argflag::kByReference, 4, nullptr};
inline constexpr ArgumentTypeRecord kGuidByReference = {sertype::kByte, argflag::kGuidByReference, 16, nullptr};
// An interface pointer as the 64-bit handle of a stub.
inline constexpr ArgumentTypeRecord kHandle = {sertype::kInt64, 0, 8, nullptr};
// Whether the caller gave an optional pointer.
inline constexpr ArgumentTypeRecord kIsValid = {sertype::kBool, 0, 1, nullptr};
// The characters of a C string as a range of the caller's memory (read only).
extern const ArgumentTypeRecord kCharRange;
}  // namespace argrecord

// The record of a value passed by reference. Specialise for further types; the generic
// form covers 32-bit integers and enumerations, bool, the date-time, the framework
// strings, GUIDs and framework vectors of UTF-16 strings, of GUIDs, of described
// structures, of bytes and of chars.
template <class T, class = void>
struct argument_type_traits {
  static_assert(sizeof(T) == 0, "no argument record for this type");
};

template <class T>
struct argument_type_traits<T, std::enable_if_t<(std::is_integral_v<T> || std::is_enum_v<T>) && sizeof(T) == 4>> {
  static constexpr ArgumentTypeRecord record = argrecord::kInt32ByReference;
};
template <>
struct argument_type_traits<bool> {
  static constexpr ArgumentTypeRecord record = argrecord::kBoolByReference;
};
template <class E, class S, S D>
struct argument_type_traits<enum_value_t<E, S, D>, std::enable_if_t<sizeof(S) == 4>> {
  static constexpr ArgumentTypeRecord record = argrecord::kInt32ByReference;
};
// 64-bit values are the framework date-time (datetime_t), the only 64-bit scalar that
// interfaces pass by value.
template <>
struct argument_type_traits<std::int64_t> {
  static constexpr ArgumentTypeRecord record = argrecord::kDateTimeByReference;
};
template <>
struct argument_type_traits<string16_t> {
  static constexpr ArgumentTypeRecord record = argrecord::kString16ByReference;
};
template <>
struct argument_type_traits<string8_t> {
  static constexpr ArgumentTypeRecord record = argrecord::kString8ByReference;
};
template <>
struct argument_type_traits<guid_t> {
  static constexpr ArgumentTypeRecord record = argrecord::kGuidByReference;
};
template <class E, class A>
struct argument_type_traits<types::vector_t<E, A>> {
  using vector_type = types::vector_t<E, A>;
  static constexpr const SerVectorHelper* helper = &SerVectorHelperImpl<vector_type>::instance;
  static constexpr ArgumentTypeRecord record = [] {
    if constexpr (std::is_same_v<E, string16_t>)
      return ArgumentTypeRecord{sertype::kString16, argflag::kVectorByReference, 16, helper};
    else if constexpr (std::is_same_v<E, std::uint8_t>)
      return ArgumentTypeRecord{sertype::kByte, argflag::kVectorByReference, 16, helper};
    else if constexpr (std::is_same_v<E, guid_t>)
      return ArgumentTypeRecord{sertype::kByte, argflag::kGuidVector, 16, helper};
    else if constexpr (std::is_same_v<E, char>)
      return ArgumentTypeRecord{sertype::kSInt8, argflag::kVectorByReference, 16, helper};
    else if constexpr (ser_described<E>)
      return ArgumentTypeRecord{ser_descriptor_traits<E>::kSerId, argflag::kStructureVector, 16, helper};
    else
      static_assert(sizeof(E) == 0, "no argument record for vectors of this type");
  }();
};

// Structures: S on the proxy side is a typed pointer to the caller's value, on the stub
// side a pointer to the stub's holder of its value.
template <ser_described S>
inline constexpr ArgumentTypeRecord kProxyStructureRecord = {ser_descriptor_traits<S>::kSerId,
                                                             argflag::kTypedPointer, 12, nullptr};
template <ser_described S>
inline constexpr ArgumentTypeRecord kStubStructureRecord = {ser_descriptor_traits<S>::kSerId,
                                                            argflag::kStructureHolder, 12, nullptr};

// A described pointer to a structure of the family S (any described type for void), the
// same on both sides.
template <class S>
inline constexpr ArgumentTypeRecord kDescribedRecord = {
    [] {
      if constexpr (std::is_void_v<S>)
        return sertype::kAnyDescribed;
      else
        return ser_descriptor_traits<S>::kSerId;
    }(),
    argflag::kDescribedByReference, 12, nullptr};

// The transient descriptor of one direction of a tuple: a nameless structure (id 0, size
// 0, no helper) with one field per table entry, each with an empty name, built on the
// caller's stack; at most kMaxFields entries.
//
// After the entries comes the end mark: a field that neither writes nor reads a byte but
// sets a flag of the tuple storage when a read gets there. The binary serializer accepts a
// message that ends where a field would begin and leaves the missing fields as they were;
// a reader that finds the mark unset knows that the message ended early.
class ArgumentDescriptor {
 public:
  static constexpr std::uint32_t kMaxFields = 11;

  ArgumentDescriptor() noexcept = default;
  ArgumentDescriptor(const ArgumentDescriptor&) = delete;
  ArgumentDescriptor& operator=(const ArgumentDescriptor&) = delete;

  // Fills the fields from entries up to the entry without a record, then the end mark at
  // endMarkOffset (a bool of the storage); false (and an empty descriptor) when there are
  // more than kMaxFields.
  bool Build(const ArgumentTableEntry* entries, std::uint32_t endMarkOffset) noexcept;

  const SerObjDescriptor* get() const noexcept { return &m_descriptor; }

  // Clears the end mark of data before a read of descriptor (nothing for a descriptor
  // without one).
  static void ArmEndMark(const SerObjDescriptor* descriptor, void* data) noexcept;
  // Whether a read of descriptor into data got to the end mark (true without one).
  static bool EndMarkReached(const SerObjDescriptor* descriptor, const void* data) noexcept;

 private:
  SerFieldDescriptor m_fields[kMaxFields + 2] = {};
  SerObjDescriptor m_descriptor = {0, nullptr, 0, m_fields, nullptr};
};

}  // namespace oxa::remoting
