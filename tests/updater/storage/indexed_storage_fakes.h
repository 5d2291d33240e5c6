// Doubles for the indexed storage tests and the index fuzz target: an owned storage that
// keeps its files in memory, and the serializer environment served through a locator.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "memory_io.h"
#include "oxa/ibinary_serializer.h"
#include "serialization_test_support.h"
#include "updater/storage/src/data_storage_indexed.h"

namespace storage::test {

// Files by path; Open for writing creates (or reuses) the file, for reading needs it.
class MemoryStorage : public oxa_test::StackObject<storage::IDataStorage> {
 public:
  oxa::result_t Open(const oxa::string16_t& path, std::int32_t mode, oxa::IIO** out) override {
    const std::u16string key(path.data(), path.size());
    opened.push_back(key);
    if (mode == kOpenWrite && failOpenWrite) return failOpenWrite;
    auto it = files.find(key);
    if (it == files.end()) {
      if (mode != kOpenWrite) return oxa::eNotFound;
      it = files.emplace(key, std::make_unique<oxa_test::MemoryIO>()).first;
    }
    it->second->position = 0;
    *out = it->second.get();
    return oxa::sOk;
  }
  oxa::result_t Reserved() override { return oxa::eNotImplemented; }
  oxa::result_t Remove(const oxa::string16_t&) override { return oxa::eNotImplemented; }
  oxa::result_t GetItems(const oxa::string16_t&, oxa::types::vector_t<FileItem>*) override {
    return oxa::eNotImplemented;
  }
  oxa::result_t GetDirectories(const oxa::string16_t&, oxa::types::vector_t<oxa::string16_t>*) override {
    return oxa::eNotImplemented;
  }
  oxa::result_t Commit() override {
    ++commits;
    return failCommit;
  }

  oxa_test::MemoryIO& File(const std::u16string& path) {
    auto& f = files[path];
    if (!f) f = std::make_unique<oxa_test::MemoryIO>();
    return *f;
  }

  std::map<std::u16string, std::unique_ptr<oxa_test::MemoryIO>> files;
  std::vector<std::u16string> opened;
  oxa::result_t failOpenWrite = 0;
  oxa::result_t failCommit = 0;
  int commits = 0;
};

// The serializer environment with the serializer served by its locator.
struct IndexEnvironment : oxa_test::SerializerEnvironment {
  IndexEnvironment() : SerializerEnvironment(false) {
    locator.Add(oxa::iid_of<oxa::IBinarySerializer>, static_cast<oxa::IBinarySerializer*>(serializer));
  }
};

}  // namespace storage::test
