#include "oxa/rtl/weak_reference.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "oxa/rtl/module_counter.h"
#include "test_services.h"

namespace {

class IValue : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x20000001u);
  virtual int Value() = 0;

 protected:
  ~IValue() = default;
};

std::atomic<int> g_destroyed{0};

class Watched : public IValue, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<IValue>;
  ~Watched() { ++g_destroyed; }
  int Value() override { return 42; }
};

using WatchedObject = oxa::ObjectWithWeakReferences<Watched, oxa::SimpleObjectFactory>;

class WeakReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_destroyed = 0;
    baseline = oxa::detail::ModuleObjectCount();
  }
  void TearDown() override { EXPECT_EQ(oxa::detail::ModuleObjectCount(), baseline); }

  oxa::objptr_t<oxa::IWeakReference> WeakOf(oxa::IObject* object) {
    oxa::objptr_t<oxa::IWeakReferenceSupport> support;
    EXPECT_EQ(object->QueryInterface(oxa::IWeakReferenceSupport::kIid, support.receive()), oxa::sOk);
    oxa::objptr_t<oxa::IWeakReference> weak;
    EXPECT_EQ(support->GetWeakReference(weak.receive_typed()), oxa::sOk);
    return weak;
  }

  std::int32_t baseline = 0;
  oxa_test::FakeLocator locator;
};

TEST_F(WeakReferenceTest, LockAnswersLikeTheObjectWhileItLivesAndFalseAfter) {
  oxa::objptr_t<IValue> strong;
  ASSERT_EQ(oxa::CreateObjectInstance<WatchedObject>(&locator, IValue::kIid, strong.receive()), oxa::sOk);
  // The object and its weak reference are both counted.
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), baseline + 2);

  // The support facet raises the strong count like any other facet.
  oxa::objptr_t<oxa::IWeakReferenceSupport> support;
  ASSERT_EQ(strong->QueryInterface(oxa::IWeakReferenceSupport::kIid, support.receive()), oxa::sOk);
  EXPECT_EQ(strong->AddRef(), 3u);
  strong->Release();
  EXPECT_EQ(support->GetWeakReference(nullptr), oxa::eInvalidArgument);
  support = nullptr;

  auto weak = WeakOf(strong.get());
  EXPECT_EQ(weak->Lock(IValue::kIid, nullptr), oxa::eInvalidArgument);
  {
    oxa::objptr_t<IValue> locked;
    ASSERT_EQ(weak->Lock(IValue::kIid, locked.receive()), oxa::sOk);
    EXPECT_EQ(locked.get(), strong.get());
    EXPECT_EQ(locked->Value(), 42);
    void* out = &out;
    EXPECT_EQ(weak->Lock(0x5555u, &out), oxa::eNoInterface);
    EXPECT_EQ(out, nullptr);
  }

  strong = nullptr;
  EXPECT_EQ(g_destroyed, 1);
  // The weak reference outlives the object.
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), baseline + 1);
  void* out = &out;
  EXPECT_EQ(weak->Lock(IValue::kIid, &out), oxa::sFalse);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(weak->Lock(IValue::kIid, nullptr), oxa::eInvalidArgument);
}

// A locked pointer is a strong reference: the object outlives its owner's last reference
// until the locked pointer goes, and only then does Lock answer "False".
TEST_F(WeakReferenceTest, LockedPointerKeepsTheObjectAlive) {
  oxa::objptr_t<IValue> strong;
  ASSERT_EQ(oxa::CreateObjectInstance<WatchedObject>(&locator, IValue::kIid, strong.receive()), oxa::sOk);
  auto weak = WeakOf(strong.get());
  oxa::objptr_t<IValue> locked;
  ASSERT_EQ(weak->Lock(IValue::kIid, locked.receive()), oxa::sOk);
  strong = nullptr;
  EXPECT_EQ(g_destroyed, 0);
  EXPECT_EQ(locked->Value(), 42);
  oxa::objptr_t<IValue> again;
  EXPECT_EQ(weak->Lock(IValue::kIid, again.receive()), oxa::sOk);
  again = nullptr;
  locked = nullptr;
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_EQ(weak->Lock(IValue::kIid, again.receive()), oxa::sFalse);
}

// Threads lock and release while the owner drops the last strong reference: every Lock
// either fails cleanly or gets a live object, and the object dies exactly once.
TEST_F(WeakReferenceTest, ConcurrentLockAndFinalReleaseNeverRevive) {
  constexpr int kRounds = 200;
  constexpr int kThreads = 4;
  for (int round = 0; round < kRounds; ++round) {
    oxa::objptr_t<IValue> strong;
    ASSERT_EQ(oxa::CreateObjectInstance<WatchedObject>(&locator, IValue::kIid, strong.receive()), oxa::sOk);
    auto weak = WeakOf(strong.get());
    std::atomic<bool> go{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&] {
        while (!go.load()) {
        }
        for (int i = 0; i < 50; ++i) {
          oxa::objptr_t<IValue> locked;
          const oxa::result_t r = weak->Lock(IValue::kIid, locked.receive());
          if (r == oxa::sOk) {
            if (locked->Value() != 42) ++bad;
          } else if (r != oxa::sFalse || locked) {
            ++bad;
          }
        }
      });
    }
    go = true;
    strong = nullptr;
    for (auto& th : threads) th.join();
    EXPECT_EQ(bad.load(), 0);
    void* out = &out;
    EXPECT_EQ(weak->Lock(IValue::kIid, &out), oxa::sFalse);
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(g_destroyed.load(), kRounds);
}

}  // namespace
