// Storage trees over JSON documents: every node is a JSON object or array, every named
// value a JSON scalar.
//
// A node is bound to a value slot (the document's root value, or the value pointer of an
// entry in its parent's list or hash). A node whose slot is empty gets its container with
// the first child or value written into it: a first name made only of '0' characters
// makes a list (whose entries are then named by their decimal index), any other name a
// hash. Setting a value under a key whose first entry already holds a value replaces
// that value in place (keys read from a document may repeat; reads find the first).
// Child nodes hold a reference to the document so that it stays alive while they are
// used; a node must not be used after its entry was removed from the tree.
#pragma once

#include <cstdint>

#include "json_value.h"
#include "oxa/iio.h"
#include "oxa/istorage.h"
#include "oxa/json_storage_settings.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/rtl/string.h"

namespace oxa::services {

class JsonStorageRoot;

class JsonStorage : public IStorage, public ObjectRootEx<AllocatorLocatorStrategy> {
 public:
  using interfaces = interface_list<IStorage>;

  // A node bound to slot inside document (which it keeps referenced).
  JsonStorage(IServiceLocator* locator, IJsonValue** slot, JsonStorageRoot* document, json_name_t name);
  virtual ~JsonStorage() = default;

  result_t CreateNode(const char* name, IStorage** node) override;
  result_t DeleteNode(const char* name) override;
  result_t OpenNode(const char* name, IStorage** node) override;
  result_t GetName(char* buffer, std::uint32_t* size) override;
  result_t GetNodesCount(std::uint32_t* count) override;
  result_t GetNodeName(std::uint32_t index, char* buffer, std::uint32_t* size) override;
  result_t OpenNodeByIndex(std::uint32_t index, IStorage** node) override;
  result_t GetValuesCount(std::uint32_t* count) override;
  result_t GetValueName(std::uint32_t index, char* buffer, std::uint32_t* size) override;
  result_t SetValue(const char* name, const types::variant_t* value, IStoredValueFormatter* formatter) override;
  result_t GetValue(const char* name, types::variant_t* value, IStoredValueFormatter* formatter) override;
  result_t GetValueByIndex(std::uint32_t index, types::variant_t* value, IStoredValueFormatter* formatter) override;
  result_t Flush() override;

 protected:
  // The root's own form: bound later by the root.
  explicit JsonStorage(IServiceLocator* locator);

  IJsonValue** slot_ = nullptr;
  JsonStorageRoot* document_ = nullptr;
  string8_t name_;

 private:
  result_t DoCreateNode(const char* name, IStorage** node);
  result_t DoOpenNode(const char* name, IStorage** node);
  result_t DoNameAt(std::uint32_t index, bool nodes, char* buffer, std::uint32_t* size);
  result_t DoOpenNodeByIndex(std::uint32_t index, IStorage** node);
  result_t DoSetValue(const char* name, const types::variant_t* value, IStoredValueFormatter* formatter);
  result_t DoGetValue(const char* name, types::variant_t* value, IStoredValueFormatter* formatter);
  result_t DoGetValueByIndex(std::uint32_t index, types::variant_t* value, IStoredValueFormatter* formatter);

  // Makes the container of an empty slot, chosen by the first name written into it.
  result_t EnsureContainer(json_name_t firstName);
  result_t MakeNode(IJsonValue** slot, json_name_t name, IStorage** node);

  // Child nodes keep the document alive (null in the root itself).
  objptr_t<IStorage> documentRef_;
};

// The document: the root node, the root value, the output it is written to and the
// layout.
class JsonStorageRoot : public JsonStorage {
 public:
  explicit JsonStorageRoot(IServiceLocator* locator);
  ~JsonStorageRoot() override;

  // Each Init drops the tree and any earlier output. settings null: defaults.
  void Init(const JsonStorageSettings* settings, string8_t* output);
  void Init(const JsonStorageSettings* settings, string16_t* output);
  void Init(IIO* io, const JsonStorageSettings* settings, bool writeOnRelease);

  // Reads a document from memory: the root must be a list or a hash (else 0x80000040);
  // text after it and its trailing whitespace gives 0x80000046.
  result_t Load(types::range_t<const char*> text);
  // Reads a document from the IO's position; what follows the root value is not read.
  result_t Load(IIO* io);
  result_t MarkModified() noexcept {
    modified_ = true;
    return sOk;
  }
  bool IsModified() const noexcept { return modified_; }

  // Writes the document to its output; clears the modified flag on success.
  result_t WriteDocument();
  const JsonStorageSettings& Settings() const noexcept { return settings_; }

 private:
  void Reset(const JsonStorageSettings* settings);
  result_t Adopt(IJsonValue* value);
  result_t WriteToIO(IJsonValue* value, const JsonLayout& layout);

  IJsonValue* rootValue_ = nullptr;
  string8_t* narrowOutput_ = nullptr;
  string16_t* wideOutput_ = nullptr;
  objptr_t<IIO> io_;
  JsonStorageSettings settings_;
  bool writeOnRelease_ = false;
  bool modified_ = false;
};

// The largest piece written to an IO in one call.
inline constexpr std::uint32_t kJsonIOChunk = 0x10000000u;

}  // namespace oxa::services
