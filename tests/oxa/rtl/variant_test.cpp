#include "oxa/rtl/variant.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <typeinfo>

#include "counting_allocator.h"
#include "oxa/rtl/optional.h"

namespace {

using oxa::types::variant_t;
using oxa_test::CountingAllocator;

class CountedObject final : public oxa::IObject {
 public:
  std::uint32_t AddRef() override { return ++refs; }
  std::uint32_t Release() override { return --refs; }
  oxa::result_t QueryInterface(oxa::iid_t, void** out) override {
    *out = nullptr;
    return oxa::eNoInterface;
  }
  std::uint32_t refs = 1;
};

// A described type whose destructor and copies are counted.
struct Tracked {
  static inline int live = 0;
  int value = 0;
  Tracked() { ++live; }
  Tracked(const Tracked& o) : value(o.value) { ++live; }
  Tracked& operator=(const Tracked&) = default;
  ~Tracked() { --live; }
};

class TrackedHelper final : public oxa::SerObjDescriptorHelper {
 public:
  void Construct(void* place, const void* source) const override {
    if (!place) return;
    if (source)
      ::new (place) Tracked(*static_cast<const Tracked*>(source));
    else
      ::new (place) Tracked();
  }
  void* Create(const void* source, oxa::IAllocator* allocator) const override {
    void* p = allocator->Allocate(sizeof(Tracked));
    Construct(p, source);
    return p;
  }
  void Destroy(void* object) const override { static_cast<Tracked*>(object)->~Tracked(); }
  void Assign(const void* source, void* target) const override {
    *static_cast<Tracked*>(target) = *static_cast<const Tracked*>(source);
  }
  int Move(void*, void*) const override { return 0; }
};

const TrackedHelper kTrackedHelper;
const oxa::SerObjDescriptor kTrackedDescriptor{0x1234, "Tracked", sizeof(Tracked), nullptr, &kTrackedHelper};

TEST(Variant, ScalarKinds) {
  struct Case {
    variant_t value;
    std::uint32_t code;
  };
  const Case cases[] = {
      {variant_t(), 0},
      {variant_t(true), 2},
      {variant_t(std::int8_t(-1)), 3},
      {variant_t(std::int16_t(-2)), 4},
      {variant_t(std::int32_t(-3)), 5},
      {variant_t(std::int64_t(-4)), 6},
      {variant_t(std::uint8_t(1)), 7},
      {variant_t(std::uint16_t(2)), 8},
      {variant_t(std::uint32_t(3)), 9},
      {variant_t(std::uint64_t(4)), 10},
      {variant_t(1.5), 11},
      {variant_t(oxa::string8_t("n")), 14},
      {variant_t(oxa::string16_t(u"w")), 15},
      {variant_t(oxa::types::byte_vector_t{1, 2}), 0x1007},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.type(), c.code);

  variant_t v;
  v.set_datetime(-1);
  EXPECT_EQ(v.type(), 12u);
  EXPECT_EQ(*v.get_datetime_if(), -1);
  v.set_null();
  EXPECT_EQ(v.type(), 1u);
  EXPECT_EQ(v.value_ptr(), nullptr);
  v.set("narrow");
  EXPECT_EQ(v.get<oxa::string8_t>(), "narrow");
  v.set(u"wide");
  EXPECT_EQ(v.get<oxa::string16_t>(), u"wide");
  v.set(std::int32_t(42));
  EXPECT_EQ(v.get<std::int32_t>(), 42);
  EXPECT_EQ(v.get_if<std::uint32_t>(), nullptr);
  EXPECT_THROW(v.get<oxa::string8_t>(), std::bad_cast);
}

TEST(Variant, ObjectReferenceReleasedOnClearButNotForReferences) {
  CountedObject object;
  {
    variant_t v(static_cast<oxa::IObject*>(&object));
    EXPECT_EQ(v.type(), 13u);
    EXPECT_EQ(object.refs, 2u);
    variant_t copy(v);
    EXPECT_EQ(object.refs, 3u);
    variant_t moved(std::move(copy));
    EXPECT_EQ(object.refs, 3u);
    EXPECT_TRUE(copy.empty());
    v.set(std::int32_t(1));  // another kind: the object is released first
    EXPECT_EQ(object.refs, 2u);
  }
  EXPECT_EQ(object.refs, 1u);

  oxa::IObject* held = &object;
  {
    variant_t ref;
    ref.set_ref(&held);
    EXPECT_EQ(ref.type(), 0x400Du);
    EXPECT_EQ(*ref.get_if<oxa::IObject*>(), &object);
    ref.clear();
    EXPECT_EQ(ref.type(), 0u);
  }
  EXPECT_EQ(object.refs, 1u);
}

TEST(Variant, OwnedStringsAndVectorsGoBackToTheirAllocator) {
  CountingAllocator alloc;
  {
    variant_t v(oxa::string8_t("a narrow text on the heap", &alloc));
    const void* storage = v.get<oxa::string8_t>().data();
    // Setting a string of the same kind reuses the held string and its storage.
    v.set(oxa::string8_t("shorter but heap too", &alloc));
    EXPECT_EQ(v.get<oxa::string8_t>().data(), storage);

    v.set(oxa::string16_t(u"a UTF-16 text on the heap", &alloc));
    EXPECT_EQ(v.type(), 15u);
    variant_t copy = v;
    EXPECT_EQ(copy.get<oxa::string16_t>().get_allocator(), &alloc);
    v.set(oxa::types::byte_vector_t(100u, std::uint8_t(7), &alloc));
    EXPECT_EQ(v.get<oxa::types::byte_vector_t>().size(), 100u);
    copy.clear();
  }
  EXPECT_EQ(alloc.outstanding(), 0u);
  EXPECT_EQ(alloc.refs, 0u);
}

TEST(Variant, FailedAssignmentLeavesTheVariantEmpty) {
  CountingAllocator alloc;
  {
    variant_t v(oxa::string8_t("short", &alloc));
    CountingAllocator refusing;
    oxa::string8_t big("a text that needs heap storage", &refusing);
    refusing.refuse = true;
    // A different allocator: the copy is made with the refusing one and fails.
    EXPECT_THROW(v.set(big), std::bad_alloc);
    EXPECT_EQ(v.type(), 0u);
  }
  EXPECT_EQ(alloc.refs, 0u);
  EXPECT_EQ(alloc.outstanding(), 0u);
}

TEST(Variant, ReferencesPointAtOutsideValues) {
  std::int64_t stamp = 5;
  oxa::string16_t text(u"outside");
  variant_t v;
  v.set_ref(&text);
  EXPECT_EQ(v.type(), 0x400Fu);
  EXPECT_TRUE(v.is_ref());
  EXPECT_EQ(v.base_type(), 15u);
  v.get<oxa::string16_t>().append(u"!");
  EXPECT_EQ(text, u"outside!");
  v.set_ref(variant_t::vtDateTime, &stamp);
  EXPECT_EQ(v.type(), 0x400Cu);
  EXPECT_EQ(*v.get_datetime_if(), 5);
  variant_t copy(v);  // a copy refers to the same value
  EXPECT_EQ(copy.value_ptr(), &stamp);
}

TEST(Variant, DescribedObjectIsDestroyedThroughItsDescriptor) {
  CountingAllocator alloc;
  ASSERT_EQ(Tracked::live, 0);
  {
    Tracked source;
    source.value = 9;
    oxa::anydescrptr_holder_t holder(kTrackedHelper.Create(&source, &alloc), &kTrackedDescriptor, &alloc);
    variant_t v(std::move(holder));
    EXPECT_EQ(v.type(), 17u);
    EXPECT_EQ(Tracked::live, 2);
    variant_t copy(v);  // copied through the descriptor with the same allocator
    EXPECT_EQ(Tracked::live, 3);
    EXPECT_EQ(static_cast<Tracked*>(copy.get<oxa::anydescrptr_holder_t>().object())->value, 9);
    v.clear();
    EXPECT_EQ(Tracked::live, 2);
  }
  EXPECT_EQ(Tracked::live, 0);
  EXPECT_EQ(alloc.outstanding(), 0u);
  EXPECT_EQ(alloc.refs, 0u);
}

TEST(Optional, PresenceAndCopies) {
  CountingAllocator alloc;
  {
    oxa::optional_t<oxa::string16_t> a;
    EXPECT_FALSE(a.has_value());
    oxa::optional_t<oxa::string16_t> b(oxa::string16_t(u"a UTF-16 text on the heap", &alloc));
    a = b;  // disengaged target: copy-constructed with the source's allocator
    EXPECT_TRUE(a.has_value());
    EXPECT_EQ(a->get_allocator(), &alloc);
    a = a;
    EXPECT_EQ(*a, *b);
    b.reset();
    a = b;  // disengaged source: the target's value is destroyed
    EXPECT_FALSE(a.has_value());
    EXPECT_EQ(alloc.outstanding(), 0u);

    CountingAllocator refusing;
    oxa::optional_t<oxa::string8_t> big(oxa::string8_t("another text that needs heap storage", &refusing));
    refusing.refuse = true;
    oxa::optional_t<oxa::string8_t> target;
    EXPECT_THROW(target = big, std::bad_alloc);
    EXPECT_FALSE(target.has_value());
    EXPECT_EQ(oxa::optional_t<int>(3).value_or(4), 3);
    EXPECT_EQ(oxa::optional_t<int>().value_or(4), 4);
  }
  EXPECT_EQ(alloc.refs, 0u);
}

}  // namespace
