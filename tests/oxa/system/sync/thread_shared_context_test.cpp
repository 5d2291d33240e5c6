#include <gtest/gtest.h>

#include <thread>

#include "fake_locator.h"
#include "oxa/ithread_shared_context_provider.h"
#include "oxa/rtl/object.h"
#include "root_threadpool_context.h"
#include "thread_shared_context_provider.h"

namespace oxa {
namespace {

class ThreadSharedContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    using ProviderObject = Object<services::ThreadSharedContextProvider, LocatorObjectFactory>;
    ProviderObject* object = nullptr;
    ASSERT_EQ(ProviderObject::Create(&locator, &object), sOk);
    provider = objptr_t<IThreadSharedContextProvider>::adopt(object);
    baseline = locator.allocator.live.load();
  }

  test::FakeLocator locator;
  objptr_t<IThreadSharedContextProvider> provider;
  int baseline = 0;
};

// Two acquisitions of one slot share one context; it goes, with its memory, after the
// second release.
TEST_F(ThreadSharedContextTest, SlotIsSharedAndCounted) {
  IThreadSharedContext* slot = nullptr;
  ASSERT_EQ(provider->AcquireContext(&slot), sOk);
  ASSERT_NE(slot, nullptr);
  IThreadSharedContext* const first = slot;
  EXPECT_EQ(locator.allocator.live.load(), baseline + 1);
  ASSERT_EQ(provider->AcquireContext(&slot), sOk);
  EXPECT_EQ(slot, first);
  EXPECT_EQ(locator.allocator.live.load(), baseline + 1);

  ASSERT_EQ(provider->ReleaseContext(&slot), sOk);
  EXPECT_EQ(slot, first);
  ASSERT_EQ(provider->ReleaseContext(&slot), sOk);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(locator.allocator.live.load(), baseline);

  EXPECT_EQ(provider->ReleaseContext(&slot), eInvalidArgument);
  EXPECT_EQ(provider->AcquireContext(nullptr), eInvalidArgument);
  EXPECT_EQ(provider->ReleaseContext(nullptr), eInvalidArgument);
}

// Each thread sees its own value; separate slots hold separate values.
TEST_F(ThreadSharedContextTest, ValuesAreThreadLocal) {
  IThreadSharedContext* slotA = nullptr;
  IThreadSharedContext* slotB = nullptr;
  ASSERT_EQ(provider->AcquireContext(&slotA), sOk);
  ASSERT_EQ(provider->AcquireContext(&slotB), sOk);
  EXPECT_NE(slotA, slotB);

  int mine = 0;
  int theirs = 0;
  void* value = &value;
  EXPECT_EQ(slotA->GetValue(&value), sOk);
  EXPECT_EQ(value, nullptr);
  ASSERT_EQ(slotA->SetValue(&mine), sOk);

  std::thread other([&] {
    void* seen = &seen;
    EXPECT_EQ(slotA->GetValue(&seen), sOk);
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(slotA->SetValue(&theirs), sOk);
    EXPECT_EQ(slotA->GetValue(&seen), sOk);
    EXPECT_EQ(seen, &theirs);
  });
  other.join();

  EXPECT_EQ(slotA->GetValue(&value), sOk);
  EXPECT_EQ(value, &mine);
  EXPECT_EQ(slotB->GetValue(&value), sOk);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(slotA->GetValue(nullptr), eInvalidArgument);

  EXPECT_EQ(provider->ReleaseContext(&slotA), sOk);
  EXPECT_EQ(provider->ReleaseContext(&slotB), sOk);
}

// Threads acquiring and releasing one slot concurrently keep the count right.
TEST_F(ThreadSharedContextTest, ConcurrentUseOfOneSlot) {
  IThreadSharedContext* slot = nullptr;
  ASSERT_EQ(provider->AcquireContext(&slot), sOk);
  IThreadSharedContext* const context = slot;
  std::thread threads[4];
  for (auto& t : threads)
    t = std::thread([&] {
      for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(provider->AcquireContext(&slot), sOk);
        EXPECT_EQ(provider->ReleaseContext(&slot), sOk);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(slot, context);
  EXPECT_EQ(provider->ReleaseContext(&slot), sOk);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(locator.allocator.live.load(), baseline);
}

TEST_F(ThreadSharedContextTest, AllocationFailureLeavesSlotEmpty) {
  locator.allocator.failAllocate = true;
  IThreadSharedContext* slot = nullptr;
  EXPECT_EQ(provider->AcquireContext(&slot), eOutOfMemory);
  EXPECT_EQ(slot, nullptr);
  locator.allocator.failAllocate = false;
}

TEST_F(ThreadSharedContextTest, ProviderAnswersItsInterfaceOnly) {
  void* facet = nullptr;
  EXPECT_EQ(provider->QueryInterface(iid_of<IThreadSharedContextProvider>, &facet), sOk);
  EXPECT_EQ(facet, provider.get());
  provider->Release();
  EXPECT_EQ(provider->QueryInterface(iid_of<IAllocator>, &facet), eNoInterface);
  EXPECT_EQ(facet, nullptr);
}

// The provider traces, so it needs the locator's tracer.
TEST(ThreadSharedContextProviderTest, NeedsATracer) {
  test::FakeLocator locator;
  locator.serveTracer = false;
  using ProviderObject = Object<services::ThreadSharedContextProvider, LocatorObjectFactory>;
  ProviderObject* object = nullptr;
  EXPECT_EQ(ProviderObject::Create(&locator, &object), eNoInterface);
  EXPECT_EQ(locator.allocator.live.load(), 0);
}

TEST(RootThreadpoolContextTest, EntersWithZeroAndIsOneInstance) {
  ITPThreadContext& context = services::RootThreadpoolContext::Instance();
  EXPECT_EQ(&context, &services::RootThreadpoolContext::Instance());
  EXPECT_EQ(context.Enter(), 0);
  context.OnIdle(0);
  context.Leave(0);
}

}  // namespace
}  // namespace oxa
