// The framework's hierarchical document node: a name, an ordered list of child nodes and
// a set of named values. Implemented by the XML storage, the JSON storage and the
// values-free storage adapter; the storage serializer writes described structures into it.
//
// Rules every implementation keeps:
// - Node and value names are zero-terminated UTF-8. The empty value name addresses the
//   node's own text; the empty node name is not allowed (a failed check, 0x80000072).
// - Children keep document order; new children go last. Operations by name address the
//   first child of that name, operations by index count children from 0.
// - A value name occurs at most once; setting it again overwrites. A value of type 0
//   (empty) removes the named value.
// - A node handed out stays valid while its holder keeps it, also after the node it came
//   from was released. Two node objects on the same element see each other's changes.
// - Reading: the variant's type on entry is the kind wanted (type 0: the stored text as a
//   UTF-16 string). A reference variant (bit 0x4000) is written through and keeps its
//   type; a plain one takes the value and the kind read. Kinds 13 (object) and 17
//   (described pointer) read nothing and succeed; they cannot be stored (0x8000004b).
// - With a formatter, SetValue stores exactly the text Format gives and GetValue hands
//   the stored text to Parse and returns its result.
// - A failed operation leaves the tree as it was. Trees are not synchronised.
//
// Name buffer protocol (GetName, GetNodeName, GetValueName):
//   buffer null:              *size = length + 1, result 0;
//   *size == 0:               nothing written, result 0;
//   *size < length + 1:       nothing written, 0x80000044;
//   otherwise:                name and zero copied, *size = length, result 0.
#pragma once

#include <cstdint>

#include "oxa/istored_value_formatter.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/variant.h"

namespace oxa {

// No child node of that name or index.
inline constexpr result_t eStorageNodeNotFound = ePathNotFound;    // 0x80010103
// No value of that name or index.
inline constexpr result_t eStorageValueNotFound = eFileNotFound;   // 0x80010102
// The stored text does not convert to the kind asked for.
inline constexpr result_t eStorageInvalidValueType = eInvalidType;  // 0x8000005d

class IStorage : public IObject {
 public:
  OXA_INTERFACE_ID(0xfcbede64u);

  // Appends a new empty child named name (also when one of that name exists) and returns
  // it with one reference; marks the tree modified.
  virtual result_t CreateNode(const char* name, IStorage** node) = 0;
  // Removes the first child named name with its subtree; 0x80010103 when there is none.
  virtual result_t DeleteNode(const char* name) = 0;
  // The first child named name; 0x80010103 when there is none.
  virtual result_t OpenNode(const char* name, IStorage** node) = 0;
  // The node's own name (name buffer protocol).
  virtual result_t GetName(char* buffer, std::uint32_t* size) = 0;
  virtual result_t GetNodesCount(std::uint32_t* count) = 0;
  // The name of the child at index (name buffer protocol); 0x80010103 past the end.
  virtual result_t GetNodeName(std::uint32_t index, char* buffer, std::uint32_t* size) = 0;
  // The child at index; 0x80010103 past the end.
  virtual result_t OpenNodeByIndex(std::uint32_t index, IStorage** node) = 0;
  // The number of named values (the node's own text is not counted).
  virtual result_t GetValuesCount(std::uint32_t* count) = 0;
  // The name of the value at index (name buffer protocol); 0x80010102 past the end.
  virtual result_t GetValueName(std::uint32_t index, char* buffer, std::uint32_t* size) = 0;
  // Stores value under name ("" = the node's own text); formatter may be null.
  virtual result_t SetValue(const char* name, const types::variant_t* value, IStoredValueFormatter* formatter) = 0;
  // Reads the value under name into value, converted to the kind value has on entry;
  // 0x80010102 when there is none (value untouched), 0x8000005d when it does not convert.
  virtual result_t GetValue(const char* name, types::variant_t* value, IStoredValueFormatter* formatter) = 0;
  // As GetValue for the value at index; 0x80010102 past the end.
  virtual result_t GetValueByIndex(std::uint32_t index, types::variant_t* value,
                                   IStoredValueFormatter* formatter) = 0;
  // Writes the whole tree back to where it came from; on any node it acts on the root.
  virtual result_t Flush() = 0;

 protected:
  ~IStorage() = default;
};

}  // namespace oxa
