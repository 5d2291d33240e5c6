// Serializable data storage over a JSON tree with the real storage serializer: saving,
// replacing, loading, enumerating and removing objects; a failed write keeps the object
// stored before.
#include <gtest/gtest.h>

#include <string>

#include "json_test_support.h"
#include "oxa/iserializable_data_storage.h"
#include "oxa/iserializable_data_storage_factory.h"
#include "oxa/ijson_storage_factory.h"
#include "oxa/ijson_storage_factory2.h"
#include "oxa/iobject_factory.h"
#include "oxa/rtl/ser_descriptor_macros.h"
#include "serializable_data_storage.h"
#include "storage_serializer.h"
#include "xml_storage_factory.h"

namespace sds_test {
struct Record {
  std::uint32_t count = 0;
  oxa::string16_t title;
};
}  // namespace sds_test

OXA_SER_DECLARE(sds_test::Record, 0x5d5a0001u);
OXA_SER_DEFINE(sds_test::Record, "Record", OXA_SER_FIELD(count), OXA_SER_FIELD(title));

namespace oxa::services {
// The module's class-id chain (declared in the system area's class_id_tables.h).
result_t GetModuleObjectFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out);
}  // namespace oxa::services

namespace {

using oxa::IStorage;
using oxa::objptr_t;
using oxa::result_t;
using oxa::string16_t;
using sds_test::Record;
using namespace oxa_test;

// Delegates to the real serializer; when told to, writes part of the object and fails.
class FlakySerializer : public StackObject<oxa::IStorageSerializer> {
 public:
  explicit FlakySerializer(oxa::IStorageSerializer* real) : real_(real) {}

  result_t Serialize(IStorage* node, const void* object, const oxa::SerObjDescriptor* descriptor) override {
    return real_->Serialize(node, object, descriptor);
  }
  result_t Serialize(const oxa::anydescrptr_t* object, IStorage* node) override {
    if (!fail) return real_->Serialize(object, node);
    oxa::types::variant_t partial(std::uint32_t{99});
    node->SetValue("partial", &partial, nullptr);
    return oxa::eMediaError;
  }
  result_t Deserialize(IStorage* node, void** object, const oxa::SerObjDescriptor** descriptor) override {
    return real_->Deserialize(node, object, descriptor);
  }
  result_t Deserialize(oxa::anydescrptr_t* object, IStorage* node) override {
    return real_->Deserialize(object, node);
  }

  bool fail = false;

 private:
  oxa::IStorageSerializer* real_;
};

class SerializableDataStorageTest : public JsonFixture {
 protected:
  void SetUp() override {
    JsonFixture::SetUp();
    metaInfo.RegisterMetaInfo(&oxa::ser_descriptor_traits<Record>::descriptor);
    ASSERT_EQ(oxa::CreateObject(&locator, serializer, static_cast<oxa::IMetaInfoProvider*>(&metaInfo), false), 0);
    flaky = std::make_unique<FlakySerializer>(serializer.get());
    locator.Add(oxa::iid_of<oxa::IStorageSerializer>, flaky.get());
    ASSERT_EQ(oxa::CreateObject(&locator, factory), 0);
    settings.blockIndent = settings.itemIndent = -1;
    document = NewDocument(&settings);
    ASSERT_EQ(factory->CreateDataStorage(document.get(), store.receive_typed()), 0);
  }

  oxa::anydescrptr_t Make(std::uint32_t count, const char16_t* title) {
    const oxa::SerObjDescriptor* d = &oxa::ser_descriptor_traits<Record>::descriptor;
    auto* record = static_cast<Record*>(d->helper->Create(nullptr, &allocator));
    record->count = count;
    record->title = string16_t(title);
    return oxa::anydescrptr_t(record, d, &allocator);
  }

  // The record stored under name (count 0 and "?" when the load fails).
  std::pair<result_t, Record> Load(const char16_t* name) {
    oxa::anydescrptr_t out = Make(0, u"?");
    const result_t r = store->LoadObject(string16_t(name), &out);
    return {r, *static_cast<Record*>(out.object())};
  }

  std::string Text() { return Written(document.get()); }

  TestMetaInfo metaInfo;
  objptr_t<oxa::Object<oxa::services::StorageSerializer, oxa::SimpleObjectFactory>> serializer;
  std::unique_ptr<FlakySerializer> flaky;
  objptr_t<oxa::Object<oxa::SerializableDataStorageFactory, oxa::LocatorObjectFactory>> factory;
  oxa::JsonStorageSettings settings;
  objptr_t<JsonRoot> document;
  objptr_t<oxa::ISerializableDataStorage> store;
};

TEST_F(SerializableDataStorageTest, SaveLoadReplaceAndRemove) {
  auto first = Make(1, u"one");
  ASSERT_EQ(store->SaveObject(string16_t(u"a"), &first), 0);
  auto second = Make(2, u"two");
  ASSERT_EQ(store->SaveObject(string16_t(u"b"), &second), 0);
  EXPECT_EQ(Text(), "{\"a\":{\"unique_id\":1566179329,\"count\":1,\"title\":\"one\"},"
                    "\"b\":{\"unique_id\":1566179329,\"count\":2,\"title\":\"two\"}}");

  // Saving under a name again leaves one node holding the new object, moved to the end.
  auto replaced = Make(3, u"three");
  ASSERT_EQ(store->SaveObject(string16_t(u"a"), &replaced), 0);
  EXPECT_EQ(Text(), "{\"b\":{\"unique_id\":1566179329,\"count\":2,\"title\":\"two\"},"
                    "\"a\":{\"unique_id\":1566179329,\"count\":3,\"title\":\"three\"}}");
  auto [r, a] = Load(u"a");
  ASSERT_EQ(r, 0);
  EXPECT_EQ(a.count, 3u);
  EXPECT_EQ(std::u16string(a.title.view()), u"three");

  EXPECT_EQ(store->HasObject(string16_t(u"a")), 0);
  EXPECT_EQ(store->HasObject(string16_t(u"zz")), 1);
  EXPECT_EQ(Load(u"zz").first, oxa::eNotFound);
  EXPECT_EQ(store->RemoveObject(string16_t(u"a")), 0);
  EXPECT_EQ(store->RemoveObject(string16_t(u"a")), oxa::eNotFound);
  EXPECT_EQ(Text(), "{\"b\":{\"unique_id\":1566179329,\"count\":2,\"title\":\"two\"}}");
}

TEST_F(SerializableDataStorageTest, AFailedWriteKeepsTheOldObject) {
  auto old = Make(1, u"old");
  ASSERT_EQ(store->SaveObject(string16_t(u"a"), &old), 0);
  auto other = Make(2, u"other");
  ASSERT_EQ(store->SaveObject(string16_t(u"b"), &other), 0);

  flaky->fail = true;
  auto fresh = Make(5, u"new");
  EXPECT_EQ(store->SaveObject(string16_t(u"a"), &fresh), oxa::eMediaError);
  flaky->fail = false;

  auto [r, a] = Load(u"a");
  ASSERT_EQ(r, 0);
  EXPECT_EQ(a.count, 1u);
  EXPECT_EQ(std::u16string(a.title.view()), u"old");
  // One node per name and nothing of the half-written object.
  std::uint32_t nodes = 0;
  ASSERT_EQ(document->GetNodesCount(&nodes), 0);
  EXPECT_EQ(nodes, 2u);
  EXPECT_EQ(Text().find("partial"), std::string::npos) << Text();

  // A failed first write of a name leaves nothing behind.
  flaky->fail = true;
  EXPECT_EQ(store->SaveObject(string16_t(u"c"), &fresh), oxa::eMediaError);
  flaky->fail = false;
  EXPECT_EQ(store->HasObject(string16_t(u"c")), 1);
}

TEST_F(SerializableDataStorageTest, AFailedWriteKeepsTheOldObjectInAnXmlTree) {
  objptr_t<oxa::Object<oxa::services::XmlStorageFactory2, oxa::SimpleObjectFactory>> xmlFactory;
  ASSERT_EQ(oxa::CreateObject(&locator, xmlFactory), 0);
  JsonMemoryIO io;
  const char* rootName = "objects";
  objptr_t<IStorage> tree;
  ASSERT_EQ(xmlFactory->CreateXmlStorageForIO(&io, &rootName, tree.receive_typed()), 0);
  objptr_t<oxa::ISerializableDataStorage> xmlStore;
  ASSERT_EQ(factory->CreateDataStorage(tree.get(), xmlStore.receive_typed()), 0);

  auto old = Make(41, u"old <&> text");
  ASSERT_EQ(xmlStore->SaveObject(string16_t(u"policy"), &old), 0);
  flaky->fail = true;
  auto fresh = Make(5, u"new");
  EXPECT_EQ(xmlStore->SaveObject(string16_t(u"policy"), &fresh), oxa::eMediaError);
  flaky->fail = false;

  oxa::anydescrptr_t out = Make(0, u"?");
  ASSERT_EQ(xmlStore->LoadObject(string16_t(u"policy"), &out), 0);
  EXPECT_EQ(static_cast<Record*>(out.object())->count, 41u);
  EXPECT_EQ(std::u16string(static_cast<Record*>(out.object())->title.view()), u"old <&> text");
  std::uint32_t nodes = 0;
  ASSERT_EQ(tree->GetNodesCount(&nodes), 0);
  EXPECT_EQ(nodes, 1u);

  // And a successful save replaces it.
  ASSERT_EQ(xmlStore->SaveObject(string16_t(u"policy"), &fresh), 0);
  ASSERT_EQ(xmlStore->LoadObject(string16_t(u"policy"), &out), 0);
  EXPECT_EQ(static_cast<Record*>(out.object())->count, 5u);
  ASSERT_EQ(tree->GetNodesCount(&nodes), 0);
  EXPECT_EQ(nodes, 1u);
}

TEST_F(SerializableDataStorageTest, EnumerationWalksChildNodesByPosition) {
  objptr_t<oxa::ISerializableDataStorageEnumerator> e;
  ASSERT_EQ(store->CreateEnumerator(e.receive_typed()), 0);
  string16_t name;
  EXPECT_EQ(e->GetCurrentName(&name), oxa::eInvalidIndex);
  EXPECT_EQ(e->MoveNext(), 1);
  EXPECT_EQ(e->GetCurrentName(&name), oxa::eInvalidIndex);

  // Names outside ASCII and outside the Basic Multilingual Plane come back unchanged.
  const std::u16string names[] = {u"plain", u"caf\u00e9 \u20ac", u"smile \U0001F600"};
  std::uint32_t n = 10;
  for (const auto& each : names) {
    auto record = Make(n++, u"x");
    ASSERT_EQ(store->SaveObject(string16_t(each.c_str()), &record), 0);
  }
  EXPECT_NE(Text().find("smile \xed\xa0\xbd\xed\xb8\x80"), std::string::npos)
      << "each surrogate is stored as its own three-byte sequence";

  ASSERT_EQ(e->Reset(), 0);
  std::uint32_t expected = 10;
  for (const auto& each : names) {
    ASSERT_EQ(e->MoveNext(), 0);
    ASSERT_EQ(e->GetCurrentName(&name), 0);
    EXPECT_EQ(std::u16string(name.view()), each);
    oxa::anydescrptr_t out = Make(0, u"");
    string16_t loadedName;
    ASSERT_EQ(e->LoadCurrent(&loadedName, &out), 0);
    EXPECT_EQ(std::u16string(loadedName.view()), each);
    EXPECT_EQ(static_cast<Record*>(out.object())->count, expected++);
  }
  EXPECT_EQ(e->MoveNext(), 1);
  EXPECT_EQ(e->LoadCurrent(&name, nullptr), oxa::eInvalidIndex);

  // RemoveAll takes every child node and leaves the node's values.
  oxa::types::variant_t keep(std::uint32_t{7});
  ASSERT_EQ(document->SetValue("keep", &keep, nullptr), 0);
  ASSERT_EQ(store->RemoveAll(), 0);
  std::uint32_t nodes = 9, values = 0;
  ASSERT_EQ(document->GetNodesCount(&nodes), 0);
  ASSERT_EQ(document->GetValuesCount(&values), 0);
  EXPECT_EQ(nodes, 0u);
  EXPECT_EQ(values, 1u);
}

TEST_F(SerializableDataStorageTest, FactoryRefusesANullNodeAndAMissingSerializer) {
  objptr_t<oxa::ISerializableDataStorage> none;
  EXPECT_EQ(factory->CreateDataStorage(nullptr, none.receive_typed()), oxa::eInvalidArgument);
  EXPECT_FALSE(none);
  EXPECT_EQ(factory->CreateDataStorage(document.get(), nullptr), oxa::eInvalidArgument);

  locator.services.erase(oxa::iid_of<oxa::IStorageSerializer>);
  EXPECT_EQ(factory->CreateDataStorage(document.get(), none.receive_typed()), oxa::eNoInterface);
  EXPECT_FALSE(none);
  objptr_t<oxa::IObject> asked;
  EXPECT_EQ(factory->QueryInterface(0x12345678u, asked.receive()), oxa::eNoInterface);
}

TEST_F(SerializableDataStorageTest, TheModuleServesBothFactories) {
  objptr_t<oxa::IObjectFactory> classFactory;
  ASSERT_EQ(oxa::services::GetModuleObjectFactory(&locator, oxa::kClsidSerializableDataStorageFactory,
                                                  classFactory.receive_typed()),
            0);
  objptr_t<oxa::ISerializableDataStorageFactory> dataFactory;
  ASSERT_EQ(classFactory->CreateInstance(&locator, oxa::iid_of<oxa::ISerializableDataStorageFactory>,
                                         dataFactory.receive()),
            0);
  objptr_t<oxa::ISerializableDataStorage> made;
  EXPECT_EQ(dataFactory->CreateDataStorage(document.get(), made.receive_typed()), 0);

  ASSERT_EQ(oxa::services::GetModuleObjectFactory(&locator, oxa::kClsidJsonStorageFactory,
                                                  classFactory.receive_typed()),
            0);
  objptr_t<oxa::IJsonStorageFactory2> json2;
  ASSERT_EQ(classFactory->CreateInstance(&locator, oxa::iid_of<oxa::IJsonStorageFactory2>, json2.receive()), 0);
  objptr_t<oxa::IJsonStorageFactory> json;
  EXPECT_EQ(json2->QueryInterface(oxa::iid_of<oxa::IJsonStorageFactory>, json.receive()), 0);
  objptr_t<oxa::IObject> primary;
  ASSERT_EQ(json2->QueryInterface(0, primary.receive()), 0);
  EXPECT_EQ(static_cast<void*>(primary.get()), static_cast<void*>(json.get()));
  JsonMemoryIO io;
  objptr_t<IStorage> doc;
  EXPECT_EQ(json->CreateJsonStorage(&io, nullptr, doc.receive_typed()), 0);
}

}  // namespace
