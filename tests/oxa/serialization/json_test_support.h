// Shared pieces of the JSON storage tests: a locator with an allocator and a tracer,
// documents read from text or bound to a string, and an in-memory IO object.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "json_storage.h"
#include "json_storage_factory.h"
#include "memory_io.h"
#include "oxa/imeta_info_provider.h"
#include "oxa/istorage.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/variant.h"
#include "test_services.h"

namespace oxa_test {

using JsonRoot = oxa::Object<oxa::services::JsonStorageRoot, oxa::SimpleObjectFactory>;

// Reads hand out at most 512 bytes at a time, so that documents cross the reader's
// refills.
class JsonMemoryIO : public MemoryIO {
 public:
  JsonMemoryIO() { readLimit = 512; }
};

// Descriptors by serialization id for the serializers of a test.
class TestMetaInfo : public StackObject<oxa::IMetaInfoProvider> {
 public:
  oxa::result_t GetMetaInfo(std::uint32_t serId, const oxa::SerObjDescriptor** descriptor) override {
    const auto it = descriptors.find(serId);
    if (it == descriptors.end()) return oxa::eNotFound;
    *descriptor = it->second;
    return oxa::sOk;
  }
  oxa::result_t RegisterMetaInfo(std::uint32_t serId, const oxa::SerObjDescriptor* descriptor) override {
    descriptors[serId] = descriptor;
    return oxa::sOk;
  }
  oxa::result_t RegisterMetaInfo(const oxa::SerObjDescriptor* descriptor) override {
    return RegisterMetaInfo(descriptor->serId, descriptor);
  }
  std::map<std::uint32_t, const oxa::SerObjDescriptor*> descriptors;
};

class JsonFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::setlocale(LC_ALL, "C.UTF-8");
    locator.Add(oxa::iid_of<oxa::IAllocator>, &allocator);
    locator.Add(oxa::iid_of<oxa::ITracer>, &tracer);
  }

  // A document bound to the narrow string out, with the given layout.
  oxa::objptr_t<JsonRoot> NewDocument(const oxa::JsonStorageSettings* settings = nullptr) {
    JsonRoot* root = nullptr;
    EXPECT_EQ(JsonRoot::Create(&locator, &root), 0);
    root->Init(settings, &out);
    return oxa::objptr_t<JsonRoot>::adopt(root);
  }

  // A document read from text; *result receives the result of the read.
  oxa::objptr_t<JsonRoot> Load(const std::string& text, oxa::result_t* result = nullptr,
                               const oxa::JsonStorageSettings* settings = nullptr) {
    auto root = NewDocument(settings);
    const oxa::result_t r = root->Load({text.data(), text.data() + text.size()});
    if (result)
      *result = r;
    else
      EXPECT_EQ(r, 0) << text;
    return root;
  }

  // The document written with its layout.
  std::string Written(JsonRoot* root) {
    EXPECT_EQ(root->Flush(), 0);
    return std::string(out.data(), out.size());
  }

  FakeAllocator allocator;
  FakeTracer tracer;
  FakeLocator locator;
  oxa::string8_t out;
};

inline oxa::objptr_t<oxa::IStorage> OpenChild(oxa::IStorage* node, const char* name) {
  oxa::objptr_t<oxa::IStorage> child;
  EXPECT_EQ(node->OpenNode(name, child.receive_typed()), 0) << name;
  return child;
}

inline oxa::objptr_t<oxa::IStorage> CreateChild(oxa::IStorage* node, const char* name) {
  oxa::objptr_t<oxa::IStorage> child;
  EXPECT_EQ(node->CreateNode(name, child.receive_typed()), 0) << name;
  return child;
}

template <class T>
oxa::result_t Set(oxa::IStorage* node, const char* name, T value) {
  oxa::types::variant_t v;
  v.set(std::move(value));
  return node->SetValue(name, &v, nullptr);
}

// The name of a child node or value by index.
inline std::string NameAt(oxa::IStorage* node, std::uint32_t index, bool nodes) {
  char buffer[64];
  std::uint32_t size = sizeof buffer;
  const oxa::result_t r =
      nodes ? node->GetNodeName(index, buffer, &size) : node->GetValueName(index, buffer, &size);
  if (r < 0) return "<error>";
  return std::string(buffer, size);
}

}  // namespace oxa_test
