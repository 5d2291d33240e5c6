#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "alloc_std.h"
#include "allocator.h"
#include "allocator_factory.h"
#include "fake_locator.h"
#include "oxa/iallocator_factory.h"
#include "oxa/rtl/object.h"

namespace oxa {
namespace {

template <class T>
objptr_t<IAllocator> MakeHeapAllocator() {
  using AllocatorObject = Object<T, SimpleObjectFactory>;
  AllocatorObject* object = nullptr;
  EXPECT_EQ(AllocatorObject::Create(nullptr, &object), sOk);
  return objptr_t<IAllocator>::adopt(object);
}

bool AllZero(const void* p, std::size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i)
    if (b[i] != 0) return false;
  return true;
}

struct AllocatorCase {
  const char* name;
  std::function<objptr_t<IAllocator>()> make;
  bool zeroFills;
};

// Every allocator keeps the contents across Reallocate, answers only IObject and
// IAllocator, and the zero-filling one hands out cleared memory even where the heap
// just held other data.
TEST(AllocatorTest, BehavioursOfEachAllocator) {
  const std::vector<AllocatorCase> cases = {
      {"Allocator", MakeHeapAllocator<services::Allocator>, false},
      {"AllocatorZeroMemory", MakeHeapAllocator<services::AllocatorZeroMemory>, true},
      {"AllocStd", MakeHeapAllocator<AllocStd>, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    objptr_t<IAllocator> allocator = c.make();
    ASSERT_TRUE(allocator);

    auto* p = static_cast<unsigned char*>(allocator->Allocate(64));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i) p[i] = static_cast<unsigned char>(i);
    p = static_cast<unsigned char*>(allocator->Reallocate(p, 100000));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(p[i], i);
    allocator->Free(p);

    // Dirty a block, give it back, and ask for the same size again.
    void* dirty = allocator->Allocate(256);
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xab, 256);
    allocator->Free(dirty);
    void* again = allocator->Allocate(256);
    ASSERT_NE(again, nullptr);
    if (c.zeroFills) EXPECT_TRUE(AllZero(again, 256));
    allocator->Free(again);

    // Reallocate of null allocates.
    void* fresh = allocator->Reallocate(nullptr, 16);
    EXPECT_NE(fresh, nullptr);
    allocator->Free(fresh);

    void* facet = nullptr;
    EXPECT_EQ(allocator->QueryInterface(0, &facet), sOk);
    EXPECT_EQ(facet, allocator.get());
    allocator->Release();
    EXPECT_EQ(allocator->QueryInterface(iid_of<IAllocator>, &facet), sOk);
    EXPECT_EQ(facet, allocator.get());
    allocator->Release();
    facet = &facet;
    EXPECT_EQ(allocator->QueryInterface(iid_of<IAllocatorFactory>, &facet), eNoInterface);
    EXPECT_EQ(facet, nullptr);
  }
}

// Shrinking a block to size 0 frees it and answers null (the sanitizer build reports the
// block as leaked otherwise).
TEST(AllocatorTest, ReallocateToZeroFrees) {
  for (auto make : {MakeHeapAllocator<services::Allocator>, MakeHeapAllocator<services::AllocatorZeroMemory>}) {
    objptr_t<IAllocator> allocator = make();
    void* p = allocator->Allocate(128);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(allocator->Reallocate(p, 0), nullptr);
  }
}

class AllocatorFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    using FactoryObject = Object<services::AllocatorFactory, LocatorObjectFactory>;
    FactoryObject* object = nullptr;
    ASSERT_EQ(FactoryObject::Create(&locator, &object), sOk);
    factory = objptr_t<IAllocatorFactory>::adopt(object);
  }

  test::FakeLocator locator;
  objptr_t<IAllocatorFactory> factory;
};

// Bit 0 alone decides the kind; the other bits are ignored.
TEST_F(AllocatorFactoryTest, FlagsChooseTheAllocator) {
  const struct {
    std::uint32_t flags;
    bool zeroFills;
  } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {0xfffffffeu, false}, {0xffffffffu, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    objptr_t<IAllocator> allocator;
    ASSERT_EQ(factory->CreateAllocatorWithFlags(c.flags, allocator.receive_typed()), sOk);
    ASSERT_TRUE(allocator);
    EXPECT_EQ(dynamic_cast<services::AllocatorZeroMemory*>(allocator.get()) != nullptr, c.zeroFills);
    EXPECT_NE(dynamic_cast<services::Allocator*>(allocator.get()), nullptr);
    void* p = allocator->Allocate(4096);
    ASSERT_NE(p, nullptr);
    if (c.zeroFills) EXPECT_TRUE(AllZero(p, 4096));
    allocator->Free(p);
  }

  objptr_t<IAllocator> plain;
  ASSERT_EQ(factory->CreateAllocator(plain.receive_typed()), sOk);
  EXPECT_EQ(dynamic_cast<services::AllocatorZeroMemory*>(plain.get()), nullptr);
}

// The factory lives in the locator's allocator, the allocators it makes on the heap; each
// made allocator is a separate object with one reference.
TEST_F(AllocatorFactoryTest, FactoryMemoryAndReferences) {
  EXPECT_EQ(locator.allocator.live.load(), 1);
  IAllocator* a = nullptr;
  IAllocator* b = nullptr;
  ASSERT_EQ(factory->CreateAllocator(&a), sOk);
  ASSERT_EQ(factory->CreateAllocator(&b), sOk);
  EXPECT_NE(a, b);
  EXPECT_EQ(locator.allocator.live.load(), 1);
  EXPECT_EQ(a->Release(), 0u);
  EXPECT_EQ(b->Release(), 0u);

  EXPECT_EQ(factory->CreateAllocator(nullptr), eInvalidArgument);
  EXPECT_EQ(factory->CreateAllocatorWithFlags(1, nullptr), eInvalidArgument);

  void* facet = &facet;
  EXPECT_EQ(factory->QueryInterface(iid_of<IAllocator>, &facet), eNoInterface);
  EXPECT_EQ(facet, nullptr);

  factory = nullptr;
  EXPECT_EQ(locator.allocator.live.load(), 0);
}

}  // namespace
}  // namespace oxa
