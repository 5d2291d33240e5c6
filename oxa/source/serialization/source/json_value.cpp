#include "json_value.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "json_output.h"

namespace oxa::services {

void* AllocateJsonMemory(IAllocator* allocator, std::size_t size) {
  void* p = allocator ? allocator->Allocate(static_cast<std::uint32_t>(size)) : std::malloc(size);
  if (!p) throw std::bad_alloc();
  return p;
}

void FreeJsonMemory(IAllocator* allocator, void* p) noexcept {
  if (!p) return;
  if (allocator)
    allocator->Free(p);
  else
    std::free(p);
}

void DestroyJsonValue(IJsonValue* value) noexcept {
  if (!value) return;
  // The value's own reference keeps the allocator alive until its memory is freed.
  objptr_t<IAllocator> allocator(value->GetAllocator());
  value->~IJsonValue();
  FreeJsonMemory(allocator.get(), value);
}

namespace {

void DestroyEntry(IAllocator* allocator, JsonEntry* entry) noexcept {
  DestroyJsonValue(entry->value);
  entry->~JsonEntry();
  FreeJsonMemory(allocator, entry);
}

bool Put(IJsonOutput* out, char c) {
  if (out->PutChar(c) != 1) out->ok = false;
  return out->ok;
}

bool PutRun(IJsonOutput* out, std::uint32_t count, char c) {
  if (count == 0) return out->ok;
  if (out->PutChars(count, c) != count) out->ok = false;
  return out->ok;
}

bool PutText(IJsonOutput* out, const char* text, std::uint32_t length) {
  if (length == 0) return out->ok;
  if (out->Write(text, length) != length) out->ok = false;
  return out->ok;
}

bool PutText(IJsonOutput* out, const char* text) {
  return PutText(out, text, static_cast<std::uint32_t>(std::strlen(text)));
}

// A line feed and count spaces.
bool PutBreak(IJsonOutput* out, std::int32_t count) {
  return Put(out, '\n') && PutRun(out, static_cast<std::uint32_t>(std::max(count, 0)), ' ');
}

}  // namespace

bool ParseJsonPosition(json_name_t name, std::uint32_t* position, bool* overflow) noexcept {
  std::uint64_t value = 0;
  *overflow = false;
  for (const char c : name) {
    if (c < '0' || c > '9') return false;
    if (!*overflow) {
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
      if (value > 0xFFFFFFFFu) *overflow = true;
    }
  }
  *position = *overflow ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
  return true;
}

result_t WriteJsonEscaped(IJsonOutput* out, const char* text, std::uint32_t length) {
  std::uint32_t runStart = 0;
  for (std::uint32_t i = 0; i < length && out->ok; ++i) {
    const char c = text[i];
    char escape = 0;
    switch (c) {
      case '"': escape = '"'; break;
      case '\\': escape = '\\'; break;
      case '/': escape = '/'; break;
      case '\b': escape = 'b'; break;
      case '\t': escape = 't'; break;
      case '\n': escape = 'n'; break;
      case '\f': escape = 'f'; break;
      case '\r': escape = 'r'; break;
      default: break;
    }
    if (!escape) continue;
    PutText(out, text + runStart, i - runStart);
    Put(out, '\\');
    Put(out, escape);
    runStart = i + 1;
  }
  if (out->ok) PutText(out, text + runStart, length - runStart);
  return out->ok ? sOk : eOutOfMemory;
}

// --- scalar ----------------------------------------------------------------------------

result_t JsonScalar::Add(json_name_t, IJsonValue*** slot) {
  if (slot) *slot = nullptr;
  return eNotSupported;
}

result_t JsonScalar::Find(json_name_t, IJsonValue*** slot) {
  if (slot) *slot = nullptr;
  return eNotSupported;
}

result_t JsonScalar::Count(std::uint32_t* count, bool) {
  if (count) *count = 0;
  return eNotSupported;
}

result_t JsonScalar::GetAt(std::uint32_t, bool, string8_t* scratch, json_name_t* name, IJsonValue*** slot) {
  if (!scratch || !name || !slot) return eInvalidArgument;
  *name = {};
  *slot = nullptr;
  return eNotSupported;
}

result_t JsonScalar::Write(IJsonOutput* out, bool, std::int32_t, const JsonLayout&) {
  if (isString) {
    if (!Put(out, '"')) return eOutOfMemory;
    const result_t r = WriteJsonEscaped(out, text.data(), text.size());
    if (r < 0) return r;
    return Put(out, '"') ? sOk : eOutOfMemory;
  }
  if (text.empty()) return eInvalidState;
  return PutText(out, text.data(), text.size()) ? sOk : eOutOfMemory;
}

// --- entries ---------------------------------------------------------------------------

JsonContainer::~JsonContainer() {
  JsonEntry* entry = head_;
  while (entry) {
    JsonEntry* next = entry->next;
    DestroyEntry(GetAllocator(), entry);
    entry = next;
  }
}

JsonEntry* JsonContainer::Append(json_name_t key) {
  void* memory = AllocateJsonMemory(GetAllocator(), sizeof(JsonEntry));
  auto* entry = ::new (memory) JsonEntry(GetAllocator());
  try {
    if (!key.empty()) entry->key.assign(key.begin(), static_cast<std::uint32_t>(key.size()));
  } catch (...) {
    DestroyEntry(GetAllocator(), entry);
    throw;
  }
  entry->prev = tail_;
  if (tail_)
    tail_->next = entry;
  else
    head_ = entry;
  tail_ = entry;
  ++count_;
  return entry;
}

void JsonContainer::Invalidate() const noexcept {
  atEntry_ = nullptr;
  rankEntry_[0] = rankEntry_[1] = nullptr;
}

void JsonContainer::Erase(JsonEntry* entry) noexcept {
  Invalidate();
  (entry->prev ? entry->prev->next : head_) = entry->next;
  (entry->next ? entry->next->prev : tail_) = entry->prev;
  --count_;
  DestroyEntry(GetAllocator(), entry);
}

JsonEntry* JsonContainer::At(std::uint32_t position) const noexcept {
  if (position >= count_) return nullptr;
  JsonEntry* entry = head_;
  std::uint32_t at = 0;
  if (atEntry_ && atPosition_ <= position) {
    entry = atEntry_;
    at = atPosition_;
  }
  for (; at < position; ++at) entry = entry->next;
  atEntry_ = entry;
  atPosition_ = position;
  return entry;
}

JsonEntry* JsonContainer::NthOfKind(std::uint32_t index, bool nodes) const noexcept {
  const int kind = nodes ? 1 : 0;
  JsonEntry* entry = head_;
  std::uint32_t rank = 0;
  // An entry's kind can change after it was remembered (a null entry that receives a
  // scalar), so the remembered one is used only while it still has the kind.
  JsonEntry* remembered = rankEntry_[kind];
  if (remembered && rankIndex_[kind] <= index && remembered->IsNode() == nodes) {
    entry = remembered;
    rank = rankIndex_[kind];
  }
  for (; entry; entry = entry->next) {
    if (entry->IsNode() != nodes) continue;
    if (rank == index) {
      rankEntry_[kind] = entry;
      rankIndex_[kind] = index;
      return entry;
    }
    ++rank;
  }
  return nullptr;
}

result_t JsonContainer::Count(std::uint32_t* count, bool nodes) {
  if (!count) return eInvalidArgument;
  std::uint32_t n = 0;
  for (JsonEntry* entry = head_; entry; entry = entry->next)
    if (entry->IsNode() == nodes) ++n;
  *count = n;
  return sOk;
}

result_t JsonContainer::WriteEntries(IJsonOutput* out, bool breakBefore, std::int32_t indent,
                                     const JsonLayout& layout, bool isList) {
  const std::int32_t block = layout.blockIndent;
  const std::int32_t item = layout.itemIndent;
  const char open = isList ? '[' : '{';
  const char close = isList ? ']' : '}';

  if (block >= 0) {
    if (breakBefore) PutBreak(out, indent);
    Put(out, open);
    Put(out, '\n');
  } else {
    Put(out, open);
    if (item >= 0) Put(out, ' ');
  }

  const std::int32_t entryIndent = indent + std::max(item, 0);
  const std::int32_t childIndent = isList ? entryIndent : entryIndent + std::max(block, 0);
  result_t result = sOk;
  bool first = true;
  for (JsonEntry* entry = head_; entry && out->ok; entry = entry->next) {
    if (!first) {
      Put(out, ',');
      if (entryIndent > 0)
        PutBreak(out, entryIndent);
      else if (item >= 0)
        Put(out, ' ');
    } else if (entryIndent > 0) {
      PutRun(out, static_cast<std::uint32_t>(entryIndent), ' ');
    }
    if (!isList) {
      Put(out, '"');
      const result_t k = WriteJsonEscaped(out, entry->key.data(), entry->key.size());
      if (k < 0) {
        result = k;
        break;
      }
      Put(out, '"');
      if (layout.arrowSeparator != 0)
        PutText(out, item >= 0 ? " => " : "=>");
      else
        PutText(out, item >= 0 ? ": " : ":");
    }
    if (!entry->value) {
      PutText(out, "null");
    } else {
      const result_t r = entry->value->Write(out, isList ? false : !first, childIndent, layout);
      if (r < 0) {
        result = r;
        break;
      }
    }
    first = false;
  }

  if (block >= 0) {
    PutBreak(out, indent);
    Put(out, close);
  } else {
    if (item >= 0) Put(out, ' ');
    Put(out, close);
  }
  if (result < 0) return result;
  return out->ok ? sOk : eOutOfMemory;
}

// --- list ------------------------------------------------------------------------------

result_t JsonList::Add(json_name_t name, IJsonValue*** slot) {
  if (!slot || name.empty()) return eInvalidArgument;
  std::uint32_t position = 0;
  bool overflow = false;
  if (!ParseJsonPosition(name, &position, &overflow) || overflow || position != Size()) return eInvalidArgument;
  *slot = &JsonContainer::Append({})->value;
  return sOk;
}

result_t JsonList::Remove(json_name_t name) {
  std::uint32_t position = 0;
  bool overflow = false;
  if (!ParseJsonPosition(name, &position, &overflow)) return eInvalidArgument;
  JsonEntry* entry = overflow ? nullptr : At(position);
  if (!entry) return sFalse;
  Erase(entry);
  return sOk;
}

result_t JsonList::Find(json_name_t name, IJsonValue*** slot) {
  if (slot) *slot = nullptr;
  if (!slot) return eInvalidArgument;
  std::uint32_t position = 0;
  bool overflow = false;
  if (!ParseJsonPosition(name, &position, &overflow)) return eInvalidArgument;
  JsonEntry* entry = overflow ? nullptr : At(position);
  if (!entry) return sFalse;
  *slot = &entry->value;
  return sOk;
}

result_t JsonList::GetAt(std::uint32_t index, bool nodes, string8_t* scratch, json_name_t* name,
                         IJsonValue*** slot) {
  if (!scratch || !name || !slot) return eInvalidArgument;
  *name = {};
  *slot = nullptr;
  JsonEntry* entry = NthOfKind(index, nodes);
  if (!entry) return eNotFound;
  char digits[16];
  const int n = std::snprintf(digits, sizeof digits, "%04u", index);
  scratch->assign(digits, static_cast<std::uint32_t>(n));
  *name = {scratch->data(), scratch->data() + scratch->size()};
  *slot = &entry->value;
  return sOk;
}

result_t JsonList::Write(IJsonOutput* out, bool breakBefore, std::int32_t indent, const JsonLayout& layout) {
  return WriteEntries(out, breakBefore, indent, layout, true);
}

// --- hash ------------------------------------------------------------------------------

JsonEntry* JsonHash::FindEntry(json_name_t name) const noexcept {
  const std::size_t length = name.size();
  for (JsonEntry* entry = First(); entry; entry = entry->next)
    if (entry->key.size() == length && (length == 0 || std::memcmp(entry->key.data(), name.begin(), length) == 0))
      return entry;
  return nullptr;
}

result_t JsonHash::Add(json_name_t name, IJsonValue*** slot) {
  if (!slot) return eInvalidArgument;
  *slot = &JsonContainer::Append(name)->value;
  return sOk;
}

result_t JsonHash::Remove(json_name_t name) {
  JsonEntry* entry = FindEntry(name);
  if (!entry) return eNotFound;
  Erase(entry);
  return sOk;
}

result_t JsonHash::Find(json_name_t name, IJsonValue*** slot) {
  if (!slot) return eInvalidArgument;
  *slot = nullptr;
  JsonEntry* entry = FindEntry(name);
  if (!entry) return eNotFound;
  *slot = &entry->value;
  return sOk;
}

result_t JsonHash::GetAt(std::uint32_t index, bool nodes, string8_t* scratch, json_name_t* name,
                         IJsonValue*** slot) {
  if (!scratch || !name || !slot) return eInvalidArgument;
  *name = {};
  *slot = nullptr;
  JsonEntry* entry = NthOfKind(index, nodes);
  if (!entry) return eNotFound;
  *name = {entry->key.data(), entry->key.data() + entry->key.size()};
  *slot = &entry->value;
  return sOk;
}

result_t JsonHash::Write(IJsonOutput* out, bool breakBefore, std::int32_t indent, const JsonLayout& layout) {
  return WriteEntries(out, breakBefore, indent, layout, false);
}

}  // namespace oxa::services
