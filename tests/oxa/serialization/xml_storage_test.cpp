// The XML storage as a storage node: children and values, the name buffer protocol,
// node lifetimes, CDATA text, positions, the factories' sources and targets, parse errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "oxa/ixml_storage_node.h"
#include "oxa/ixml_storage_settings.h"
#include "xml_test_support.h"

namespace {

using oxa::objptr_t;
using oxa::types::variant_t;
using oxa_test::NameOf;
using oxa_test::TextOf;

class XmlStorageTest : public oxa_test::XmlFixture {
 protected:
  objptr_t<oxa::IStorage> Child(oxa::IStorage* node, const char* name) {
    objptr_t<oxa::IStorage> child;
    EXPECT_EQ(node->OpenNode(name, child.receive_typed()), 0);
    return child;
  }
  objptr_t<oxa::IStorage> Create(oxa::IStorage* node, const char* name) {
    objptr_t<oxa::IStorage> child;
    EXPECT_EQ(node->CreateNode(name, child.receive_typed()), 0);
    return child;
  }
  void Set(oxa::IStorage* node, const char* name, std::uint32_t value) {
    variant_t v(value);
    ASSERT_EQ(node->SetValue(name, &v, nullptr), 0);
  }
  std::string Printed(oxa::IStorage* node) {
    EXPECT_EQ(node->Flush(), 0);
    return io.data;
  }

  oxa_test::MemoryIO io;
};

TEST_F(XmlStorageTest, ChildrenOfTheSameNameAreAddressedByFirstAndByIndex) {
  auto root = NewTree(&io);
  auto first = Create(root.get(), "a");
  Set(first.get(), "n", 1);
  auto second = Create(root.get(), "a");
  Set(second.get(), "n", 2);

  std::uint32_t count = 0;
  ASSERT_EQ(root->GetNodesCount(&count), 0);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(TextOf(Child(root.get(), "a").get(), "n"), "1");

  objptr_t<oxa::IStorage> byIndex;
  ASSERT_EQ(root->OpenNodeByIndex(1, byIndex.receive_typed()), 0);
  EXPECT_EQ(TextOf(byIndex.get(), "n"), "2");
  EXPECT_EQ(root->OpenNodeByIndex(2, byIndex.receive_typed()), oxa::ePathNotFound);

  ASSERT_EQ(root->DeleteNode("a"), 0);
  ASSERT_EQ(root->GetNodesCount(&count), 0);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(TextOf(Child(root.get(), "a").get(), "n"), "2");
  ASSERT_EQ(root->DeleteNode("a"), 0);
  EXPECT_EQ(root->DeleteNode("a"), oxa::ePathNotFound);
}

TEST_F(XmlStorageTest, NumericNamesAreStoredWithThePrefix) {
  auto root = NewTree(&io);
  Create(root.get(), "0001");
  char name[32];
  std::uint32_t size = sizeof name;
  ASSERT_EQ(root->GetNodeName(0, name, &size), 0);
  EXPECT_STREQ(name, "item_0001");
  EXPECT_EQ(NameOf(Child(root.get(), "0001").get()), "item_0001");
  EXPECT_EQ(NameOf(Child(root.get(), "item_0001").get()), "item_0001");
}

TEST_F(XmlStorageTest, NameBufferProtocol) {
  auto root = NewTree(&io);
  Create(root.get(), "abc");
  struct Case {
    bool buffer;
    std::uint32_t size;
    oxa::result_t result;
    std::uint32_t sizeAfter;
    const char* written;  // null: the buffer is untouched
  };
  const Case cases[] = {
      {false, 77, 0, 4, nullptr},                  // length + 1
      {true, 0, 0, 0, nullptr},                    // nothing written, size unchanged
      {true, 3, oxa::eBufferTooSmall, 3, nullptr},  // no room for the zero
      {true, 4, 0, 3, "abc"},                      // exact fit: the length without the zero
      {true, 10, 0, 3, "abc"},
  };
  for (const Case& c : cases) {
    char buffer[16] = "#########";
    std::uint32_t size = c.size;
    EXPECT_EQ(root->GetNodeName(0, c.buffer ? buffer : nullptr, &size), c.result);
    EXPECT_EQ(size, c.sizeAfter);
    EXPECT_STREQ(buffer, c.written ? c.written : "#########");
  }
  std::uint32_t size = 0;
  EXPECT_EQ(root->GetNodeName(1, nullptr, &size), oxa::ePathNotFound);
  EXPECT_EQ(root->GetValueName(0, nullptr, &size), oxa::eFileNotFound);
}

TEST_F(XmlStorageTest, BadNamesChangeNothing) {
  auto root = NewTree(&io);
  objptr_t<oxa::IStorage> child;
  variant_t one(std::uint32_t(1));
  EXPECT_EQ(root->SetValue("a b", &one, nullptr), oxa::eInvalidArgument);
  EXPECT_EQ(root->CreateNode("a/b", child.receive_typed()), oxa::eInvalidArgument);
  // Null and empty node names are failed checks.
  EXPECT_EQ(root->CreateNode("", child.receive_typed()), oxa::eUnknownException);
  EXPECT_EQ(root->CreateNode(nullptr, child.receive_typed()), oxa::eUnknownException);
  EXPECT_EQ(root->OpenNode("", child.receive_typed()), oxa::eUnknownException);
  EXPECT_EQ(root->DeleteNode(nullptr), oxa::eUnknownException);
  std::uint32_t nodes = 9, values = 9;
  ASSERT_EQ(root->GetNodesCount(&nodes), 0);
  ASSERT_EQ(root->GetValuesCount(&values), 0);
  EXPECT_EQ(nodes + values, 0u);
}

TEST_F(XmlStorageTest, ValuesAreSetReplacedRemovedAndMissingOnesKeepThePreset) {
  auto root = NewTree(&io);
  Set(root.get(), "a", 1);
  Set(root.get(), "b", 2);
  Set(root.get(), "a", 3);
  std::uint32_t count = 0;
  ASSERT_EQ(root->GetValuesCount(&count), 0);
  EXPECT_EQ(count, 2u);
  char name[8];
  std::uint32_t size = sizeof name;
  ASSERT_EQ(root->GetValueName(0, name, &size), 0);
  EXPECT_STREQ(name, "a");
  variant_t byIndex(std::uint32_t(0));
  ASSERT_EQ(root->GetValueByIndex(0, &byIndex, nullptr), 0);
  EXPECT_EQ(byIndex.get<std::uint32_t>(), 3u);

  variant_t empty;
  ASSERT_EQ(root->SetValue("a", &empty, nullptr), 0);
  variant_t preset(std::uint32_t(77));
  EXPECT_EQ(root->GetValue("a", &preset, nullptr), oxa::eFileNotFound);
  EXPECT_EQ(preset.get<std::uint32_t>(), 77u);
}

TEST_F(XmlStorageTest, OwnTextIsTheEmptyName) {
  auto root = NewTree(&io);
  variant_t text(oxa::string16_t(u"hello"));
  EXPECT_EQ(TextOf(root.get(), ""), "") << "no text reads as the empty text";
  ASSERT_EQ(root->SetValue("", &text, nullptr), 0);
  Create(root.get(), "after");
  variant_t other(oxa::string16_t(u"again"));
  ASSERT_EQ(root->SetValue("", &other, nullptr), 0);
  EXPECT_EQ(TextOf(root.get(), ""), "again");
  EXPECT_EQ(Printed(root.get()), "<root>\n    <after />\n    again\n</root>\n");
}

TEST_F(XmlStorageTest, CDataTextWhenAskedAndPossible) {
  auto root = NewTree(&io);
  objptr_t<oxa::IXmlStorageSettings> settings;
  ASSERT_EQ(root->QueryInterface(oxa::iid_of<oxa::IXmlStorageSettings>, settings.receive()), 0);
  ASSERT_EQ(settings->SetSettings(oxa::kXmlStorageCDataText), 0);
  auto plain = Create(root.get(), "plain");
  auto marked = Create(root.get(), "marked");
  auto closer = Create(root.get(), "closer");
  variant_t simple(oxa::string16_t(u"abc"));
  variant_t less(oxa::string16_t(u"a<b"));
  variant_t end(oxa::string16_t(u"a]]>b<"));
  ASSERT_EQ(plain->SetValue("", &simple, nullptr), 0);
  ASSERT_EQ(marked->SetValue("", &less, nullptr), 0);
  ASSERT_EQ(closer->SetValue("", &end, nullptr), 0);
  const std::string printed = Printed(root.get());
  EXPECT_NE(printed.find("<plain>abc</plain>"), std::string::npos) << printed;
  EXPECT_NE(printed.find("<![CDATA[a<b]]>"), std::string::npos) << printed;
  EXPECT_NE(printed.find("a]]&gt;b&lt;"), std::string::npos) << printed;
  // Children inherit the word of the node that made them.
  std::uint32_t flags = 0;
  objptr_t<oxa::IXmlStorageSettings> childSettings;
  ASSERT_EQ(marked->QueryInterface(oxa::iid_of<oxa::IXmlStorageSettings>, childSettings.receive()), 0);
  ASSERT_EQ(childSettings->GetSettings(&flags), 0);
  EXPECT_EQ(flags, oxa::kXmlStorageCDataText);
}

TEST_F(XmlStorageTest, ChildOutlivesTheRootReferenceAndFlushesTheWholeTree) {
  objptr_t<oxa::IStorage> child;
  {
    auto root = NewTree(&io, "top");
    child = Create(root.get(), "c");
    Set(root.get(), "r", 1);
  }
  EXPECT_EQ(io.writes, 0) << "the child still holds the tree";
  Set(child.get(), "x", 2);
  ASSERT_EQ(child->Flush(), 0);
  EXPECT_EQ(io.data, "<top r=\"1\">\n    <c x=\"2\" />\n</top>\n");
  const int writes = io.writes;
  child = nullptr;  // clean tree: nothing more to write
  EXPECT_EQ(io.writes, writes);
}

// A node whose element was deleted through its parent answers "not found" instead of
// touching freed memory.
TEST_F(XmlStorageTest, NodesOfADeletedSubtreeAreDetached) {
  auto root = NewTree(&io);
  auto parent = Create(root.get(), "p");
  auto grandchild = Create(parent.get(), "g");
  auto openedAgain = Child(root.get(), "p");
  ASSERT_EQ(root->DeleteNode("p"), 0);
  std::uint32_t count = 0;
  variant_t v(std::uint32_t(1));
  objptr_t<oxa::IStorage> more;
  EXPECT_EQ(parent->GetNodesCount(&count), oxa::ePathNotFound);
  EXPECT_EQ(openedAgain->GetValuesCount(&count), oxa::eUnexpected);
  EXPECT_EQ(grandchild->SetValue("a", &v, nullptr), oxa::ePathNotFound);
  EXPECT_EQ(grandchild->CreateNode("z", more.receive_typed()), oxa::ePathNotFound);
  EXPECT_EQ(Printed(root.get()), "<root />\n");
}

TEST_F(XmlStorageTest, PositionsOfParsedNodesAndAttributes) {
  auto root = Parse("<r>\n  <c x=\"1\"  y=\"2\"/>\n</r>");
  auto c = Child(root.get(), "c");
  objptr_t<oxa::IXmlStorageNode> node;
  ASSERT_EQ(c->QueryInterface(oxa::iid_of<oxa::IXmlStorageNode>, node.receive()), 0);
  std::uint32_t line = 0, column = 0;
  ASSERT_EQ(node->GetNodePosition(&line, &column), 0);
  EXPECT_EQ(line, 2u);
  EXPECT_EQ(column, 3u);
  ASSERT_EQ(node->GetValuePosition("y", &line, &column), 0);
  EXPECT_EQ(line, 2u);
  EXPECT_EQ(column, 13u);
  EXPECT_EQ(node->GetValuePosition("z", &line, &column), oxa::eNotFound);

  // Read-only trees still take values in memory; new ones have no position.
  variant_t v(std::uint32_t(5));
  ASSERT_EQ(c->SetValue("n", &v, nullptr), 0);
  ASSERT_EQ(node->GetValuePosition("n", &line, &column), 0);
  EXPECT_EQ(line + column, 0u);
}

TEST_F(XmlStorageTest, ReadOnlyTreesRefuseStructureChangesAndNeverWrite) {
  auto root = Parse("<r a=\"1\"><c/></r>");
  objptr_t<oxa::IStorage> child;
  EXPECT_EQ(root->CreateNode("n", child.receive_typed()), oxa::eFail);
  EXPECT_EQ(root->DeleteNode("c"), oxa::eFail);
  EXPECT_EQ(root->Flush(), 0);

  oxa::string16_t source(u"<doc v=\"1\"/>");
  objptr_t<oxa::IStorage> tree;
  ASSERT_EQ(factory->CreateXmlStorageFromString(&source, 1, tree.receive_typed()), 0);
  Set(tree.get(), "v", 2);
  ASSERT_EQ(tree->Flush(), 0);
  tree = nullptr;
  EXPECT_TRUE(source == oxa::string16_t(u"<doc v=\"1\"/>"));
}

TEST_F(XmlStorageTest, StringTargetReceivesThePrintedDocument) {
  oxa::string16_t source(u"<doc v=\"1\"/>");
  objptr_t<oxa::IStorage> tree;
  ASSERT_EQ(factory->CreateXmlStorageFromString(&source, 0, tree.receive_typed()), 0);
  Set(tree.get(), "v", 2);
  ASSERT_EQ(tree->Flush(), 0);
  EXPECT_TRUE(source == oxa::string16_t(u"<doc v=\"2\" />\n"));

  oxa::string16_t empty;
  ASSERT_EQ(factory->CreateXmlStorageFromString(&empty, 0, tree.receive_typed()), 0);
  tree = nullptr;  // a new document is modified: written on release
  EXPECT_TRUE(empty == oxa::string16_t(u"<root />\n"));
  EXPECT_EQ(factory->CreateXmlStorageFromString(&source, 0, nullptr), oxa::eUnknownException);
}

TEST_F(XmlStorageTest, EmptySources) {
  objptr_t<oxa::IStorage> tree;
  // Writable: a new document "root", modified, written when released.
  ASSERT_EQ(factory->CreateXmlStorageFromIOObject(&io, 0, tree.receive_typed()), 0);
  EXPECT_EQ(NameOf(tree.get()), "root");
  tree = nullptr;
  EXPECT_EQ(io.data, "<root />\n");
  EXPECT_EQ(io.flushes, 1);

  oxa_test::MemoryIO empty;
  EXPECT_EQ(factory->CreateXmlStorageFromIOObject(&empty, 1, tree.receive_typed()), oxa::eFail);
  EXPECT_EQ(factory2->CreateXmlStorageFromIO(&empty, 0, tree.receive_typed()), oxa::eUnknownException);
  EXPECT_FALSE(tree);
}

TEST_F(XmlStorageTest, TheDocumentedExampleLayout) {
  auto root = NewTree(&io, "settings");
  Set(root.get(), "unique_id", 4660);
  Set(root.get(), "a", 5);
  variant_t b(oxa::string16_t(u"x"));
  ASSERT_EQ(root->SetValue("b", &b, nullptr), 0);
  auto v = Create(root.get(), "v");
  Set(v.get(), "0000", 7);
  Set(v.get(), "0001", 8);
  EXPECT_EQ(Printed(root.get()),
            "<settings unique_id=\"4660\" a=\"5\" b=\"x\">\n"
            "    <v item_0000=\"7\" item_0001=\"8\" />\n"
            "</settings>\n");
}

TEST_F(XmlStorageTest, ParseErrorsReportTheParsersIdRowAndColumn) {
  struct Case {
    const char* text;
    std::uint32_t line;
    std::uint32_t column;
    std::uint32_t kind;
  };
  const Case cases[] = {
      {"<a>\n  <b>\n</a>", 3, 1, 7},                // end tag that does not match (id 8)
      {"<a></b>", 1, 4, 7},                          // the same on one line
      {"<a>\n  <b x=\"1\" x></b></a>", 2, 13, 5},   // attribute without a value (id 6)
      {"   ", 0, 0, 2},                              // nothing but blanks: empty document (id 12)
      {"<a", 1, 2, 3},                               // element name not finished (id 4)
      {"<a><!-- open", 0, 0, 4},                     // unterminated comment inside a value (id 5)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    oxa_test::MemoryIO source;
    source.data = c.text;
    oxa::XmlParseError error;
    objptr_t<oxa::IStorage> tree;
    EXPECT_EQ(factory2->CreateXmlStorageFromIO(&source, 0, tree.receive_typed(), &error), oxa::eMediaError);
    EXPECT_FALSE(tree);
    EXPECT_FALSE(error.description.empty());
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.column, c.column);
    EXPECT_EQ(error.kind, c.kind);
  }
  // No root element at all.
  objptr_t<oxa::IStorage> tree;
  EXPECT_EQ(factory->CreateXmlStorageFromCStr("<?xml version=\"1.0\"?>", tree.receive_typed()), oxa::eMediaError);
}

TEST(XmlParseErrorKinds, MapTheParsersIds) {
  const std::uint32_t expected[] = {0, 1, 1, 1, 3, 4, 5, 6, 7, 8, 1, 9, 2, 11, 1, 10, 1, 1, 1};
  for (int id = 0; id < static_cast<int>(std::size(expected)); ++id)
    EXPECT_EQ(oxa::services::xml::ParseErrorKind(id), expected[id]) << id;
  EXPECT_EQ(oxa::services::xml::ParseErrorKind(-1), 1u);
}

TEST_F(XmlStorageTest, FailedReadIsReportedWithItsCode) {
  oxa_test::MemoryIO source;
  source.data = "<a/>";
  source.failRead = oxa::eAccessDenied;
  oxa::XmlParseError error;
  objptr_t<oxa::IStorage> tree;
  EXPECT_EQ(factory2->CreateXmlStorageFromIO(&source, 0, tree.receive_typed(), &error), oxa::eAccessDenied);
  const std::u16string prefix = u"Can't read from IO object. Error code: ";
  ASSERT_GT(error.description.size(), prefix.size());
  EXPECT_EQ(std::u16string(error.description.data(), prefix.size()), prefix);
}

TEST_F(XmlStorageTest, IOTargetIsRewrittenWhole) {
  io.data = "<doc a=\"1\">" + std::string(200, ' ') + "</doc>";
  objptr_t<oxa::IStorage> tree;
  ASSERT_EQ(factory->CreateXmlStorageFromIOObject(&io, 0, tree.receive_typed()), 0);
  Set(tree.get(), "a", 2);
  tree = nullptr;  // modified: flushed on release
  EXPECT_EQ(io.data, "<doc a=\"2\" />\n");
  EXPECT_EQ(io.flushes, 1);
}

TEST_F(XmlStorageTest, FailedFlushOnReleaseIsTraced) {
  oxa_test::MemoryIO failing;
  failing.failWrite = oxa::eOutOfSpace;
  {
    auto tree = NewTree(&failing);
    Set(tree.get(), "a", 1);
    EXPECT_EQ(tree->Flush(), oxa::eOutOfSpace);
  }
  const auto lines = tracer.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("80000062"), std::string::npos) << lines[0];
}

}  // namespace

namespace {

std::string Nested(std::uint32_t depth, const char* open = "<a>") {
  std::string s;
  for (std::uint32_t i = 0; i < depth; ++i) s += open;
  for (std::uint32_t i = 0; i < depth; ++i) s += "</a>";
  return s;
}

// Deep nesting from outside would overflow the parser's recursion: it is refused up front.
TEST_F(XmlStorageTest, NestingDeeperThanTheLimitIsAParseError) {
  const std::uint32_t limit = oxa::services::xml::kMaxElementDepth;
  oxa::objptr_t<oxa::IStorage> tree;
  const std::string deepest = Nested(limit);
  EXPECT_EQ(factory->CreateXmlStorageFromCStr(deepest.c_str(), tree.receive_typed()), 0);

  oxa_test::MemoryIO source;
  source.data = "<r>\n" + Nested(limit) + "</r>";
  oxa::XmlParseError error;
  EXPECT_EQ(factory2->CreateXmlStorageFromIO(&source, 0, tree.receive_typed(), &error), oxa::eMediaError);
  EXPECT_EQ(error.line, 2u);
  EXPECT_EQ(error.column, 1u + 3u * (limit - 1));
  EXPECT_EQ(error.kind, 1u);

  const std::string million = Nested(100000);
  EXPECT_EQ(factory->CreateXmlStorageFromCStr(million.c_str(), tree.receive_typed()), oxa::eMediaError);
}

TEST(XmlNesting, TagsCommentsAndQuotedValues) {
  struct Case {
    const char* text;
    std::uint32_t limit;
    bool within;
  };
  const Case cases[] = {
      {"<a><b/><c/></a>", 1, true},
      {"<a><b></b></a>", 1, false},
      {"<a><b x='>' /></a>", 1, true},
      {"<a><b x=\"/\"></b></a>", 1, false},
      {"<a><!-- <b> <c> --></a>", 1, true},
      {"<a><![CDATA[<b><c>]]></a>", 1, true},
      {"<?xml version=\"1.0\"?><!DOCTYPE a><a/>", 1, true},
      {"<a><b /></a>", 1, true},
  };
  for (const Case& c : cases) {
    std::uint32_t line = 0, column = 0;
    EXPECT_EQ(oxa::services::xml::NestingWithin(c.text, c.limit, &line, &column), c.within) << c.text;
  }
}

}  // namespace
