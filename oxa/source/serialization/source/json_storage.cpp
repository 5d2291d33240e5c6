#include "json_storage.h"

#include <cstring>
#include <memory>

#include "json_input.h"
#include "json_output.h"
#include "json_reader.h"
#include "json_value_text.h"
#include "oxa/rtl/exception_handling.h"

namespace oxa::services {

using types::variant_t;

namespace {

constexpr char kUniqueId[] = "unique_id";

json_name_t NameOf(const char* name) noexcept { return {name, name + std::strlen(name)}; }

// Copies a name into a caller's buffer: a null buffer asks for the size (length + 1);
// a buffer below length + 1 gives 0x80000044 with the size needed.
result_t CopyName(json_name_t name, char* buffer, std::uint32_t* size) {
  if (!size) return eInvalidArgument;
  const auto length = static_cast<std::uint32_t>(name.size());
  if (!buffer) {
    *size = length + 1;
    return sOk;
  }
  if (*size < length + 1) {
    *size = length + 1;
    return eBufferTooSmall;
  }
  if (length) std::memcpy(buffer, name.begin(), length);
  buffer[length] = '\0';
  *size = length;
  return sOk;
}

bool IsListName(json_name_t name) noexcept {
  for (const char c : name)
    if (c != '0') return false;
  return true;
}

struct ValueDeleter {
  void operator()(IJsonValue* value) const noexcept { DestroyJsonValue(value); }
};
using value_holder_t = std::unique_ptr<IJsonValue, ValueDeleter>;

// Runs an operation, turning exceptions into result codes.
template <class F>
result_t Guard(F&& f) noexcept {
  try {
    return f();
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t ReadScalar(JsonScalar* scalar, variant_t* value, IStoredValueFormatter* formatter) {
  if (formatter) return formatter->Parse(scalar->text.c_str(), scalar->text.size(), value);
  return JsonTextToVariant(scalar->text.data(), scalar->text.size(), scalar->isString, value);
}

}  // namespace

// --- node ------------------------------------------------------------------------------

JsonStorage::JsonStorage(IServiceLocator* locator)
    : ObjectRootEx<AllocatorLocatorStrategy>(locator), name_(GetAllocator()) {}

JsonStorage::JsonStorage(IServiceLocator* locator, IJsonValue** slot, JsonStorageRoot* document,
                         json_name_t name)
    : ObjectRootEx<AllocatorLocatorStrategy>(locator),
      slot_(slot),
      document_(document),
      name_(name, GetAllocator()),
      documentRef_(static_cast<IStorage*>(document)) {}

result_t JsonStorage::EnsureContainer(json_name_t firstName) {
  if (*slot_) return sOk;
  if (firstName.empty()) return eInvalidArgument;
  if (IsListName(firstName))
    *slot_ = MakeJsonValue<JsonList>(GetAllocator());
  else
    *slot_ = MakeJsonValue<JsonHash>(GetAllocator());
  return sOk;
}

result_t JsonStorage::MakeNode(IJsonValue** slot, json_name_t name, IStorage** node) {
  Object<JsonStorage, SimpleObjectFactory>* object = nullptr;
  const result_t r =
      Object<JsonStorage, SimpleObjectFactory>::Create(GetServiceLocator(), &object, slot, document_, name);
  if (r < 0) return r;
  *node = object;
  return sOk;
}

result_t JsonStorage::CreateNode(const char* name, IStorage** node) {
  return Guard([&] { return DoCreateNode(name, node); });
}

result_t JsonStorage::DoCreateNode(const char* name, IStorage** node) {
  if (!name || !node) return eInvalidArgument;
  *node = nullptr;
  document_->MarkModified();
  const json_name_t n = NameOf(name);
  result_t r = EnsureContainer(n);
  if (r < 0) return r;
  IJsonValue** child = nullptr;
  r = (*slot_)->Add(n, &child);
  if (r < 0) return r;
  return MakeNode(child, n, node);
}

result_t JsonStorage::DeleteNode(const char* name) {
  return Guard([&] {
    if (!name) return eInvalidArgument;
    document_->MarkModified();
    if (!*slot_) return eNotFound;
    return (*slot_)->Remove(NameOf(name));
  });
}

result_t JsonStorage::OpenNode(const char* name, IStorage** node) {
  return Guard([&] { return DoOpenNode(name, node); });
}

result_t JsonStorage::DoOpenNode(const char* name, IStorage** node) {
  if (!name || !node) return eInvalidArgument;
  *node = nullptr;
  if (!*slot_) return eNotFound;
  const json_name_t n = NameOf(name);
  IJsonValue** child = nullptr;
  const result_t r = (*slot_)->Find(n, &child);
  if (r < 0) return r;
  if (r == sFalse || !child || (*child && (*child)->AsScalar())) return eNotFound;
  return MakeNode(child, n, node);
}

result_t JsonStorage::GetName(char* buffer, std::uint32_t* size) {
  return Guard([&] { return CopyName({name_.data(), name_.data() + name_.size()}, buffer, size); });
}

result_t JsonStorage::GetNodesCount(std::uint32_t* count) {
  return Guard([&] {
    if (!count) return eInvalidArgument;
    if (!*slot_) {
      *count = 0;
      return sOk;
    }
    return (*slot_)->Count(count, true);
  });
}

result_t JsonStorage::DoNameAt(std::uint32_t index, bool nodes, char* buffer, std::uint32_t* size) {
  if (!*slot_) return eNotFound;
  string8_t scratch(GetAllocator());
  json_name_t name;
  IJsonValue** slot = nullptr;
  if ((*slot_)->GetAt(index, nodes, &scratch, &name, &slot) < 0) return eNotFound;
  return CopyName(name, buffer, size);
}

result_t JsonStorage::GetNodeName(std::uint32_t index, char* buffer, std::uint32_t* size) {
  return Guard([&] { return DoNameAt(index, true, buffer, size); });
}

result_t JsonStorage::OpenNodeByIndex(std::uint32_t index, IStorage** node) {
  return Guard([&] { return DoOpenNodeByIndex(index, node); });
}

result_t JsonStorage::DoOpenNodeByIndex(std::uint32_t index, IStorage** node) {
  if (!node) return eInvalidArgument;
  *node = nullptr;
  if (!*slot_) return eNotFound;
  string8_t scratch(GetAllocator());
  json_name_t name;
  IJsonValue** slot = nullptr;
  const result_t r = (*slot_)->GetAt(index, true, &scratch, &name, &slot);
  if (r < 0) return r;
  return MakeNode(slot, name, node);
}

result_t JsonStorage::GetValuesCount(std::uint32_t* count) {
  return Guard([&] {
    if (!count) return eInvalidArgument;
    if (!*slot_) {
      *count = 0;
      return sOk;
    }
    return (*slot_)->Count(count, false);
  });
}

result_t JsonStorage::GetValueName(std::uint32_t index, char* buffer, std::uint32_t* size) {
  return Guard([&] { return DoNameAt(index, false, buffer, size); });
}

result_t JsonStorage::SetValue(const char* name, const variant_t* value, IStoredValueFormatter* formatter) {
  return Guard([&] { return DoSetValue(name, value, formatter); });
}

result_t JsonStorage::DoSetValue(const char* name, const variant_t* value, IStoredValueFormatter* formatter) {
  if (!name || !value) return eInvalidArgument;
  document_->MarkModified();
  if (document_->Settings().skipUniqueId && std::strcmp(name, kUniqueId) == 0) return sOk;
  const json_name_t n = NameOf(name);
  result_t r = EnsureContainer(n);
  if (r < 0) return r;

  auto* made = MakeJsonValue<JsonScalar>(GetAllocator());
  value_holder_t holder(made);
  if (formatter) {
    made->isString = true;
    string8_t& text = made->text;
    text.resize(text.capacity());
    std::uint32_t size = text.size();
    r = formatter->Format(value, text.data(), &size);
    if (r == eBufferTooSmall) {
      text.resize(size);
      r = formatter->Format(value, text.data(), &size);
    }
    if (r >= 0) {
      if (size > text.size()) return eBufferTooSmall;
      text.resize(size);
    }
  } else {
    r = JsonTextFromVariant(*value, &made->text, &made->isString);
  }
  if (r < 0) return r;

  // A value set again under the same key of an object replaces the first one in place,
  // so that reading the name gives what was written last.
  if (JsonHash* hash = (*slot_)->AsHash()) {
    IJsonValue** existing = nullptr;
    if (hash->Find(n, &existing) == sOk && *existing && (*existing)->AsScalar()) {
      DestroyJsonValue(*existing);
      *existing = holder.release();
      return sOk;
    }
  }
  IJsonValue** slot = nullptr;
  r = (*slot_)->Add(n, &slot);
  if (r < 0) return r;
  *slot = holder.release();
  return r;
}

result_t JsonStorage::GetValue(const char* name, variant_t* value, IStoredValueFormatter* formatter) {
  return Guard([&] { return DoGetValue(name, value, formatter); });
}

result_t JsonStorage::DoGetValue(const char* name, variant_t* value, IStoredValueFormatter* formatter) {
  if (!name || !value) return eInvalidArgument;
  if (!*slot_) return eNotFound;
  IJsonValue** entry = nullptr;
  const result_t r = (*slot_)->Find(NameOf(name), &entry);
  if (r < 0) return r;
  if (r == sFalse || !entry || !*entry || !(*entry)->AsScalar()) return eNotFound;
  return ReadScalar((*entry)->AsScalar(), value, formatter);
}

result_t JsonStorage::GetValueByIndex(std::uint32_t index, variant_t* value, IStoredValueFormatter* formatter) {
  return Guard([&] { return DoGetValueByIndex(index, value, formatter); });
}

result_t JsonStorage::DoGetValueByIndex(std::uint32_t index, variant_t* value, IStoredValueFormatter* formatter) {
  if (!value) return eInvalidArgument;
  if (!*slot_) return eNotFound;
  string8_t scratch(GetAllocator());
  json_name_t name;
  IJsonValue** entry = nullptr;
  if ((*slot_)->GetAt(index, false, &scratch, &name, &entry) < 0 || !*entry) return eNotFound;
  return ReadScalar((*entry)->AsScalar(), value, formatter);
}

result_t JsonStorage::Flush() {
  return Guard([&] { return document_->WriteDocument(); });
}

// --- document --------------------------------------------------------------------------

JsonStorageRoot::JsonStorageRoot(IServiceLocator* locator) : JsonStorage(locator) {
  slot_ = &rootValue_;
  document_ = this;
}

JsonStorageRoot::~JsonStorageRoot() {
  if (writeOnRelease_ && modified_) {
    try {
      (void)WriteDocument();
    } catch (...) {
      // The last release has nobody to report to.
    }
  }
  DestroyJsonValue(rootValue_);
}

void JsonStorageRoot::Reset(const JsonStorageSettings* settings) {
  DestroyJsonValue(rootValue_);
  rootValue_ = nullptr;
  io_ = nullptr;
  narrowOutput_ = nullptr;
  wideOutput_ = nullptr;
  writeOnRelease_ = false;
  slot_ = &rootValue_;
  document_ = this;
  name_.clear();
  settings_ = settings ? *settings : JsonStorageSettings{};
}

void JsonStorageRoot::Init(const JsonStorageSettings* settings, string8_t* output) {
  Reset(settings);
  narrowOutput_ = output;
}

void JsonStorageRoot::Init(const JsonStorageSettings* settings, string16_t* output) {
  Reset(settings);
  wideOutput_ = output;
}

void JsonStorageRoot::Init(IIO* io, const JsonStorageSettings* settings, bool writeOnRelease) {
  Reset(settings);
  io_ = objptr_t<IIO>(io);
  writeOnRelease_ = writeOnRelease;
}

result_t JsonStorageRoot::Adopt(IJsonValue* value) {
  value_holder_t holder(value);
  if (!value || value->AsScalar()) return eUnexpected;
  DestroyJsonValue(rootValue_);
  rootValue_ = holder.release();
  return sOk;
}

result_t JsonStorageRoot::Load(types::range_t<const char*> text) {
  return Guard([&] {
    const char* current = text.begin();
    JsonInputRange in(&current, text.end());
    IJsonValue* value = nullptr;
    const result_t r = [&] {
      try {
        return ReadJsonValue(&in, GetAllocator(), &value);
      } catch (...) {
        DestroyJsonValue(value);
        value = nullptr;
        throw;
      }
    }();
    if (r < 0) {
      DestroyJsonValue(value);
      return r;
    }
    if (!value || value->AsScalar()) {
      DestroyJsonValue(value);
      return eUnexpected;
    }
    if (current != text.end()) {
      DestroyJsonValue(value);
      return eInvalidArgument;
    }
    return Adopt(value);
  });
}

result_t JsonStorageRoot::Load(IIO* io) {
  return Guard([&] {
    if (!io) return eInvalidArgument;
    JsonInputIO in(io);
    IJsonValue* value = nullptr;
    const result_t r = [&] {
      try {
        return ReadJsonValue(&in, GetAllocator(), &value);
      } catch (...) {
        DestroyJsonValue(value);
        value = nullptr;
        throw;
      }
    }();
    if (r < 0) {
      DestroyJsonValue(value);
      return r;
    }
    return Adopt(value);
  });
}

result_t JsonStorageRoot::WriteDocument() {
  value_holder_t empty;
  IJsonValue* value = rootValue_;
  if (!value) {
    // An empty document is written as an empty object.
    empty.reset(MakeJsonValue<JsonHash>(GetAllocator()));
    value = empty.get();
  }
  const JsonLayout layout{settings_.blockIndent, settings_.itemIndent, settings_.arrowSeparator ? 1 : 0};
  result_t r;
  if (narrowOutput_) {
    narrowOutput_->clear();
    JsonOutput<string8_t> out(narrowOutput_);
    r = value->Write(&out, false, 0, layout);
  } else if (wideOutput_) {
    wideOutput_->clear();
    JsonOutput<string16_t> out(wideOutput_);
    r = value->Write(&out, false, 0, layout);
    if (r >= 0 && !out.Finish()) r = eOutOfMemory;
  } else if (io_) {
    r = WriteToIO(value, layout);
  } else {
    r = eInvalidState;
  }
  if (r >= 0) modified_ = false;
  return r;
}

result_t JsonStorageRoot::WriteToIO(IJsonValue* value, const JsonLayout& layout) {
  // The whole text is composed before the IO is touched, so that a document that cannot
  // be written leaves the IO as it was.
  string8_t text(GetAllocator());
  JsonOutput<string8_t> out(&text);
  result_t r = value->Write(&out, false, 0, layout);
  if (r < 0) return r;

  r = io_->SetSize(0);
  if (r < 0) return r;
  r = io_->Seek(IIO::kSeekBegin, 0, nullptr);
  if (r < 0) return r;
  const char* p = text.data();
  std::uint32_t left = text.size();
  while (left > 0) {
    const std::uint32_t chunk = left < kJsonIOChunk ? left : kJsonIOChunk;
    std::uint32_t written = 0;
    r = io_->Write(p, chunk, &written);
    if (r < 0) return r;
    if (written != chunk) return eOutOfMemory;
    p += chunk;
    left -= chunk;
  }
  return io_->Flush();
}

}  // namespace oxa::services
