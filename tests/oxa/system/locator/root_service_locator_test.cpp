// The root service locator as a host uses it: creation through the class-id tables, the
// members and built-in services it answers, the lookup order, chained locators, shutdown
// and the last release, the form with a parent, and creation failures.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "class_id_tables.h"
#include "locator_fakes.h"
#include "oxa/iallocator_factory.h"
#include "oxa/iglobal_psfactory_registry.h"
#include "oxa/imemory_cache_manager.h"
#include "oxa/ifactory_registry.h"
#include "oxa/ipsfactory_registry.h"
#include "oxa/iservice_locator_registry.h"
#include "oxa/iservice_registry.h"
#include "oxa/ishutdown.h"
#include "oxa/isync_factory.h"
#include "oxa/ithread_manager.h"
#include "oxa/ithread_pool.h"
#include "oxa/ithread_pool_factory.h"
#include "oxa/itimer.h"
#include "oxa/rtl/module_counter.h"
#include "oxa/rtl/object.h"

namespace {

using namespace oxa;
using test::MultiService;
using test::ScriptedLocator;

// Worker threads of released thread sources end on their own; this waits (with a margin
// far above what it takes) until the module's objects are back to count.
bool WaitForObjectCount(std::int32_t count) {
  for (int i = 0; i < 2000; ++i) {
    if (detail::ModuleObjectCount() == count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return detail::ModuleObjectCount() == count;
}

result_t CreateLocator(IServiceLocator* parent, objptr_t<IServiceLocator>& out) {
  objptr_t<IObjectFactory> factory;
  result_t r = services::GetModuleObjectFactory(nullptr, kClsidRootServiceLocator, factory.receive_typed());
  if (r < 0) return r;
  return factory->CreateInstance(parent, iid_of<IServiceLocator>, out.receive());
}

template <class I>
objptr_t<I> Get(IServiceLocator* locator, clsid_t clsid = 0) {
  objptr_t<I> out;
  EXPECT_EQ(locator->GetInterface(iid_of<I>, clsid, out.receive()), sOk) << std::hex << iid_of<I>;
  return out;
}

class RootServiceLocatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    baseline = detail::ModuleObjectCount();
    ASSERT_EQ(CreateLocator(nullptr, locator), sOk);
    ASSERT_TRUE(locator);
  }
  void TearDown() override {
    locator.reset();
    EXPECT_TRUE(WaitForObjectCount(baseline)) << detail::ModuleObjectCount() << " objects left";
  }

  std::int32_t baseline = 0;
  objptr_t<IServiceLocator> locator;
};

TEST_F(RootServiceLocatorTest, AnswersItsMembersAndBuiltInServices) {
  const iid_t answered[] = {iid_of<IAllocator>,          iid_of<ITracer>,
                            iid_of<IThreadManager>,      iid_of<IThreadProvider>,
                            iid_of<IThreadPoolFactory>,  iid_of<IFactoryRegistry>,
                            iid_of<IServiceRegistry>,    iid_of<IPSFactoryRegistry>,
                            iid_of<IServiceLocatorRegistry>, iid_of<IThreadPool>,
                            iid_of<ISyncFactory>,        iid_of<IAllocatorFactory>,
                            iid_of<ITimer>};
  for (iid_t iid : answered) {
    objptr_t<IObject> first, second;
    ASSERT_EQ(locator->GetInterface(iid, 0, first.receive()), sOk) << std::hex << iid;
    ASSERT_EQ(locator->GetInterface(iid, 0, second.receive()), sOk) << std::hex << iid;
    EXPECT_EQ(first.get(), second.get()) << std::hex << iid;
  }

  void* out = &baseline;
  EXPECT_EQ(locator->GetInterface(0x12345678u, 0, &out), eNoInterface);
  EXPECT_EQ(out, nullptr);
  // The chain registry is reached through the lookup only.
  out = &baseline;
  EXPECT_EQ(locator->QueryInterface(iid_of<IServiceLocatorRegistry>, &out), eNoInterface);
  EXPECT_EQ(out, nullptr);
  objptr_t<IShutdown> shutdown;
  EXPECT_EQ(locator->QueryInterface(iid_of<IShutdown>, shutdown.receive()), sOk);
}

TEST_F(RootServiceLocatorTest, FactoryRegistryHoldsTheBuiltInFactories) {
  auto registry = Get<IFactoryRegistry>(locator.get());
  auto service = Get<IAllocatorFactory>(locator.get());
  for (clsid_t clsid : {kClsidThreadPool1, kClsidSyncFactory, kClsidAllocatorFactory,
                        kClsidTimerWithOwnThreadPool}) {
    objptr_t<IObjectFactory> factory;
    EXPECT_EQ(registry->GetClassFactory(clsid, factory.receive_typed()), sOk) << std::hex << clsid;
  }
  // The registered factory makes new objects; the service stays the one the locator made.
  objptr_t<IObjectFactory> factory;
  ASSERT_EQ(registry->GetClassFactory(kClsidAllocatorFactory, factory.receive_typed()), sOk);
  objptr_t<IAllocatorFactory> made;
  ASSERT_EQ(factory->CreateInstance(locator.get(), iid_of<IAllocatorFactory>, made.receive()), sOk);
  EXPECT_NE(made.get(), service.get());
}

TEST_F(RootServiceLocatorTest, LookupOrderFirstAnswerWins) {
  constexpr iid_t kIid = 0x5eed0001u;
  MultiService registered({kIid}), chained({kIid}), poolImpostor({iid_of<IThreadPool>});
  auto services = Get<IServiceRegistry>(locator.get());
  auto chain = Get<IServiceLocatorRegistry>(locator.get());
  ASSERT_EQ(services->RegisterService(9, &kIid, &kIid + 1, &registered), sOk);

  auto find = [&](iid_t iid, clsid_t clsid, IObject** found) {
    objptr_t<IObject> out;
    const result_t r = locator->GetInterface(iid, clsid, out.receive());
    *found = out.get();
    return r;
  };
  IObject* found = nullptr;
  // Only the registered service answers; a class id must match its registration.
  EXPECT_EQ(find(kIid, 0, &found), sOk);
  EXPECT_EQ(found, &registered);
  EXPECT_EQ(find(kIid, 9, &found), sOk);
  EXPECT_EQ(find(kIid, 8, &found), eNoInterface);

  // A chained locator comes before the registered services.
  ScriptedLocator first;
  first.iid = kIid;
  first.service = &chained;
  ASSERT_EQ(chain->Add(&first), sOk);
  EXPECT_EQ(find(kIid, 0, &found), sOk);
  EXPECT_EQ(found, &chained);

  // ... but after the built-in services: the locator's own thread pool wins.
  ScriptedLocator impostor;
  impostor.iid = iid_of<IThreadPool>;
  impostor.service = &poolImpostor;
  ASSERT_EQ(chain->Add(&impostor), sOk);
  EXPECT_EQ(find(iid_of<IThreadPool>, 0, &found), sOk);
  EXPECT_NE(found, &poolImpostor);
  EXPECT_EQ(impostor.calls, 0);

  // A chained error other than "no interface" ends the search with that error.
  ScriptedLocator failing;
  failing.iid = kIid;
  failing.code = eAccessDenied;
  ASSERT_EQ(chain->Remove(&first), sOk);
  ASSERT_EQ(chain->Add(&failing), sOk);
  EXPECT_EQ(find(kIid, 0, &found), eAccessDenied);
  EXPECT_EQ(found, nullptr);
  ASSERT_EQ(chain->Add(&first), sOk);  // added after the failing one: never asked
  EXPECT_EQ(find(kIid, 0, &found), eAccessDenied);
  EXPECT_EQ(first.calls, 1);

  ASSERT_EQ(services->UnregisterService(9), sOk);
  EXPECT_EQ(registered.refs, 0);
  for (ScriptedLocator* l : {&first, &impostor, &failing}) {
    EXPECT_EQ(chain->Remove(l), sOk);
    EXPECT_EQ(l->refs, 0);
  }
}

TEST_F(RootServiceLocatorTest, ChainCodesAndReferences) {
  auto chain = Get<IServiceLocatorRegistry>(locator.get());
  ScriptedLocator a, b;
  struct Step {
    const char* what;
    result_t got;
    result_t expected;
  };
  const Step steps[] = {
      {"add a", chain->Add(&a), sOk},
      {"add a again", chain->Add(&a), eAlreadyDone},
      {"add null", chain->Add(nullptr), eUnknownException},
      {"remove b", chain->Remove(&b), eNotFound},
      {"remove null", chain->Remove(nullptr), eUnknownException},
      {"add b", chain->Add(&b), sOk},
      {"remove a", chain->Remove(&a), sOk},
  };
  for (const Step& s : steps) EXPECT_EQ(s.got, s.expected) << s.what;
  EXPECT_EQ(a.refs, 0);
  EXPECT_EQ(b.refs, 1);
  chain.reset();
  locator.reset();  // the last release unchains b
  EXPECT_EQ(b.refs, 0);
}

TEST_F(RootServiceLocatorTest, ShutdownLeavesOnlyTheFixedMembers) {
  constexpr iid_t kIid = 0x5eed0002u;
  MultiService registered({kIid});
  ScriptedLocator chained;
  auto services = Get<IServiceRegistry>(locator.get());
  auto chain = Get<IServiceLocatorRegistry>(locator.get());
  ASSERT_EQ(services->RegisterService(4, &kIid, &kIid + 1, &registered), sOk);
  ASSERT_EQ(chain->Add(&chained), sOk);
  auto held = Get<IAllocatorFactory>(locator.get());  // a service outliving the shutdown

  objptr_t<IShutdown> shutdown;
  ASSERT_EQ(locator->QueryInterface(iid_of<IShutdown>, shutdown.receive()), sOk);
  EXPECT_EQ(shutdown->Shutdown(), sOk);
  EXPECT_EQ(registered.refs, 0);
  EXPECT_EQ(chained.refs, 0);

  struct Case {
    iid_t iid;
    result_t expected;
  } cases[] = {{iid_of<IAllocatorFactory>, eInvalidState}, {iid_of<ITimer>, eInvalidState},
               {kIid, eInvalidState},                    {iid_of<IAllocator>, sOk},
               {iid_of<IServiceRegistry>, sOk},          {iid_of<ITracer>, eInvalidState},
               {iid_of<IThreadManager>, eInvalidState},  {iid_of<IThreadPoolFactory>, eInvalidState}};
  for (const Case& c : cases) {
    objptr_t<IObject> out;
    EXPECT_EQ(locator->GetInterface(c.iid, 0, out.receive()), c.expected) << std::hex << c.iid;
    EXPECT_EQ(bool(out), c.expected == sOk) << std::hex << c.iid;
  }
  EXPECT_EQ(chain->Add(&chained), eInvalidState);
  EXPECT_EQ(chain->Remove(&chained), eInvalidState);
  EXPECT_EQ(services->RegisterService(4, &kIid, &kIid + 1, &registered), sOk);  // registries stay usable
  EXPECT_EQ(shutdown->Shutdown(), sOk);
  EXPECT_EQ(registered.refs, 0);

  // The held service still works with its locator after the shutdown.
  objptr_t<IAllocator> allocator;
  EXPECT_EQ(held->CreateAllocator(allocator.receive_typed()), sOk);
}

TEST_F(RootServiceLocatorTest, LookupsRacingShutdownGetAServiceOrInvalidState) {
  // Members that Shutdown releases (tracer, thread manager) and services it drops must
  // never be handed out half-released.
  const iid_t ids[] = {iid_of<ITracer>, iid_of<IThreadManager>, iid_of<IThreadPool>,
                       iid_of<IAllocatorFactory>, iid_of<IAllocator>, iid_of<ITimer>};
  constexpr int kThreads = 4;
  std::atomic<bool> stop{false};
  std::atomic<int> unexpected{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      while (!stop.load()) {
        for (iid_t iid : ids) {
          objptr_t<IObject> out;
          const result_t r = locator->GetInterface(iid, 0, out.receive());
          if (!((r == sOk && out) || (r == eInvalidState && !out) || (r == eFail && !out))) ++unexpected;
        }
      }
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  objptr_t<IShutdown> shutdown;
  ASSERT_EQ(locator->QueryInterface(iid_of<IShutdown>, shutdown.receive()), sOk);
  EXPECT_EQ(shutdown->Shutdown(), sOk);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  stop = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(unexpected, 0);
}

TEST(RootServiceLocatorRelease, LastReleaseOfARunningLocatorShutsItDown) {
  const std::int32_t baseline = detail::ModuleObjectCount();
  constexpr iid_t kIid = 0x5eed0003u;
  MultiService registered({kIid});
  ScriptedLocator chained;
  {
    objptr_t<IServiceLocator> locator;
    ASSERT_EQ(CreateLocator(nullptr, locator), sOk);
    auto services = Get<IServiceRegistry>(locator.get());
    ASSERT_EQ(services->RegisterService(4, &kIid, &kIid + 1, &registered), sOk);
    ASSERT_EQ(Get<IServiceLocatorRegistry>(locator.get())->Add(&chained), sOk);
    Get<ITimer>(locator.get());  // the timer too
    services.reset();
  }
  // No explicit Shutdown: the release alone let go of everything the locator held, and
  // the locator itself went with its services.
  EXPECT_EQ(registered.refs, 0);
  EXPECT_EQ(chained.refs, 0);
  EXPECT_TRUE(WaitForObjectCount(baseline)) << detail::ModuleObjectCount() << " objects left";
}

TEST_F(RootServiceLocatorTest, TimerIsCreatedOnceUnderConcurrentDemand) {
  constexpr int kThreads = 8;
  std::vector<objptr_t<ITimer>> timers(kThreads);
  std::vector<result_t> codes(kThreads, eFail);
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      codes[i] = locator->GetInterface(iid_of<ITimer>, 0, timers[i].receive());
    });
  go = true;
  for (auto& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(codes[i], sOk);
    EXPECT_EQ(timers[i].get(), timers[0].get());
  }
}

TEST(RootServiceLocatorParent, TakesAllocatorAndTracerFromParentAndNeverForwards) {
  const std::int32_t baseline = detail::ModuleObjectCount();
  test::ParentLocator parent;
  {
    objptr_t<IServiceLocator> locator;
    ASSERT_EQ(CreateLocator(&parent, locator), sOk);
    EXPECT_EQ(Get<IAllocator>(locator.get()).get(), static_cast<IAllocator*>(&parent.allocator));
    EXPECT_EQ(Get<ITracer>(locator.get()).get(), static_cast<ITracer*>(&parent.tracer));
    objptr_t<IObject> out;
    EXPECT_EQ(locator->GetInterface(0x5eed0004u, 0, out.receive()), eNoInterface);
    EXPECT_EQ(parent.otherCalls, 0);
    EXPECT_GT(parent.allocator.live, 0);  // the locator and its services live in its memory
  }
  EXPECT_TRUE(WaitForObjectCount(baseline));
  EXPECT_EQ(parent.allocator.live, 0);
  EXPECT_EQ(parent.allocator.refs, 0);
  EXPECT_EQ(parent.tracer.refs, 0);
  EXPECT_EQ(parent.refs, 0);
}

TEST(RootServiceLocatorParent, EveryFailingAllocationFailsCreationCleanly) {
  // Fail the k-th allocation of the creation for every k up to the first that succeeds:
  // the locator itself, the thread manager and each built-in service in turn. Each
  // failure must come back as a code with nothing left alive or allocated.
  const std::int32_t baseline = detail::ModuleObjectCount();
  bool builtInFailureTraced = false;
  for (int k = 0;; ++k) {
    ASSERT_LT(k, 10000) << "creation never succeeded";
    test::ParentLocator parent;
    parent.allocator.failAfter = k;
    objptr_t<IServiceLocator> locator;
    const result_t r = CreateLocator(&parent, locator);
    if (r >= 0) {
      ASSERT_TRUE(locator);
      locator.reset();
      EXPECT_TRUE(WaitForObjectCount(baseline));
      EXPECT_EQ(parent.allocator.live, 0);
      EXPECT_GT(k, 0);
      break;
    }
    EXPECT_FALSE(locator) << k;
    EXPECT_TRUE(WaitForObjectCount(baseline)) << "after failing allocation " << k;
    EXPECT_EQ(parent.allocator.live, 0) << "after failing allocation " << k;
    EXPECT_EQ(parent.refs, 0) << k;
    // Past the locator's own memory the failure is one of its second construction step,
    // which is traced through the parent's tracer.
    if (k > 0) {
      bool traced = false;
      for (const std::string& line : parent.tracer.lines)
        traced = traced || line.rfind("Failed to construct object; result = 8", 0) == 0;
      EXPECT_TRUE(traced) << k;
    }
    for (const std::string& line : parent.tracer.lines)
      if (line.rfind("RootServiceLocator\tCreateServiceInstance(): Can't create service '", 0) == 0 &&
          line.find("' instance: 0x8000") != std::string::npos)
        builtInFailureTraced = true;
  }
  EXPECT_TRUE(builtInFailureTraced);
}

TEST(ModuleClassIdTables, UnknownIdsFactoriesAndTheirCounting) {
  const std::int32_t baseline = detail::ModuleObjectCount();
  IObjectFactory* out = reinterpret_cast<IObjectFactory*>(&out);
  // Ids of none of the module's tables (the remoting descriptors' 0x7642a319 is served).
  for (clsid_t unknown : {0u, 0x12345678u, 0x7642a318u}) {
    out = reinterpret_cast<IObjectFactory*>(&out);
    EXPECT_EQ(services::GetModuleObjectFactory(nullptr, unknown, &out), eNotImplemented);
    EXPECT_EQ(out, nullptr);
  }

  objptr_t<IObjectFactory> a, b;
  ASSERT_EQ(services::GetModuleObjectFactory(nullptr, kClsidSyncFactory, a.receive_typed()), sOk);
  ASSERT_EQ(services::GetModuleObjectFactory(nullptr, kClsidSyncFactory, b.receive_typed()), sOk);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(detail::ModuleObjectCount(), baseline + 2);
  void* p = &out;
  EXPECT_EQ(a->QueryInterface(iid_of<ISyncFactory>, &p), eNoInterface);
  EXPECT_EQ(p, nullptr);
  objptr_t<IObject> asObject;
  EXPECT_EQ(a->QueryInterface(0, asObject.receive()), sOk);
  asObject.reset();
  a.reset();
  b.reset();
  EXPECT_EQ(detail::ModuleObjectCount(), baseline);

  // The timer's factories are process-wide statics.
  objptr_t<IObjectFactory> t1, t2;
  ASSERT_EQ(services::GetModuleObjectFactory(nullptr, kClsidTimerWithOwnThreadPool, t1.receive_typed()), sOk);
  ASSERT_EQ(services::GetModuleObjectFactory(nullptr, kClsidTimerWithOwnThreadPool, t2.receive_typed()), sOk);
  EXPECT_EQ(t1.get(), t2.get());

  // Every class id of the module's published table, in the order the tables are asked:
  // serialization, core services, remoting (proxy/stub table, classes, descriptors), the
  // root locator.
  constexpr clsid_t kServed[] = {
      0x0d08a85cu, 0x3138f78du, 0x51efb850u, 0x624d978fu, 0x6332d8fdu, 0x66053a85u, 0x79131e29u,
      0x7bbedf0du, 0xa5fd79b7u, 0x81ac2edfu, 0x1b494082u, 0x0bd71eb0u, 0x002849bcu, 0x16fafd30u,
      0x3d3c6b28u, 0x45d26b24u, 0x4887d3f5u, 0x50346620u, 0x50bcfefbu, 0x525425f5u, 0x59e90960u,
      0x88130f32u, 0x9ec3658au, 0xa762e747u, 0xb493890bu, 0xc916b7e2u, 0xca52fe06u, 0xcfc85774u,
      0xd175b2a3u, 0xd7f83506u, 0xe7e1f030u, 0xe8a0f48bu, 0x2839fb5eu, 0x176e6a5fu, 0x6549a8a5u,
      0xf848df32u, 0xfcf2d866u, 0xe082e34fu, 0xc9bde4c7u, 0xcf544f63u, 0xe6826d25u, 0x7642a319u,
      0x27c14243u};
  for (clsid_t served : kServed) {
    objptr_t<IObjectFactory> f;
    EXPECT_EQ(services::GetModuleObjectFactory(nullptr, served, f.receive_typed()), sOk) << std::hex << served;
    EXPECT_NE(f.get(), nullptr) << std::hex << served;
  }
}

}  // namespace
