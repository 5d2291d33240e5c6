// The values-free adapter over XML trees: values as child elements, "item" numbering,
// the "empty" marker, the caches from 32 children on, and deletion by number.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "oxa/ixml_storage_node.h"
#include "oxa/ixml_values_free_storage_adapter_settings.h"
#include "values_free_storage_adapter.h"
#include "xml_test_support.h"

namespace {

using oxa::objptr_t;
using oxa::types::variant_t;
using oxa_test::NameOf;
using oxa_test::TextOf;

class ValuesFreeAdapterTest : public oxa_test::XmlFixture {
 protected:
  void SetUp() override {
    XmlFixture::SetUp();
    ASSERT_EQ(oxa::CreateObject(&locator, adapterFactory), 0);
    xml = NewTree(&io);
    ASSERT_EQ(adapterFactory->CreateValuesFreeStorageAdapter(xml.get(), adapter.receive_typed()), 0);
  }
  void Set(oxa::IStorage* node, const char* name, std::uint32_t value) {
    variant_t v(value);
    ASSERT_EQ(node->SetValue(name, &v, nullptr), 0);
  }
  std::uint32_t Get(oxa::IStorage* node, const char* name, oxa::result_t expected = 0) {
    variant_t v(std::uint32_t(9999));
    EXPECT_EQ(node->GetValue(name, &v, nullptr), expected) << name;
    return v.get<std::uint32_t>();
  }
  std::string ValueName(oxa::IStorage* node, std::uint32_t index) {
    char buffer[64];
    std::uint32_t size = sizeof buffer;
    if (node->GetValueName(index, buffer, &size) < 0) return "<none>";
    return buffer;
  }
  std::string NodeName(oxa::IStorage* node, std::uint32_t index) {
    char buffer[64];
    std::uint32_t size = sizeof buffer;
    if (node->GetNodeName(index, buffer, &size) < 0) return "<none>";
    return buffer;
  }
  std::uint32_t Nodes(oxa::IStorage* node) {
    std::uint32_t n = 0;
    EXPECT_EQ(node->GetNodesCount(&n), 0);
    return n;
  }
  std::uint32_t Values(oxa::IStorage* node) {
    std::uint32_t n = 0;
    EXPECT_EQ(node->GetValuesCount(&n), 0);
    return n;
  }
  std::string Printed() {
    EXPECT_EQ(xml->Flush(), 0);
    return io.data;
  }

  oxa_test::MemoryIO io;
  objptr_t<oxa::Object<oxa::ValuesFreeStorageAdapterFactoryImpl, oxa::SimpleObjectFactory>> adapterFactory;
  objptr_t<oxa::IStorage> xml;
  objptr_t<oxa::IStorage> adapter;
};

TEST_F(ValuesFreeAdapterTest, ValuesBecomeChildElements) {
  Set(adapter.get(), "a", 1);
  Set(adapter.get(), "b", 2);
  EXPECT_EQ(Printed(), "<root>\n    <a>1</a>\n    <b>2</b>\n</root>\n");
  EXPECT_EQ(Values(adapter.get()), 2u);
  EXPECT_EQ(Nodes(adapter.get()), 0u);
  EXPECT_EQ(Get(adapter.get(), "b"), 2u);
  EXPECT_EQ(ValueName(adapter.get(), 1), "b");
  variant_t byIndex(std::uint32_t(0));
  ASSERT_EQ(adapter->GetValueByIndex(0, &byIndex, nullptr), 0);
  EXPECT_EQ(byIndex.get<std::uint32_t>(), 1u);
  std::uint32_t xmlValues = 9;
  ASSERT_EQ(xml->GetValuesCount(&xmlValues), 0);
  EXPECT_EQ(xmlValues, 0u);
  // A missing letter name gives the wrapped node's "node not found".
  Get(adapter.get(), "c", oxa::ePathNotFound);
}

TEST_F(ValuesFreeAdapterTest, EmptyMarkerIsKeptHiddenAndRemovedByContent) {
  objptr_t<oxa::IStorage> child;
  ASSERT_EQ(adapter->CreateNode("n", child.receive_typed()), 0);
  EXPECT_EQ(Printed(), "<root>\n    <n empty=\"1\" />\n</root>\n");
  EXPECT_EQ(Nodes(adapter.get()), 1u);
  EXPECT_EQ(Values(adapter.get()), 0u);
  EXPECT_EQ(Values(child.get()), 0u) << "the marker is never shown";
  Set(child.get(), "v", 5);
  EXPECT_EQ(Printed(), "<root>\n    <n>\n        <v>5</v>\n    </n>\n</root>\n");

  // With flag bit 0 empty nodes get no marker and read back as values.
  objptr_t<oxa::IXmlValuesFreeStorageAdapterSettings> settings;
  ASSERT_EQ(adapter->QueryInterface(oxa::iid_of<oxa::IXmlValuesFreeStorageAdapterSettings>, settings.receive()), 0);
  ASSERT_EQ(settings->SetFlags(oxa::kValuesFreeNoEmptyMarker), 0);
  objptr_t<oxa::IStorage> bare;
  ASSERT_EQ(adapter->CreateNode("bare", bare.receive_typed()), 0);
  EXPECT_EQ(Nodes(adapter.get()), 1u);
  EXPECT_EQ(Values(adapter.get()), 1u);
  EXPECT_EQ(ValueName(adapter.get(), 0), "bare");
}

TEST_F(ValuesFreeAdapterTest, NumbersAreItemsShownByPosition) {
  Set(adapter.get(), "3", 30);
  Set(adapter.get(), "7", 70);
  Set(adapter.get(), "1", 10);
  objptr_t<oxa::IStorage> node;
  ASSERT_EQ(adapter->CreateNode("5", node.receive_typed()), 0);
  EXPECT_EQ(Printed(), "<root>\n    <item>30</item>\n    <item>70</item>\n    <item>10</item>\n"
                       "    <item empty=\"1\" />\n</root>\n");
  EXPECT_EQ(ValueName(adapter.get(), 0), "0000");
  EXPECT_EQ(ValueName(adapter.get(), 2), "0002");
  EXPECT_EQ(NodeName(adapter.get(), 0), "0000") << "node items are counted apart from value items";
  EXPECT_EQ(Get(adapter.get(), "0001"), 70u);
  EXPECT_EQ(Get(adapter.get(), "2"), 10u);
  Get(adapter.get(), "0003", oxa::eFileNotFound);
}

TEST_F(ValuesFreeAdapterTest, UniqueIdStaysOnTheNodeAndIsValueZero) {
  Set(adapter.get(), "unique_id", 4660);
  Set(adapter.get(), "a", 1);
  EXPECT_EQ(Printed(), "<root unique_id=\"4660\">\n    <a>1</a>\n</root>\n");
  EXPECT_EQ(Values(adapter.get()), 2u);
  EXPECT_EQ(ValueName(adapter.get(), 0), "unique_id");
  EXPECT_EQ(ValueName(adapter.get(), 1), "a");
  variant_t first(std::uint32_t(0));
  ASSERT_EQ(adapter->GetValueByIndex(0, &first, nullptr), 0);
  EXPECT_EQ(first.get<std::uint32_t>(), 4660u);
}

TEST_F(ValuesFreeAdapterTest, RepeatedNameReadsFirstBelowThresholdAndLastWithCache) {
  Set(adapter.get(), "x", 1);
  Set(adapter.get(), "x", 2);
  EXPECT_EQ(Values(adapter.get()), 2u);
  EXPECT_EQ(Get(adapter.get(), "x"), 1u);
  for (std::uint32_t i = 0; i < 30; ++i) Set(adapter.get(), ("f" + std::to_string(i)).c_str(), i);
  // 32 children now: the value cache is built.
  EXPECT_EQ(Values(adapter.get()), 32u);
  EXPECT_EQ(Get(adapter.get(), "x"), 2u) << "the cache finds the last one written";
  EXPECT_EQ(Get(adapter.get(), "f29"), 29u);
  Get(adapter.get(), "nothing", oxa::eFileNotFound);
}

TEST_F(ValuesFreeAdapterTest, ItemNodesOpenByNumberBelowThresholdAndByShownNameAbove) {
  for (int i = 0; i < 3; ++i) {
    objptr_t<oxa::IStorage> node;
    ASSERT_EQ(adapter->CreateNode("9", node.receive_typed()), 0);
    Set(node.get(), "n", static_cast<std::uint32_t>(i));
  }
  for (const char* name : {"2", "02", "0002"}) {
    objptr_t<oxa::IStorage> node;
    ASSERT_EQ(adapter->OpenNode(name, node.receive_typed()), 0) << name;
    EXPECT_EQ(Get(node.get(), "n"), 2u);
    EXPECT_EQ(NameOf(node.get()), "0002");
  }
  // 31 children are still walked; the 32nd turns the caches on.
  for (int i = 3; i < 31; ++i) {
    objptr_t<oxa::IStorage> node;
    ASSERT_EQ(adapter->CreateNode(("n" + std::to_string(i)).c_str(), node.receive_typed()), 0);
  }
  objptr_t<oxa::IStorage> node;
  EXPECT_EQ(adapter->OpenNode("02", node.receive_typed()), 0) << "31 children: walked";
  ASSERT_EQ(adapter->CreateNode("n31", node.receive_typed()), 0);
  EXPECT_EQ(adapter->OpenNode("02", node.receive_typed()), oxa::ePathNotFound) << "32 children: cached";
  ASSERT_EQ(adapter->OpenNode("0002", node.receive_typed()), 0);
  EXPECT_EQ(Get(node.get(), "n"), 2u);
  EXPECT_EQ(Nodes(adapter.get()), 32u);
  EXPECT_EQ(NodeName(adapter.get(), 31), "n31");
  EXPECT_EQ(adapter->OpenNodeByIndex(32, node.receive_typed()), oxa::ePathNotFound);
}

TEST_F(ValuesFreeAdapterTest, DeleteByNumberRemovesThatItem) {
  for (int i = 0; i < 3; ++i) {
    objptr_t<oxa::IStorage> node;
    ASSERT_EQ(adapter->CreateNode("0", node.receive_typed()), 0);
    Set(node.get(), "n", static_cast<std::uint32_t>(i));
  }
  Set(adapter.get(), "9", 99);  // a value item before nothing: not counted among nodes
  ASSERT_EQ(adapter->DeleteNode("1"), 0);
  EXPECT_EQ(Nodes(adapter.get()), 2u);
  objptr_t<oxa::IStorage> node;
  ASSERT_EQ(adapter->OpenNode("0", node.receive_typed()), 0);
  EXPECT_EQ(Get(node.get(), "n"), 0u);
  ASSERT_EQ(adapter->OpenNode("1", node.receive_typed()), 0);
  EXPECT_EQ(Get(node.get(), "n"), 2u);
  EXPECT_EQ(Get(adapter.get(), "0"), 99u);
  EXPECT_EQ(adapter->DeleteNode("5"), oxa::ePathNotFound);
}

TEST_F(ValuesFreeAdapterTest, PositionsComeFromTheXmlNodes) {
  auto parsed = Parse("<r unique_id=\"1\">\n  <a>5</a>\n</r>");
  objptr_t<oxa::IStorage> view;
  ASSERT_EQ(adapterFactory->CreateValuesFreeStorageAdapter(parsed.get(), view.receive_typed()), 0);
  objptr_t<oxa::IXmlStorageNode> node;
  ASSERT_EQ(view->QueryInterface(oxa::iid_of<oxa::IXmlStorageNode>, node.receive()), 0);
  std::uint32_t line = 0, column = 0;
  ASSERT_EQ(node->GetValuePosition("a", &line, &column), 0);
  EXPECT_EQ(line, 2u);
  EXPECT_EQ(column, 3u);
  ASSERT_EQ(node->GetValuePosition("unique_id", &line, &column), 0);
  EXPECT_EQ(line, 1u);

  objptr_t<oxa::IStorage> twice;
  EXPECT_EQ(adapterFactory->CreateValuesFreeStorageAdapter(nullptr, twice.receive_typed()), oxa::eInvalidArgument);
}

}  // namespace
