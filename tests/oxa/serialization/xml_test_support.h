// Shared pieces of the XML storage tests: an in-memory IO object, a locator with an
// allocator and a recording tracer, and helpers to read node values.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

#include "memory_io.h"
#include "oxa/istorage.h"
#include "oxa/ixml_storage_factory.h"
#include "oxa/ixml_storage_factory2.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/variant.h"
#include "test_services.h"
#include "xml_storage_factory.h"

namespace oxa_test {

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
