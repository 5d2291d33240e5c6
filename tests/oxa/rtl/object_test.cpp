#include "oxa/rtl/object.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "oxa/rtl/module_counter.h"
#include "oxa/rtl/simple_object_base.h"
#include "test_services.h"

namespace {

using oxa_test::FakeAllocator;
using oxa_test::FakeLocator;
using oxa_test::FakeTracer;

class IAlpha : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x10000001u);
  virtual int Alpha() = 0;

 protected:
  ~IAlpha() = default;
};

class IBeta : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x10000002u);
  virtual int Beta() = 0;

 protected:
  ~IBeta() = default;
};

class IBetaEx : public IBeta {
 public:
  OXA_INTERFACE_ID(0x10000003u);
  virtual int BetaEx() = 0;

 protected:
  ~IBetaEx() = default;
};

int g_destroyed = 0;

// Two facets, the second reached also through its base interface.
class Pair : public IAlpha, public IBetaEx, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<IAlpha, IBetaEx, oxa::facet<IBeta, IBetaEx>>;
  ~Pair() { ++g_destroyed; }
  int Alpha() override { return 1; }
  int Beta() override { return 2; }
  int BetaEx() override { return 3; }
};

// Takes the allocator, tracer and locator from the creating locator.
class Traced : public IAlpha, public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = oxa::interface_list<IAlpha>;
  explicit Traced(oxa::IServiceLocator* locator) : ObjectRootEx(locator) {}
  int Alpha() override { return GetAllocator() && GetTracer() && GetServiceLocator() ? 1 : 0; }
};

// Lives in the memory of the locator's allocator.
class Located : public IAlpha, public oxa::ObjectRootEx<oxa::AllocatorLocatorStrategy> {
 public:
  using interfaces = oxa::interface_list<IAlpha>;
  using creation_policy = oxa::LocatorObjectFactory;
  explicit Located(oxa::IServiceLocator* locator, bool fail = false) : ObjectRootEx(locator) {
    if (fail) throw std::runtime_error("refused");
  }
  int Alpha() override { return 7; }
};

// Throws from its constructor.
class Throwing : public IAlpha, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<IAlpha>;
  Throwing() { throw std::bad_alloc(); }
  int Alpha() override { return 0; }
};

// A second construction step that fails with a chosen code.
oxa::result_t g_finishResult = oxa::sOk;
class TwoStep : public IAlpha, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<IAlpha>;
  ~TwoStep() { ++g_destroyed; }
  oxa::result_t FinishConstruction() { return g_finishResult; }
  int Alpha() override { return 5; }
};

using TracedObject = oxa::Object<Traced, oxa::SimpleObjectFactory>;
using ThrowingObject = oxa::Object<Throwing, oxa::SimpleObjectFactory>;
using TwoStepObject = oxa::Object<TwoStep, oxa::SimpleObjectFactory>;

class ObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_destroyed = 0;
    g_finishResult = oxa::sOk;
    baseline = oxa::detail::ModuleObjectCount();
    locator.Add(oxa::iid_of<oxa::IAllocator>, &allocator);
    locator.Add(oxa::iid_of<oxa::ITracer>, &tracer);
  }
  void TearDown() override {
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), baseline);
    EXPECT_EQ(allocator.refs, 1u);
    EXPECT_EQ(tracer.refs, 1u);
    EXPECT_EQ(locator.refs, 1u);
  }

  std::int32_t baseline = 0;
  FakeAllocator allocator;
  FakeTracer tracer;
  FakeLocator locator;
};

TEST_F(ObjectTest, FacetsShareOneCountAndAnswerTheSameMapping) {
  using PairObject = oxa::Object<Pair, oxa::SimpleObjectFactory>;
  PairObject* object = nullptr;
  ASSERT_EQ(PairObject::Create(&locator, &object), oxa::sOk);
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), baseline + 1);
  EXPECT_EQ(oxa::ModuleCanUnloadResult(), 1);

  IAlpha* alpha = object;
  IBetaEx* betaEx = object;
  IBeta* beta = static_cast<IBeta*>(betaEx);
  oxa::IObject* facets[] = {alpha, betaEx};
  std::uint32_t expectedCount = 1;
  for (oxa::IObject* facet : facets) {
    struct Case {
      oxa::iid_t iid;
      void* expected;
    } cases[] = {{0, alpha}, {IAlpha::kIid, alpha}, {IBetaEx::kIid, betaEx}, {IBeta::kIid, beta}};
    for (const Case& c : cases) {
      void* out = nullptr;
      ASSERT_EQ(facet->QueryInterface(c.iid, &out), oxa::sOk) << std::hex << c.iid;
      EXPECT_EQ(out, c.expected) << std::hex << c.iid;
      ++expectedCount;
    }
    void* out = &expectedCount;
    EXPECT_EQ(facet->QueryInterface(0x12345678u, &out), oxa::eNoInterface);
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(static_cast<IBeta*>(betaEx)->Beta(), 2);
  // AddRef and Release return the new count, on any facet.
  EXPECT_EQ(betaEx->AddRef(), expectedCount + 1);
  EXPECT_EQ(alpha->Release(), expectedCount);
  for (std::uint32_t i = expectedCount; i > 1; --i) EXPECT_EQ(betaEx->Release(), i - 1);
  EXPECT_EQ(g_destroyed, 0);
  EXPECT_EQ(alpha->Release(), 0u);
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), baseline);
}

TEST_F(ObjectTest, ClassFactoryCreatesAndRestoresTheCounterOnUnknownIid) {
  oxa::objptr_t<oxa::IObjectFactory> factory;
  ASSERT_EQ(oxa::CreateClassFactory<Pair>(&locator, oxa::IObjectFactory::kIid, factory.receive()), oxa::sOk);
  const std::int32_t withFactory = oxa::detail::ModuleObjectCount();
  EXPECT_EQ(withFactory, baseline + 1);

  void* out = nullptr;
  EXPECT_EQ(factory->QueryInterface(IAlpha::kIid, &out), oxa::eNoInterface);

  out = &out;
  EXPECT_EQ(factory->CreateInstance(&locator, 0x7777u, &out), oxa::eNoInterface);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), withFactory);

  oxa::objptr_t<IBeta> beta;
  ASSERT_EQ(factory->CreateInstance(&locator, IBeta::kIid, beta.receive()), oxa::sOk);
  EXPECT_EQ(beta->Beta(), 2);
  EXPECT_EQ(beta->AddRef(), 2u);  // the caller holds the only reference
  beta->Release();

  // A factory maker asked for an id it does not answer gives a null out and is gone.
  out = &out;
  EXPECT_EQ(oxa::CreateClassFactory<Pair>(&locator, IAlpha::kIid, &out), oxa::eNoInterface);
  EXPECT_EQ(out, nullptr);
}

TEST_F(ObjectTest, StrategyTakesServicesAndReleasesThemInTheEnd) {
  oxa::objptr_t<IAlpha> traced;
  ASSERT_EQ(oxa::CreateObjectInstance<TracedObject>(&locator, IAlpha::kIid,
                                                                                      traced.receive()),
            oxa::sOk);
  EXPECT_EQ(traced->Alpha(), 1);
  EXPECT_EQ(allocator.refs, 2u);
  EXPECT_EQ(tracer.refs, 2u);
  EXPECT_EQ(locator.refs, 2u);
}

TEST_F(ObjectTest, MissingServiceFailsCreationWithTheLocatorsCode) {
  locator.services.erase(oxa::iid_of<oxa::ITracer>);
  locator.missingCode = oxa::eNotFound;
  void* out = &out;
  EXPECT_EQ(oxa::CreateObjectInstance<TracedObject>(&locator, IAlpha::kIid, &out),
            oxa::eNotFound);
  EXPECT_EQ(out, &out);  // untouched

  // With a tracer but no allocator the failure is traced with the exception's display text.
  locator.Add(oxa::iid_of<oxa::ITracer>, &tracer);
  locator.services.erase(oxa::iid_of<oxa::IAllocator>);
  EXPECT_EQ(oxa::CreateObjectInstance<TracedObject>(&locator, IAlpha::kIid, &out),
            oxa::eNotFound);
  auto lines = tracer.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("Exception during object construction: GetInterfaceException - "
                           "0x8000004c (Not found): iid = 0x9cca5603. At ",
                           0),
            0u)
      << lines[0];
  EXPECT_EQ(lines[0].substr(lines[0].size() - 6), "(110) ");
  EXPECT_EQ(tracer.levels[0], 300u);
  locator.Add(oxa::iid_of<oxa::IAllocator>, &allocator);
}

TEST_F(ObjectTest, LocatorObjectsUseTheLocatorsAllocator) {
  using LocatedObject = oxa::Object<Located, oxa::LocatorObjectFactory>;
  {
    oxa::objptr_t<IAlpha> located;
    ASSERT_EQ(oxa::CreateObjectInstance<LocatedObject>(&locator, IAlpha::kIid, located.receive()), oxa::sOk);
    EXPECT_EQ(located->Alpha(), 7);
    EXPECT_EQ(allocator.allocations, 1);
    EXPECT_EQ(allocator.frees, 0);
  }
  EXPECT_EQ(allocator.frees, 1);

  // A throwing constructor gives its memory back to the same allocator.
  LocatedObject* object = nullptr;
  EXPECT_EQ(LocatedObject::Create(&locator, &object, true), oxa::eUnknownException);
  EXPECT_EQ(allocator.allocations, 2);
  EXPECT_EQ(allocator.frees, 2);

  // An allocator that gives nothing is an allocation failure.
  allocator.failAllocations = true;
  EXPECT_EQ(LocatedObject::Create(&locator, &object), oxa::eOutOfMemory);
  allocator.failAllocations = false;

  // No allocator: the locator's code, untraced, nothing allocated.
  locator.services.erase(oxa::iid_of<oxa::IAllocator>);
  locator.missingCode = oxa::eNotFound;
  void* out = nullptr;
  EXPECT_EQ(oxa::CreateObjectInstance<LocatedObject>(&locator, IAlpha::kIid, &out), oxa::eNotFound);
  auto lines = tracer.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Exception during object construction: refused");
  EXPECT_EQ(lines[1], "Exception during object construction: std::bad_alloc");
  EXPECT_EQ(allocator.allocations, 2);
  locator.Add(oxa::iid_of<oxa::IAllocator>, &allocator);

  // The class names its policy, so its class factory uses the locator's memory.
  oxa::objptr_t<oxa::IObjectFactory> factory;
  ASSERT_EQ(oxa::CreateClassFactory<Located>(&locator, oxa::IObjectFactory::kIid, factory.receive()), oxa::sOk);
  oxa::objptr_t<IAlpha> made;
  ASSERT_EQ(factory->CreateInstance(&locator, IAlpha::kIid, made.receive()), oxa::sOk);
  EXPECT_EQ(allocator.allocations, 3);
}

TEST_F(ObjectTest, ThrowingConstructorIsTracedAndMappedWithNothingCounted) {
  void* out = &out;
  EXPECT_EQ(oxa::CreateObjectInstance<ThrowingObject>(&locator, 0, &out),
            oxa::eOutOfMemory);
  EXPECT_EQ(out, &out);
  auto lines = tracer.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Exception during object construction: std::bad_alloc");
}

TEST_F(ObjectTest, FailingSecondStepDestroysTheObjectAndIsTraced) {
  g_finishResult = oxa::eOutOfMemory;
  void* out = &out;
  EXPECT_EQ(oxa::CreateObjectInstance<TwoStepObject>(&locator, 0, &out),
            oxa::eOutOfMemory);
  EXPECT_EQ(out, &out);
  EXPECT_EQ(g_destroyed, 1);
  auto lines = tracer.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Failed to construct object; result = 80000041");

  // A refused level loses the line, not the result.
  tracer.maxLevel = 200;
  EXPECT_EQ(oxa::CreateObjectInstance<TwoStepObject>(&locator, 0, &out),
            oxa::eOutOfMemory);
  EXPECT_EQ(tracer.Lines().size(), 1u);

  // The direct form runs the step too; a success leaves the only reference to the caller.
  g_finishResult = oxa::sFalse;
  oxa::objptr_t<TwoStepObject> direct;
  EXPECT_EQ(oxa::CreateObject(&locator, direct), oxa::sOk);
  ASSERT_TRUE(direct);
  EXPECT_EQ(direct->Alpha(), 5);
}

TEST_F(ObjectTest, AutoObjectIsNeitherCountedNorDestroyed) {
  {
    oxa::AutoObject<Pair> embedded;
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), baseline);
    EXPECT_EQ(embedded.AddRef(), 0u);
    EXPECT_EQ(embedded.Release(), 0u);
    EXPECT_EQ(embedded.Release(), 0u);
    void* out = nullptr;
    ASSERT_EQ(embedded.QueryInterface(IBeta::kIid, &out), oxa::sOk);
    EXPECT_EQ(static_cast<IBeta*>(out)->Beta(), 2);
    out = &out;
    EXPECT_EQ(embedded.QueryInterface(0x4444u, &out), oxa::eNoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(g_destroyed, 0);
  }
  EXPECT_EQ(g_destroyed, 1);
}

class Simple : public oxa::SimpleObjectBase<oxa::CompositeServiceStrategy<oxa::AllocatorProvider, oxa::NoServiceStrategy>,
                                            IAlpha, IBeta> {
 public:
  explicit Simple(oxa::IServiceLocator* locator) : SimpleObjectBase(locator) {}
  ~Simple() override { ++g_destroyed; }
  int Alpha() override { return GetAllocator() ? 11 : 0; }
  int Beta() override { return 12; }
};

TEST_F(ObjectTest, SimpleObjectBaseStartsAtZeroAndLeavesOutUnchangedOnUnknownIid) {
  auto* simple = new Simple(&locator);
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), baseline + 1);
  EXPECT_EQ(allocator.refs, 2u);
  EXPECT_EQ(simple->AddRef(), 1u);
  void* out = &out;
  EXPECT_EQ(simple->QueryInterface(0x4444u, &out), oxa::eNoInterface);
  EXPECT_EQ(out, &out);
  ASSERT_EQ(simple->QueryInterface(0, &out), oxa::sOk);
  EXPECT_EQ(out, static_cast<IAlpha*>(simple));
  ASSERT_EQ(static_cast<IAlpha*>(simple)->QueryInterface(IBeta::kIid, &out), oxa::sOk);
  EXPECT_EQ(static_cast<IBeta*>(out)->Beta(), 12);
  EXPECT_EQ(simple->Alpha(), 11);
  EXPECT_EQ(static_cast<IBeta*>(out)->Release(), 2u);
  EXPECT_EQ(simple->Release(), 1u);
  EXPECT_EQ(simple->Release(), 0u);
  EXPECT_EQ(g_destroyed, 1);
}

// Frees itself later, when the test says so.
oxa::ObjectDeleter g_pendingDeleter;
class SelfDestroying : public IAlpha, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<IAlpha>;
  ~SelfDestroying() { ++g_destroyed; }
  void SelfDestroy(oxa::ObjectDeleter deleter) { g_pendingDeleter = deleter; }
  int Alpha() override { return 0; }
};

TEST_F(ObjectTest, SelfDestroyingObjectDecidesWhenItGoes) {
  using SelfObject = oxa::Object<SelfDestroying, oxa::SelfDestroyObjectFactory>;
  SelfObject* object = nullptr;
  ASSERT_EQ(SelfObject::Create(&locator, &object), oxa::sOk);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(g_destroyed, 0);
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), baseline + 1);
  g_pendingDeleter();
  EXPECT_EQ(g_destroyed, 1);
}

TEST_F(ObjectTest, QueryHelpersThrowWithTheIdAndLine) {
  try {
    oxa::GetInterface<IAlpha>(&locator);
    FAIL() << "no exception";
  } catch (const oxa::GetInterfaceException& e) {
    EXPECT_EQ(e.Iid(), IAlpha::kIid);
    EXPECT_EQ(e.Code(), oxa::eNoInterface);
    EXPECT_EQ(e.Line(), 110);
  }
  auto alloc = oxa::GetInterface(&locator, oxa::IAllocator::kIid);
  EXPECT_EQ(alloc.get(), static_cast<oxa::IObject*>(&allocator));
  alloc = nullptr;

  oxa::AutoObject<Pair> pair;
  EXPECT_EQ(oxa::query_interface_cast<IBeta>(static_cast<IAlpha*>(&pair)).get(), static_cast<IBeta*>(&pair));
  EXPECT_FALSE(oxa::query_interface_cast<IBeta>(nullptr));
  try {
    oxa::query_interface_cast<oxa::ITracer>(static_cast<IAlpha*>(&pair));
    FAIL() << "no exception";
  } catch (const oxa::BadQueryInterfaceException& e) {
    EXPECT_EQ(e.Iid(), oxa::ITracer::kIid);
    EXPECT_EQ(e.Line(), 55);
    EXPECT_STREQ(e.File(), "query_interface_cast");
  }
}

}  // namespace
