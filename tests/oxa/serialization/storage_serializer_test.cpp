// The storage serializer: tree shape of described structures, and round trips of a
// structure with nested, optional, variant, vector and polymorphic members through XML
// text and through the values-free layout.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "oxa/ierror_info.h"
#include "oxa/istorage_serializer_error_context.h"
#include "oxa/rtl/optional.h"
#include "oxa/rtl/ser_descriptor_macros.h"
#include "oxa/serialization/serobj_sync_registrar.h"
#include "storage_serializer.h"
#include "values_free_storage_adapter.h"
#include "xml_test_support.h"

namespace ss_test {

struct Example {
  std::uint32_t a = 0;
  oxa::string16_t b;
  oxa::types::vector_t<std::uint32_t> v;
};

struct Point {
  std::uint32_t x = 0;
  std::int32_t y = 0;
};

struct Shape {
  virtual ~Shape() = default;
  oxa::string16_t label;
};

struct Circle : Shape {
  std::uint32_t radius = 0;
};

struct Keyed {
  oxa::string16_t key;
  std::uint32_t value = 0;
};

struct Outer {
  Point where;
};

struct Boxed {
  oxa::types::variant_t held;
};

struct Everything {
  std::uint32_t a = 5;
  oxa::string16_t text;
  oxa::string8_t narrow;
  bool flag = false;
  double ratio = 0;
  std::int64_t big = 0;
  std::int8_t small = 0;
  oxa::types::byte_vector_t blob;
  std::uint8_t fixed[4] = {};
  Point where;
  oxa::optional_t<std::uint32_t> maybe;
  oxa::optional_t<std::uint32_t> absent;
  oxa::types::variant_t any;
  oxa::types::variant_t nothing;
  oxa::types::vector_t<std::uint32_t> numbers;
  oxa::types::vector_t<oxa::string16_t> words;
  oxa::types::vector_t<Point> points;
  oxa::types::vector_t<Keyed> keyed;
  oxa::anydescrptr_t shape;
  oxa::anydescrptr_t none;
  oxa::types::vector_t<oxa::anydescrptr_t> shapes;
};

constexpr oxa::SerFieldDescriptor KeyField() {
  oxa::SerFieldDescriptor f = oxa::ser::MakeField<oxa::string16_t>("key", offsetof(Keyed, key));
  f.flags |= oxa::serflag::kKeyField;
  return f;
}

}  // namespace ss_test

OXA_SER_DECLARE(ss_test::Example, 0x1234u);
OXA_SER_DEFINE(ss_test::Example, "Example", OXA_SER_FIELD(a), OXA_SER_FIELD(b), OXA_SER_FIELD(v));
OXA_SER_DECLARE(ss_test::Point, 0x5e000001u);
OXA_SER_DEFINE(ss_test::Point, "Point", OXA_SER_FIELD(x), OXA_SER_FIELD(y));
OXA_SER_DECLARE(ss_test::Shape, 0x5e000002u);
OXA_SER_DEFINE(ss_test::Shape, "Shape", OXA_SER_FIELD(label));
OXA_SER_DECLARE(ss_test::Circle, 0x5e000003u);
OXA_SER_DEFINE(ss_test::Circle, "Circle", OXA_SER_BASE(ss_test::Shape), OXA_SER_FIELD(radius));
OXA_SER_DECLARE(ss_test::Keyed, 0x5e000004u);
OXA_SER_DEFINE(ss_test::Keyed, "Keyed", ss_test::KeyField(), OXA_SER_FIELD(value));
OXA_SER_DECLARE(ss_test::Outer, 0x5e000006u);
OXA_SER_DEFINE(ss_test::Outer, "Outer", OXA_SER_FIELD(where));
OXA_SER_DECLARE(ss_test::Boxed, 0x5e000007u);
OXA_SER_DEFINE(ss_test::Boxed, "Boxed", OXA_SER_FIELD(held));
OXA_SER_DECLARE(ss_test::Everything, 0x5e000005u);
OXA_SER_DEFINE(ss_test::Everything, "Everything", OXA_SER_FIELD(a), OXA_SER_FIELD(text), OXA_SER_FIELD(narrow),
               OXA_SER_FIELD(flag), OXA_SER_FIELD(ratio), OXA_SER_FIELD(big), OXA_SER_FIELD(small),
               OXA_SER_FIELD(blob), OXA_SER_FIELD(fixed), OXA_SER_FIELD(where), OXA_SER_FIELD(maybe),
               OXA_SER_FIELD(absent), OXA_SER_FIELD(any), OXA_SER_FIELD(nothing), OXA_SER_FIELD(numbers),
               OXA_SER_FIELD(words), OXA_SER_FIELD(points), OXA_SER_FIELD(keyed),
               OXA_SER_DESCRIBED_PTR(shape, 0x5e000002u), OXA_SER_DESCRIBED_PTR(none, 0x5e000002u),
               OXA_SER_FIELD(shapes));

namespace {

using oxa::objptr_t;
using oxa::result_t;
using oxa::string16_t;
using oxa::types::variant_t;
using namespace ss_test;

class StorageSerializerTest : public oxa_test::XmlFixture {
 protected:
  void SetUp() override {
    XmlFixture::SetUp();
    ASSERT_EQ(registrar.Init(), 0);
    locator.Add(oxa::iid_of<oxa::IMetaInfoProvider>, &registrar);
    for (const oxa::SerObjDescriptor* d :
         {oxa::GetSerDescriptor<Example>(), oxa::GetSerDescriptor<Point>(), oxa::GetSerDescriptor<Shape>(),
          oxa::GetSerDescriptor<Circle>(), oxa::GetSerDescriptor<Keyed>(), oxa::GetSerDescriptor<Everything>()})
      registrar.RegisterMetaInfo(d);
    ASSERT_EQ(oxa::CreateObject(&locator, serializer), 0);
    ASSERT_EQ(oxa::CreateObject(&locator, adapters), 0);
  }
  void TearDown() override {
    serializer = nullptr;
    registrar.Destroy();
  }

  oxa::IStorageSerializer* V1() { return static_cast<oxa::IStorageSerializer*>(serializer.get()); }
  oxa::IStorageSerializer2* V2() { return static_cast<oxa::IStorageSerializer2*>(serializer.get()); }

  oxa::anydescrptr_t NewCircle(const char16_t* label, std::uint32_t radius) {
    const oxa::SerObjDescriptor* d = oxa::GetSerDescriptor<Circle>();
    auto* c = static_cast<Circle*>(d->helper->Create(nullptr, &allocator));
    c->label = label;
    c->radius = radius;
    return oxa::anydescrptr_t(c, d, &allocator);
  }

  Everything Filled() {
    Everything e;
    e.a = 7;
    e.text = u"tab\tline\nquote\"<&>";
    e.narrow = "n\xc3\xa4rrow";
    e.flag = true;
    e.ratio = -1.25e-7;
    e.big = -5;
    e.small = -3;
    e.blob.push_back(0x00);
    e.blob.push_back(0xab);
    e.fixed[0] = 1;
    e.fixed[3] = 0xff;
    e.where.x = 10;
    e.where.y = -20;
    e.maybe = 42u;
    e.any.set(string16_t(u"inside"));
    e.numbers.push_back(1);
    e.numbers.push_back(2);
    e.numbers.push_back(3);
    e.words.push_back(string16_t(u"one"));
    e.words.push_back(string16_t(u"two"));
    Point p;
    p.x = 1;
    e.points.push_back(p);
    p.x = 2;
    p.y = 3;
    e.points.push_back(p);
    Keyed k;
    k.key = u"alpha";
    k.value = 1;
    e.keyed.push_back(k);
    k.key = u"beta";
    k.value = 2;
    e.keyed.push_back(k);
    e.shape = NewCircle(u"round", 9);
    e.shapes.push_back(NewCircle(u"first", 1));
    e.shapes.push_back(NewCircle(u"second", 2));
    return e;
  }

  static void ExpectSame(const Everything& x, const Everything& y) {
    EXPECT_EQ(x.a, y.a);
    EXPECT_TRUE(x.text == y.text);
    EXPECT_TRUE(x.narrow == y.narrow);
    EXPECT_EQ(x.flag, y.flag);
    EXPECT_EQ(x.ratio, y.ratio);
    EXPECT_EQ(x.big, y.big);
    EXPECT_EQ(x.small, y.small);
    ASSERT_EQ(x.blob.size(), y.blob.size());
    for (std::uint32_t i = 0; i < x.blob.size(); ++i) EXPECT_EQ(x.blob[i], y.blob[i]);
    EXPECT_EQ(0, std::memcmp(x.fixed, y.fixed, sizeof x.fixed));
    EXPECT_EQ(x.where.x, y.where.x);
    EXPECT_EQ(x.where.y, y.where.y);
    ASSERT_EQ(x.maybe.has_value(), y.maybe.has_value());
    if (x.maybe) EXPECT_EQ(*x.maybe, *y.maybe);
    EXPECT_EQ(x.absent.has_value(), y.absent.has_value());
    ASSERT_EQ(x.any.type(), y.any.type());
    EXPECT_TRUE(x.any.get<string16_t>() == y.any.get<string16_t>());
    EXPECT_EQ(x.nothing.type(), y.nothing.type());
    ASSERT_EQ(x.numbers.size(), y.numbers.size());
    for (std::uint32_t i = 0; i < x.numbers.size(); ++i) EXPECT_EQ(x.numbers[i], y.numbers[i]);
    ASSERT_EQ(x.words.size(), y.words.size());
    for (std::uint32_t i = 0; i < x.words.size(); ++i) EXPECT_TRUE(x.words[i] == y.words[i]);
    ASSERT_EQ(x.points.size(), y.points.size());
    for (std::uint32_t i = 0; i < x.points.size(); ++i) {
      EXPECT_EQ(x.points[i].x, y.points[i].x);
      EXPECT_EQ(x.points[i].y, y.points[i].y);
    }
    ASSERT_EQ(x.keyed.size(), y.keyed.size());
    for (std::uint32_t i = 0; i < x.keyed.size(); ++i) {
      EXPECT_TRUE(x.keyed[i].key == y.keyed[i].key);
      EXPECT_EQ(x.keyed[i].value, y.keyed[i].value);
    }
    ASSERT_FALSE(y.shape.empty());
    EXPECT_EQ(y.shape.descriptor(), oxa::GetSerDescriptor<Circle>());
    const auto* c = static_cast<const Circle*>(y.shape.object());
    EXPECT_TRUE(c->label == string16_t(u"round"));
    EXPECT_EQ(c->radius, 9u);
    EXPECT_TRUE(y.none.empty());
    ASSERT_EQ(x.shapes.size(), y.shapes.size());
    for (std::uint32_t i = 0; i < x.shapes.size(); ++i) {
      ASSERT_FALSE(y.shapes[i].empty());
      EXPECT_EQ(static_cast<const Circle*>(y.shapes[i].object())->radius,
                static_cast<const Circle*>(x.shapes[i].object())->radius);
    }
  }

  // Writes e into a new XML document, prints it, parses the text again and reads it back
  // (through a values-free adapter on both sides when asked).
  void RoundTrip(bool valuesFree, std::string* printed = nullptr) {
    Everything e = Filled();
    oxa_test::MemoryIO text;
    {
      auto tree = NewTree(&text, "doc");
      objptr_t<oxa::IStorage> target = tree;
      if (valuesFree) ASSERT_EQ(adapters->CreateValuesFreeStorageAdapter(tree.get(), target.receive_typed()), 0);
      ASSERT_EQ(V1()->Serialize(target.get(), &e, oxa::GetSerDescriptor<Everything>()), 0);
    }
    if (printed) *printed = text.data;
    objptr_t<oxa::IStorage> parsed;
    ASSERT_EQ(factory->CreateXmlStorageFromCStr(text.data.c_str(), parsed.receive_typed()), 0);
    objptr_t<oxa::IStorage> source = parsed;
    if (valuesFree) ASSERT_EQ(adapters->CreateValuesFreeStorageAdapter(parsed.get(), source.receive_typed()), 0);
    oxa::anydescrptr_t back;
    objptr_t<oxa::IObject> errors;
    ASSERT_EQ(V2()->Deserialize(&back, source.get(), 0, errors.receive_typed()), 0);
    ASSERT_EQ(back.descriptor(), oxa::GetSerDescriptor<Everything>()) << "found by its unique_id";
    ExpectSame(e, *static_cast<const Everything*>(back.object()));
  }

  oxa::AutoObject<oxa::SerobjSyncRegistrar> registrar;
  objptr_t<oxa::Object<oxa::services::StorageSerializer, oxa::SimpleObjectFactory>> serializer;
  objptr_t<oxa::Object<oxa::ValuesFreeStorageAdapterFactoryImpl, oxa::SimpleObjectFactory>> adapters;
  oxa_test::MemoryIO io;
};

TEST_F(StorageSerializerTest, DocumentedExampleTree) {
  Example x;
  x.a = 5;
  x.b = u"x";
  x.v.push_back(7);
  x.v.push_back(8);
  {
    auto tree = NewTree(&io, "settings");
    ASSERT_EQ(V1()->Serialize(tree.get(), &x, oxa::GetSerDescriptor<Example>()), 0);
  }
  EXPECT_EQ(io.data,
            "<settings unique_id=\"4660\" a=\"5\" b=\"x\">\n"
            "    <v item_0000=\"7\" item_0001=\"8\" />\n"
            "</settings>\n");
}

TEST_F(StorageSerializerTest, WithoutIdentityNoUniqueIdIsWrittenOrRequired) {
  Example x;
  x.a = 3;
  oxa::anydescrptr_t holder(&x, oxa::GetSerDescriptor<Example>(), nullptr);
  auto tree = NewTree(&io, "s");
  ASSERT_EQ(V2()->Serialize(&holder, tree.get(), oxa::kStorageSerializerNoUniqueId, nullptr), 0);
  holder.release_object();
  EXPECT_EQ(oxa_test::TextOf(tree.get(), "unique_id"), "");
  Example y;
  oxa::anydescrptr_t into(&y, oxa::GetSerDescriptor<Example>(), nullptr);
  EXPECT_EQ(V2()->Deserialize(&into, tree.get(), oxa::kStorageSerializerNoUniqueId, nullptr), 0);
  into.release_object();
  EXPECT_EQ(y.a, 3u);
  // With identities on, the missing "unique_id" is an error.
  void* object = &y;
  const oxa::SerObjDescriptor* d = oxa::GetSerDescriptor<Example>();
  EXPECT_EQ(V1()->Deserialize(tree.get(), &object, &d), oxa::eFileNotFound);
}

TEST_F(StorageSerializerTest, RoundTripThroughXmlText) {
  std::string printed;
  RoundTrip(false, &printed);
  // Nested and polymorphic members are child elements with their own identity.
  EXPECT_NE(printed.find("<where unique_id=\"1577058305\" x=\"10\" y=\"4294967276\" />"), std::string::npos)
      << printed;
  EXPECT_NE(printed.find("<alpha unique_id=\"1577058308\" value=\"1\" />"), std::string::npos) << printed;
  EXPECT_NE(printed.find("<none />"), std::string::npos) << printed;
  EXPECT_NE(printed.find("maybe_initialized=\"1\" maybe=\"42\" absent_initialized=\"0\""), std::string::npos)
      << printed;
  EXPECT_NE(printed.find("any_type=\"15\" any=\"inside\" nothing_type=\"0\""), std::string::npos) << printed;
}

TEST_F(StorageSerializerTest, RoundTripThroughTheValuesFreeLayout) {
  std::string printed;
  RoundTrip(true, &printed);
  EXPECT_NE(printed.find("<a>7</a>"), std::string::npos) << printed;
  EXPECT_NE(printed.find("<numbers>\n        <item>1</item>"), std::string::npos) << printed;
}

TEST_F(StorageSerializerTest, MissingValuesKeepDefaultsUnlessStrict) {
  auto tree = Parse("<e unique_id=\"1577058309\" text=\"t\"><where unique_id=\"1577058305\" x=\"4\"/></e>");
  Everything e;
  e.a = 77;
  oxa::anydescrptr_t into(&e, oxa::GetSerDescriptor<Everything>(), nullptr);
  ASSERT_EQ(V2()->Deserialize(&into, tree.get(), 0, nullptr), 0);
  EXPECT_EQ(e.a, 77u);
  EXPECT_TRUE(e.text == string16_t(u"t"));
  EXPECT_EQ(e.where.x, 4u);

  objptr_t<oxa::IObject> errors;
  EXPECT_EQ(V2()->Deserialize(&into, tree.get(), oxa::kStorageSerializerStrict, errors.receive_typed()),
            oxa::eFileNotFound);
  into.release_object();
  objptr_t<oxa::IErrorInfo> info;
  ASSERT_EQ(errors->QueryInterface(oxa::iid_of<oxa::IErrorInfo>, info.receive()), 0);
  string16_t description;
  ASSERT_EQ(info->GetDescription(&description), 0);
  EXPECT_TRUE(description == string16_t(u"Value not found"));
  objptr_t<oxa::IStorageSerializerErrorContext> where;
  ASSERT_EQ(errors->QueryInterface(oxa::iid_of<oxa::IStorageSerializerErrorContext>, where.receive()), 0);
  oxa::StorageSerializerErrorContext context;
  ASSERT_EQ(where->GetContext(&context), 0);
  EXPECT_TRUE(context.fieldName == "a");
  EXPECT_TRUE(context.objectName == "Everything");
  objptr_t<oxa::IObject> next;
  EXPECT_EQ(where->GetNextError(next.receive_typed()), oxa::sFalse);
}

TEST_F(StorageSerializerTest, StrictFailureInsideANestedObjectChainsTwoErrors) {
  registrar.RegisterMetaInfo(oxa::GetSerDescriptor<Outer>());
  auto tree = Parse("<o unique_id=\"1577058310\"><where unique_id=\"1577058305\" x=\"1\"/></o>");
  Outer o;
  oxa::anydescrptr_t into(&o, oxa::GetSerDescriptor<Outer>(), nullptr);
  EXPECT_EQ(V2()->Deserialize(&into, tree.get(), 0, nullptr), 0) << "lenient: y keeps its default";
  EXPECT_EQ(o.where.x, 1u);

  objptr_t<oxa::IObject> errors;
  EXPECT_EQ(V2()->Deserialize(&into, tree.get(), oxa::kStorageSerializerStrict, errors.receive_typed()),
            oxa::eFileNotFound);
  into.release_object();
  // The nested object reports its field first, then the outer object its nested field.
  const char* expected[] = {"y", "where"};
  objptr_t<oxa::IObject> current = errors;
  for (const char* field : expected) {
    ASSERT_TRUE(current);
    objptr_t<oxa::IStorageSerializerErrorContext> context;
    ASSERT_EQ(current->QueryInterface(oxa::iid_of<oxa::IStorageSerializerErrorContext>, context.receive()), 0);
    oxa::StorageSerializerErrorContext c;
    ASSERT_EQ(context->GetContext(&c), 0);
    EXPECT_TRUE(c.fieldName == field) << field;
    objptr_t<oxa::IStorage> node;
    ASSERT_EQ(context->GetStorage(node.receive_typed()), 0);
    EXPECT_TRUE(node);
    objptr_t<oxa::IObject> next;
    context->GetNextError(next.receive_typed());
    current = next;
  }
  EXPECT_FALSE(current);
}

// A variant holding a described object writes its kind and the object as the child "value".
TEST_F(StorageSerializerTest, VariantWithADescribedObject) {
  registrar.RegisterMetaInfo(oxa::GetSerDescriptor<Boxed>());
  Boxed box;
  box.held.set(NewCircle(u"c", 4));
  {
    auto tree = NewTree(&io, "b");
    ASSERT_EQ(V1()->Serialize(tree.get(), &box, oxa::GetSerDescriptor<Boxed>()), 0);
  }
  EXPECT_EQ(io.data,
            "<b unique_id=\"1577058311\" held_type=\"17\">\n"
            "    <value unique_id=\"1577058307\" label=\"c\" radius=\"4\" />\n"
            "</b>\n");
  auto parsed = Parse(io.data.c_str());
  Boxed back;
  oxa::anydescrptr_t into(&back, oxa::GetSerDescriptor<Boxed>(), nullptr);
  ASSERT_EQ(V2()->Deserialize(&into, parsed.get(), 0, nullptr), 0);
  into.release_object();
  const auto* holder = back.held.get_if<oxa::anydescrptr_holder_t>();
  ASSERT_NE(holder, nullptr);
  ASSERT_FALSE(holder->empty());
  EXPECT_EQ(static_cast<const Circle*>(holder->object())->radius, 4u);

  // An object interface has no stored form.
  Boxed object;
  object.held.set(static_cast<oxa::IObject*>(nullptr));
  auto tree = NewTree(&io, "o");
  EXPECT_EQ(V1()->Serialize(tree.get(), &object, oxa::GetSerDescriptor<Boxed>()), oxa::eNotSupported);
}

// A polymorphic member takes only its declared type or a type derived from it.
TEST_F(StorageSerializerTest, PolymorphicMemberRefusesAnUnrelatedType) {
  Everything e = Filled();
  {
    auto tree = NewTree(&io, "doc");
    ASSERT_EQ(V1()->Serialize(tree.get(), &e, oxa::GetSerDescriptor<Everything>()), 0);
  }
  // The shape names Point (0x5e000001 = 1577058305) instead of Circle.
  std::string text = io.data;
  const std::string circle = "<shape unique_id=\"1577058307\"";
  const std::size_t at = text.find(circle);
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, circle.size(), "<shape unique_id=\"1577058305\"");
  auto parsed = Parse(text.c_str());
  oxa::anydescrptr_t back;
  objptr_t<oxa::IObject> errors;
  EXPECT_EQ(V2()->Deserialize(&back, parsed.get(), 0, errors.receive_typed()), oxa::eNotMatched);
  EXPECT_TRUE(back.empty());
}

TEST_F(StorageSerializerTest, MismatchedIdentityIsRefused) {
  auto tree = Parse("<e unique_id=\"4660\" a=\"1\"/>");
  Point p;
  void* object = &p;
  const oxa::SerObjDescriptor* d = oxa::GetSerDescriptor<Point>();
  EXPECT_EQ(V1()->Deserialize(tree.get(), &object, &d), oxa::eNotMatched);
  // An existing object without its descriptor is not read into: the tree would pick the type.
  const oxa::SerObjDescriptor* unknownType = nullptr;
  EXPECT_EQ(V1()->Deserialize(tree.get(), &object, &unknownType), oxa::eInvalidArgument);
  // Unknown identity without a descriptor.
  auto unknown = Parse("<e unique_id=\"99\"/>");
  void* none = nullptr;
  const oxa::SerObjDescriptor* nd = nullptr;
  EXPECT_EQ(V1()->Deserialize(unknown.get(), &none, &nd), oxa::eMetaInfoNotFound);
  EXPECT_EQ(none, nullptr);
}

TEST_F(StorageSerializerTest, NullArgumentsAreFailedChecks) {
  Point p;
  auto tree = NewTree(&io);
  EXPECT_EQ(V1()->Serialize(nullptr, &p, oxa::GetSerDescriptor<Point>()), oxa::eUnknownException);
  EXPECT_EQ(V1()->Serialize(tree.get(), nullptr, oxa::GetSerDescriptor<Point>()), oxa::eUnknownException);
  oxa::anydescrptr_t empty;
  EXPECT_EQ(V2()->Serialize(&empty, tree.get(), 0, nullptr), oxa::eUnknownException);
}

TEST_F(StorageSerializerTest, FactoryMakesSerializersWithTheCallersSource) {
  objptr_t<oxa::Object<oxa::services::StorageSerializerFactory, oxa::SimpleObjectFactory>> factoryObject;
  ASSERT_EQ(oxa::CreateObject(&locator, factoryObject), 0);
  oxa::AutoObject<oxa::SerobjSyncRegistrar> own;
  ASSERT_EQ(own.Init(), 0);
  own.RegisterMetaInfo(oxa::GetSerDescriptor<Point>());
  objptr_t<oxa::IStorageSerializer2> withOwn;
  ASSERT_EQ(factoryObject->CreateStorageSerializer(&own, 0, withOwn.receive_typed()), 0);
  Point p;
  p.x = 3;
  oxa::anydescrptr_t holder(&p, oxa::GetSerDescriptor<Point>(), nullptr);
  auto tree = NewTree(&io);
  EXPECT_EQ(withOwn->Serialize(&holder, tree.get(), 0, nullptr), 0);
  // Reading finds Point in the caller's source only.
  oxa::anydescrptr_t back;
  EXPECT_EQ(withOwn->Deserialize(&back, tree.get(), 0, nullptr), 0);
  ASSERT_FALSE(back.empty());
  EXPECT_EQ(static_cast<Point*>(back.object())->x, 3u);
  holder.release_object();

  objptr_t<oxa::IStorageSerializer2> withNone;
  ASSERT_EQ(factoryObject->CreateStorageSerializer(nullptr, 0, withNone.receive_typed()), 0);
  oxa::anydescrptr_t again;
  EXPECT_EQ(withNone->Deserialize(&again, tree.get(), 0, nullptr), oxa::eNotInitialized);
  withOwn = nullptr;
  own.Destroy();
}

}  // namespace
