// Shared pieces of the XML storage tests: an in-memory IO object, a locator with an
// allocator and a recording tracer, and helpers to read node values.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <string>

#include "oxa/iio.h"
#include "oxa/istorage.h"
#include "oxa/ixml_storage_factory.h"
#include "oxa/ixml_storage_factory2.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/variant.h"
#include "test_services.h"
#include "xml_storage_factory.h"

namespace oxa_test {

// An IIO over a std::string; each operation can be made to fail.
class MemoryIO : public StackObject<oxa::IIO> {
 public:
  oxa::result_t Read(void* buffer, std::uint32_t size, std::uint32_t* read) override {
    if (failRead) return failRead;
    const std::size_t n = std::min<std::size_t>(size, data.size() - std::min<std::size_t>(position, data.size()));
    std::memcpy(buffer, data.data() + position, n);
    position += n;
    *read = static_cast<std::uint32_t>(n);
    return oxa::sOk;
  }
  oxa::result_t Write(const void* p, std::uint32_t size, std::uint32_t* written) override {
    if (failWrite) return failWrite;
    if (data.size() < position + size) data.resize(position + size);
    std::memcpy(data.data() + position, p, size);
    position += size;
    *written = size;
    ++writes;
    return oxa::sOk;
  }
  oxa::result_t Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* pos) override {
    position = static_cast<std::size_t>(origin == 0 ? offset : origin == 1 ? position + offset : data.size() + offset);
    if (pos) *pos = position;
    return oxa::sOk;
  }
  oxa::result_t GetPosition(std::uint64_t* pos) override {
    *pos = position;
    return oxa::sOk;
  }
  oxa::result_t GetSize(std::uint64_t* size) override {
    if (failGetSize) return failGetSize;
    *size = data.size();
    return oxa::sOk;
  }
  oxa::result_t SetSize(std::uint64_t size) override {
    data.resize(static_cast<std::size_t>(size));
    return oxa::sOk;
  }
  oxa::result_t Flush() override {
    ++flushes;
    return oxa::sOk;
  }

  std::string data;
  std::size_t position = 0;
  oxa::result_t failRead = 0;
  oxa::result_t failWrite = 0;
  oxa::result_t failGetSize = 0;
  int writes = 0;
  int flushes = 0;
};

// A locator with an allocator and a tracer, and the two XML factories over it.
class XmlFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::setlocale(LC_ALL, "C.UTF-8");
    locator.Add(oxa::iid_of<oxa::IAllocator>, &allocator);
    locator.Add(oxa::iid_of<oxa::ITracer>, &tracer);
    ASSERT_EQ(oxa::CreateObject(&locator, factory), 0);
    ASSERT_EQ(oxa::CreateObject(&locator, factory2), 0);
  }

  // A writable tree over io with the root element named rootName.
  oxa::objptr_t<oxa::IStorage> NewTree(oxa::IIO* io, const char* rootName = "root") {
    oxa::objptr_t<oxa::IStorage> tree;
    EXPECT_EQ(factory2->CreateXmlStorageForIO(io, &rootName, tree.receive_typed()), 0);
    return tree;
  }

  // A read-only tree parsed from text.
  oxa::objptr_t<oxa::IStorage> Parse(const char* text) {
    oxa::objptr_t<oxa::IStorage> tree;
    EXPECT_EQ(factory->CreateXmlStorageFromCStr(text, tree.receive_typed()), 0);
    return tree;
  }

  FakeAllocator allocator;
  FakeTracer tracer;
  FakeLocator locator;
  oxa::objptr_t<oxa::Object<oxa::services::XmlStorageFactory, oxa::SimpleObjectFactory>> factory;
  oxa::objptr_t<oxa::Object<oxa::services::XmlStorageFactory2, oxa::SimpleObjectFactory>> factory2;
};

// The stored text of a value (read as a UTF-16 string), in UTF-8.
inline std::string TextOf(oxa::IStorage* node, const char* name, oxa::result_t* result = nullptr) {
  oxa::types::variant_t v;
  const oxa::result_t r = node->GetValue(name, &v, nullptr);
  if (result) *result = r;
  if (r < 0) return std::string();
  const oxa::string16_t* s = v.get_if<oxa::string16_t>();
  std::string out;
  for (char16_t c : *s) out.push_back(static_cast<char>(c));  // the tests use ASCII texts
  return out;
}

inline std::string NameOf(oxa::IStorage* node) {
  char buffer[256];
  std::uint32_t size = sizeof buffer;
  if (node->GetName(buffer, &size) < 0) return "<error>";
  return std::string(buffer, size);
}

}  // namespace oxa_test
