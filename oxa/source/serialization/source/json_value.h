// The JSON value model of the JSON storage: scalars, lists and hashes.
//
// JSON null is not an object: it is a null value pointer in a list or hash entry. Every
// value and entry lives in memory of the allocator it was made with and keeps a
// reference to that allocator. Lists and hashes keep their entries in a doubly linked
// list, so the address of an entry's value slot stays valid while the entry exists; the
// storage nodes are bound to such slots.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "oxa/iallocator.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/range.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"

namespace oxa::services {

class IJsonOutput;
class JsonScalar;
class JsonList;
class JsonHash;

using json_name_t = types::range_t<const char*>;

// How containers are laid out when written (see JsonStorageSettings).
struct JsonLayout {
  std::int32_t blockIndent = 4;
  std::int32_t itemIndent = 2;
  std::int32_t arrowSeparator = 0;
};

class IJsonValue {
 public:
  virtual ~IJsonValue() = default;

  virtual JsonScalar* AsScalar() noexcept { return nullptr; }
  virtual JsonList* AsList() noexcept { return nullptr; }
  virtual JsonHash* AsHash() noexcept { return nullptr; }
  // Appends an entry holding null and gives the address of its value slot.
  virtual result_t Add(json_name_t name, IJsonValue*** slot) = 0;
  virtual result_t Remove(json_name_t name) = 0;
  virtual result_t Find(json_name_t name, IJsonValue*** slot) = 0;
  // nodes true: entries holding a container or null; false: entries holding a scalar.
  virtual result_t Count(std::uint32_t* count, bool nodes) = 0;
  // The index-th entry of the kind asked for; its name goes to *name (for a list the
  // zero-padded decimal index, written into scratch).
  virtual result_t GetAt(std::uint32_t index, bool nodes, string8_t* scratch, json_name_t* name,
                         IJsonValue*** slot) = 0;
  virtual result_t Write(IJsonOutput* out, bool breakBefore, std::int32_t indent, const JsonLayout& layout) = 0;

  IAllocator* GetAllocator() const noexcept { return allocator_.get(); }

 protected:
  explicit IJsonValue(IAllocator* allocator) noexcept : allocator_(allocator) {}

 private:
  objptr_t<IAllocator> allocator_;
};

// Memory of values and entries: from the allocator when there is one, else the heap.
void* AllocateJsonMemory(IAllocator* allocator, std::size_t size);
void FreeJsonMemory(IAllocator* allocator, void* p) noexcept;

// Makes a T in the allocator's memory; throws std::bad_alloc.
template <class T, class... Args>
T* MakeJsonValue(IAllocator* allocator, Args&&... args) {
  void* memory = AllocateJsonMemory(allocator, sizeof(T));
  try {
    return ::new (memory) T(allocator, std::forward<Args>(args)...);
  } catch (...) {
    FreeJsonMemory(allocator, memory);
    throw;
  }
}

// Destroys a value made by MakeJsonValue (null does nothing).
void DestroyJsonValue(IJsonValue* value) noexcept;

class JsonScalar final : public IJsonValue {
 public:
  explicit JsonScalar(IAllocator* allocator) noexcept : IJsonValue(allocator), text(allocator) {}

  JsonScalar* AsScalar() noexcept override { return this; }
  result_t Add(json_name_t, IJsonValue*** slot) override;
  result_t Remove(json_name_t) override { return eNotSupported; }
  result_t Find(json_name_t, IJsonValue*** slot) override;
  result_t Count(std::uint32_t* count, bool) override;
  result_t GetAt(std::uint32_t, bool, string8_t* scratch, json_name_t* name, IJsonValue*** slot) override;
  result_t Write(IJsonOutput* out, bool breakBefore, std::int32_t indent, const JsonLayout& layout) override;

  // The characters between the quotes (unescaped) or the bare literal.
  string8_t text;
  bool isString = true;
};

// One entry of a list or hash.
struct JsonEntry {
  JsonEntry* prev = nullptr;
  JsonEntry* next = nullptr;
  string8_t key;
  IJsonValue* value = nullptr;

  explicit JsonEntry(IAllocator* allocator) noexcept : key(allocator) {}
  bool IsNode() const noexcept { return value == nullptr || value->AsScalar() == nullptr; }
};

// The entries shared by lists and hashes.
class JsonContainer : public IJsonValue {
 public:
  ~JsonContainer() override;

  result_t Count(std::uint32_t* count, bool nodes) override;
  std::uint32_t Size() const noexcept { return count_; }
  JsonEntry* First() const noexcept { return head_; }

 protected:
  explicit JsonContainer(IAllocator* allocator) noexcept : IJsonValue(allocator) {}

  JsonEntry* Append(json_name_t key);
  void Erase(JsonEntry* entry) noexcept;
  JsonEntry* At(std::uint32_t position) const noexcept;
  // The index-th entry of the kind asked for.
  JsonEntry* NthOfKind(std::uint32_t index, bool nodes) const noexcept;
  result_t WriteEntries(IJsonOutput* out, bool breakBefore, std::int32_t indent, const JsonLayout& layout,
                        bool isList);

 private:
  // Forgets the remembered positions (after a removal).
  void Invalidate() const noexcept;

  JsonEntry* head_ = nullptr;
  JsonEntry* tail_ = nullptr;
  std::uint32_t count_ = 0;

  // The last entry found by position and by rank of each kind, so that walking a
  // container in order costs one step per entry instead of a scan from the head.
  mutable JsonEntry* atEntry_ = nullptr;
  mutable std::uint32_t atPosition_ = 0;
  mutable JsonEntry* rankEntry_[2] = {nullptr, nullptr};
  mutable std::uint32_t rankIndex_[2] = {0, 0};
};

class JsonList final : public JsonContainer {
 public:
  explicit JsonList(IAllocator* allocator) noexcept : JsonContainer(allocator) {}

  JsonList* AsList() noexcept override { return this; }
  // The name must be the decimal form (leading zeros allowed) of the current count.
  result_t Add(json_name_t name, IJsonValue*** slot) override;
  // The name is a decimal position; an empty name is position 0. Past the end: 1.
  result_t Remove(json_name_t name) override;
  result_t Find(json_name_t name, IJsonValue*** slot) override;
  result_t GetAt(std::uint32_t index, bool nodes, string8_t* scratch, json_name_t* name,
                 IJsonValue*** slot) override;
  result_t Write(IJsonOutput* out, bool breakBefore, std::int32_t indent, const JsonLayout& layout) override;

  // Appends an entry without a name check (the reader's own numbering).
  IJsonValue** Append() { return &JsonContainer::Append({}) ->value; }
};

class JsonHash final : public JsonContainer {
 public:
  explicit JsonHash(IAllocator* allocator) noexcept : JsonContainer(allocator) {}

  JsonHash* AsHash() noexcept override { return this; }
  // Appends under the key even when the key is present.
  result_t Add(json_name_t name, IJsonValue*** slot) override;
  // The first entry with the key (byte for byte).
  result_t Remove(json_name_t name) override;
  result_t Find(json_name_t name, IJsonValue*** slot) override;
  result_t GetAt(std::uint32_t index, bool nodes, string8_t* scratch, json_name_t* name,
                 IJsonValue*** slot) override;
  result_t Write(IJsonOutput* out, bool breakBefore, std::int32_t indent, const JsonLayout& layout) override;

 private:
  JsonEntry* FindEntry(json_name_t name) const noexcept;
};

// Parses a decimal position: false for a non-digit; *overflow set when the value does
// not fit 32 bits (it then names no entry).
bool ParseJsonPosition(json_name_t name, std::uint32_t* position, bool* overflow) noexcept;

// Writes a key or string scalar with its escapes. Returns 0, or 0x80000041 when the
// output stopped.
result_t WriteJsonEscaped(IJsonOutput* out, const char* text, std::uint32_t length);

}  // namespace oxa::services
