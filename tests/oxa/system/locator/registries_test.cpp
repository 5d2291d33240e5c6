// The registries of the root service locator and the process-wide proxy/stub factory
// registry: result codes, ordering and the references they hold.

#include <gtest/gtest.h>

#include <vector>

#include "locator_fakes.h"
#include "oxa/rtl/object.h"
#include "oxa_service_ps_factory_registry.h"
#include "ps_factory_registry.h"
#include "ps_factory_registry_impl.h"
#include "root_factory_registry.h"
#include "root_services_registry.h"

namespace {

using namespace oxa;
using test::Counted;
using test::FakeModuleRegistry;
using test::FakePSFactory;
using test::MultiService;

class FakeFactory : public Counted<IObjectFactory> {
 public:
  result_t CreateInstance(IServiceLocator*, iid_t, void**) override { return eNotImplemented; }
};

class RootFactoryRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(registry.Init(nullptr), sOk); }
  AutoObject<services::RootFactoryRegistry> registry;
};

TEST_F(RootFactoryRegistryTest, CodesOfEachOperation) {
  FakeFactory a, b;
  IObjectFactory* out = nullptr;
  struct Step {
    const char* what;
    result_t (*run)(services::RootFactoryRegistry&, IObjectFactory*, IObjectFactory*, IObjectFactory**);
    result_t expected;
  };
  const Step steps[] = {
      {"register 7", [](auto& r, auto* a, auto*, auto**) { return r.RegisterClassFactory(7, a); }, sOk},
      {"register 7 again", [](auto& r, auto*, auto* b, auto**) { return r.RegisterClassFactory(7, b); },
       eAlreadyExists},
      {"register null", [](auto& r, auto*, auto*, auto**) { return r.RegisterClassFactory(8, nullptr); },
       eUnknownException},
      {"register id 0", [](auto& r, auto* a, auto*, auto**) { return r.RegisterClassFactory(0, a); },
       eUnknownException},
      {"get 7", [](auto& r, auto*, auto*, auto** o) { return r.GetClassFactory(7, o); }, sOk},
      {"get null out", [](auto& r, auto*, auto*, auto**) { return r.GetClassFactory(7, nullptr); },
       eUnknownException},
      {"get id 0", [](auto& r, auto*, auto*, auto** o) { return r.GetClassFactory(0, o); }, eUnknownException},
      {"unregister 9", [](auto& r, auto*, auto*, auto**) { return r.UnregisterClassFactory(9); }, eNotFound},
      {"unregister id 0", [](auto& r, auto*, auto*, auto**) { return r.UnregisterClassFactory(0); },
       eUnknownException},
      {"unregister 7", [](auto& r, auto*, auto*, auto**) { return r.UnregisterClassFactory(7); }, sOk},
      {"register 7 after unregister", [](auto& r, auto*, auto* b, auto**) { return r.RegisterClassFactory(7, b); },
       sOk},
  };
  for (const Step& s : steps) EXPECT_EQ(s.run(registry, &a, &b, &out), s.expected) << s.what;

  // The first registration kept a, "get 7" handed a out with one reference.
  EXPECT_EQ(out, &a);
  EXPECT_EQ(a.refs, 1);  // the reference of "get 7"; the registry's went with unregister
  EXPECT_EQ(b.refs, 1);  // held by the registry
  registry.Clear();
  EXPECT_EQ(b.refs, 0);
}

TEST_F(RootFactoryRegistryTest, LookupOfUnregisteredIdLeavesOutAlone) {
  FakeFactory marker;
  IObjectFactory* out = &marker;
  EXPECT_EQ(registry.GetClassFactory(5, &out), eNotFound);
  EXPECT_EQ(out, &marker);
}

TEST_F(RootFactoryRegistryTest, UnsignedOrderKeepsHighIdsFindable) {
  // Ids above 0x7fffffff must sort as unsigned numbers, or a binary search misses them.
  std::vector<FakeFactory> factories(6);
  const clsid_t ids[] = {0x80000000u, 1u, 0xffffffffu, 0x7fffffffu, 0x27c14243u, 0x88130f32u};
  for (int i = 0; i < 6; ++i) ASSERT_EQ(registry.RegisterClassFactory(ids[i], &factories[i]), sOk);
  for (int i = 0; i < 6; ++i) {
    objptr_t<IObjectFactory> out;
    ASSERT_EQ(registry.GetClassFactory(ids[i], out.receive_typed()), sOk) << std::hex << ids[i];
    EXPECT_EQ(out.get(), &factories[i]);
  }
  registry.Clear();
  for (auto& f : factories) EXPECT_EQ(f.refs, 0);
}

class RootServicesRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(registry.Init(nullptr), sOk); }
  AutoObject<services::RootServicesRegistry> registry;
};

TEST_F(RootServicesRegistryTest, RegisterAndUnregisterHoldOneReferencePerEntry) {
  MultiService service({0xa, 0xb});
  const iid_t ids[] = {0xa, 0xb};
  EXPECT_EQ(registry.RegisterService(5, ids, ids + 2, &service), sOk);
  EXPECT_EQ(service.refs, 2);
  EXPECT_EQ(registry.RegisterService(5, ids, ids + 1, &service), eAlreadyDone);
  EXPECT_EQ(service.refs, 2);

  void* out = nullptr;
  EXPECT_EQ(registry.Find(0xb, 5, &out), sOk);
  EXPECT_EQ(out, static_cast<IObject*>(&service));
  service.Release();

  EXPECT_EQ(registry.UnregisterService(5), sOk);
  EXPECT_EQ(service.refs, 0);
  EXPECT_EQ(registry.Find(0xa, 0, &out), eNoInterface);
  EXPECT_EQ(registry.UnregisterService(6), sOk);
}

TEST_F(RootServicesRegistryTest, ArgumentChecks) {
  MultiService service({0xa});
  const iid_t ids[] = {0xa};
  EXPECT_EQ(registry.RegisterService(0, ids, ids + 1, &service), eUnknownException);
  EXPECT_EQ(registry.RegisterService(5, ids, ids, &service), eUnknownException);
  EXPECT_EQ(registry.RegisterService(5, ids, ids + 1, nullptr), eUnknownException);
  EXPECT_EQ(registry.UnregisterService(0), eUnknownException);
  EXPECT_EQ(registry.Find(0xa, 0, nullptr), eUnknownException);
  EXPECT_EQ(service.refs, 0);
}

TEST_F(RootServicesRegistryTest, AnyClassFindsSmallestClassIdExactClassFindsItsOwn) {
  MultiService nine({0x42}), three({0x42}), high({0x42});
  const iid_t id = 0x42;
  ASSERT_EQ(registry.RegisterService(9, &id, &id + 1, &nine), sOk);
  ASSERT_EQ(registry.RegisterService(0x90000000u, &id, &id + 1, &high), sOk);
  ASSERT_EQ(registry.RegisterService(3, &id, &id + 1, &three), sOk);

  struct Case {
    clsid_t clsid;
    IObject* expected;
    result_t code;
  } cases[] = {{0, &three, sOk}, {9, &nine, sOk}, {3, &three, sOk}, {0x90000000u, &high, sOk},
               {4, nullptr, eNoInterface}};
  for (const Case& c : cases) {
    objptr_t<IObject> out;
    EXPECT_EQ(registry.Find(0x42, c.clsid, out.receive()), c.code) << c.clsid;
    EXPECT_EQ(out.get(), c.expected) << c.clsid;
  }
  registry.Clear();
  EXPECT_EQ(nine.refs + three.refs + high.refs, 0);
}

TEST_F(RootServicesRegistryTest, FindPassesOnTheServicesOwnAnswer) {
  // A service registered for an id it does not answer: its QueryInterface decides.
  MultiService mute;
  const iid_t id = 0x77;
  ASSERT_EQ(registry.RegisterService(1, &id, &id + 1, &mute), sOk);
  void* out = &mute;
  EXPECT_EQ(registry.Find(0x77, 0, &out), eNoInterface);
  EXPECT_EQ(out, nullptr);
  registry.Clear();
}

TEST_F(RootServicesRegistryTest, ClearReleasesEverythingAndStaysUsable) {
  MultiService a({1, 2}), b({1});
  const iid_t ids[] = {1, 2};
  ASSERT_EQ(registry.RegisterService(10, ids, ids + 2, &a), sOk);
  ASSERT_EQ(registry.RegisterService(11, ids, ids + 1, &b), sOk);
  registry.Clear();
  EXPECT_EQ(a.refs, 0);
  EXPECT_EQ(b.refs, 0);
  EXPECT_EQ(registry.RegisterService(10, ids, ids + 1, &a), sOk);
  registry.Clear();
}

TEST(ServicePSFactoryRegistry, CodesOfEachOperation) {
  AutoObject<service::PSFactoryRegistry> registry;
  FakePSFactory f, g;
  EXPECT_EQ(registry.RegisterFactory(0x10, &f), sOk);
  EXPECT_EQ(registry.RegisterFactory(0x10, &g), eAlreadyDone);
  EXPECT_EQ(registry.RegisterFactory(0, &g), eUnknownException);
  EXPECT_EQ(registry.RegisterFactory(0x11, nullptr), eUnknownException);
  EXPECT_EQ(registry.UnregisterFactory(0x12), eAlreadyDone);
  EXPECT_EQ(registry.UnregisterFactory(0), eUnknownException);
  EXPECT_EQ(registry.GetFactory(0x10, nullptr), eInvalidArgument);
  objptr_t<IPSFactory> out;
  EXPECT_EQ(registry.GetFactory(0x11, out.receive_typed()), eNotFound);
  EXPECT_EQ(registry.GetFactory(0x10, out.receive_typed()), sOk);
  EXPECT_EQ(out.get(), &f);
  out.reset();
  EXPECT_EQ(f.refs, 1);
  EXPECT_EQ(g.refs, 0);
  EXPECT_EQ(registry.UnregisterFactory(0x10), sOk);
  EXPECT_EQ(f.refs, 0);

  // The locator's registry answers only its own interface.
  void* p = &f;
  EXPECT_EQ(registry.QueryInterface(iid_of<IPSFactoryRegistry2>, &p), eNoInterface);
  EXPECT_EQ(p, nullptr);
}

// The process-wide registry needs a locator with an allocator and a tracer.
class PSFactoryRegistryImplTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ((CreateObject(&parent, &registry)), sOk);
  }
  void TearDown() override {
    if (registry) registry->Release();
    EXPECT_EQ(parent.allocator.live, 0);
  }

  test::ParentLocator parent;
  Object<services::PSFactoryRegistryImpl, LocatorObjectFactory>* registry = nullptr;
};

TEST_F(PSFactoryRegistryImplTest, AnswersItsThreeInterfaces) {
  for (iid_t iid : {0u, iid_of<IPSFactoryRegistry>, iid_of<IPSFactoryRegistry2>,
                    iid_of<IGlobalPSFactoryRegistry>}) {
    objptr_t<IObject> p;
    EXPECT_EQ(registry->QueryInterface(iid, p.receive()), sOk) << std::hex << iid;
  }
  void* p = registry;
  EXPECT_EQ(registry->QueryInterface(0x12345678u, &p), eNoInterface);
  EXPECT_EQ(p, nullptr);
}

TEST_F(PSFactoryRegistryImplTest, OwnTableFirstThenAddedRegistriesInOrder) {
  FakePSFactory own, first, second, onlySecond;
  FakeModuleRegistry r1, r2;
  r1.factories = {{0x20, &first}};
  r2.factories = {{0x20, &second}, {0x30, &onlySecond}};

  EXPECT_EQ(registry->Register(&r1), sOk);
  EXPECT_EQ(registry->Register(&r2), sOk);
  EXPECT_EQ(registry->Register(&r1), eFound);
  EXPECT_EQ(registry->Register(nullptr), eInvalidArgument);
  EXPECT_EQ(r1.refs, 1);

  struct Case {
    iid_t iid;
    IPSFactory* expected;
    result_t code;
  };
  auto check = [&](std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      objptr_t<IPSFactory> out;
      EXPECT_EQ(registry->GetFactory(c.iid, out.receive_typed()), c.code) << std::hex << c.iid;
      EXPECT_EQ(out.get(), c.expected) << std::hex << c.iid;
    }
  };
  check({{0x20, &first, sOk}, {0x30, &onlySecond, sOk}, {0x40, nullptr, eNotFound}});

  // The own table wins; registering an id that an added registry serves only warns.
  EXPECT_EQ(registry->RegisterFactory(0x20, &own), sOk);
  EXPECT_EQ(registry->RegisterFactory(0x20, &own), eFound);
  check({{0x20, &own, sOk}});
  ASSERT_FALSE(parent.tracer.lines.empty());
  EXPECT_NE(parent.tracer.lines.back().find("RegisterFactory @0x"), std::string::npos);
  EXPECT_NE(parent.tracer.lines.back().find(" Factory id 32 has already registred"), std::string::npos);

  EXPECT_EQ(registry->Unregister(&r1), sOk);
  EXPECT_EQ(registry->Unregister(&r1), eNotFound);
  EXPECT_EQ(r1.refs, 0);
  EXPECT_EQ(registry->UnregisterFactory(0x20), sOk);
  EXPECT_EQ(registry->UnregisterFactory(0x20), eNotFound);
  check({{0x20, &second, sOk}});
  EXPECT_EQ(registry->GetFactory(0x20, nullptr), eInvalidArgument);
  // The doubles above die with this body: let the registry go first.
  registry->Release();
  registry = nullptr;
}

TEST_F(PSFactoryRegistryImplTest, RegisteredInterfacesListLastAddedFirstOwnLast) {
  FakePSFactory f;
  FakeModuleRegistry r1, r2, broken;
  r1.factories = {{1, &f}, {2, &f}};
  r2.factories = {{3, &f}};
  broken.factories = {{9, &f}};
  broken.failList = true;
  ASSERT_EQ(registry->RegisterFactory(0x50, &f), sOk);
  ASSERT_EQ(registry->RegisterFactory(0x05, &f), sOk);
  ASSERT_EQ(registry->Register(&r1), sOk);
  ASSERT_EQ(registry->Register(&broken), sOk);
  ASSERT_EQ(registry->Register(&r2), sOk);

  types::vector_t<std::uint32_t> ids{77, 78, 79, 80, 81, 82, 83};
  ASSERT_EQ(registry->GetFactoryIds(ids), sOk);
  EXPECT_EQ(std::vector<std::uint32_t>(ids.begin(), ids.end()),
            (std::vector<std::uint32_t>{3, 1, 2, 0x05, 0x50}));
  // The doubles above die with this body: let the registry go first.
  registry->Release();
  registry = nullptr;
}

TEST_F(PSFactoryRegistryImplTest, RegisterWarnsOfIdsServedTwice) {
  FakePSFactory f;
  FakeModuleRegistry r1, r2;
  r1.factories = {{7, &f}};
  r2.factories = {{7, &f}, {8, &f}};
  ASSERT_EQ(registry->Register(&r1), sOk);
  ASSERT_EQ(registry->Register(&r2), sOk);
  ASSERT_EQ(parent.tracer.lines.size(), 1u);
  EXPECT_EQ(parent.tracer.lines[0].rfind("Register @0x", 0), 0u);
  EXPECT_NE(parent.tracer.lines[0].find(" Factory id 7 has already registred"), std::string::npos);
  EXPECT_EQ(parent.tracer.levels.back(), ITracer::kWarning);
  // The doubles above die with this body: let the registry go first.
  registry->Release();
  registry = nullptr;
}

// A module table whose factories are made by creators on first request.
class CreatorTable : public PSFactoryRegistryBase {
 public:
  using interfaces = interface_list<IPSFactoryRegistry2, IPSFactoryRegistry>;
  explicit CreatorTable(IServiceLocator* locator) : PSFactoryRegistryBase(locator) {}
  result_t FinishConstruction() {
    result_t r = InitLock();
    if (r >= 0) r = RegisterCreator(0x61, &Make);
    if (r >= 0) r = RegisterCreator(0x62, &Fail);
    if (r >= 0) r = RegisterCreator(0x63, nullptr);
    return r;
  }
  static result_t Make(IServiceLocator*, IPSFactory** out) {
    ++made;
    auto* f = new FakePSFactory();
    f->AddRef();
    *out = f;
    return sOk;
  }
  static result_t Fail(IServiceLocator*, IPSFactory**) { return eAccessDenied; }
  static inline int made = 0;
};

TEST(PSFactoryRegistryBase, CreatorRunsOnceAndItsFailurePassesThrough) {
  test::ParentLocator parent;
  Object<CreatorTable, LocatorObjectFactory>* table = nullptr;
  ASSERT_EQ(CreateObject(&parent, &table), sOk);
  CreatorTable::made = 0;

  objptr_t<IPSFactory> a, b;
  EXPECT_EQ(table->GetFactory(0x61, a.receive_typed()), sOk);
  EXPECT_EQ(table->GetFactory(0x61, b.receive_typed()), sOk);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(CreatorTable::made, 1);
  objptr_t<IPSFactory> c;
  EXPECT_EQ(table->GetFactory(0x62, c.receive_typed()), eAccessDenied);
  EXPECT_EQ(table->GetFactory(0x63, c.receive_typed()), eInvalidState);
  EXPECT_EQ(table->GetFactory(0x64, c.receive_typed()), eNotFound);
  EXPECT_EQ(table->UnregisterFactory(0x64), eNotFound);

  auto* made = static_cast<Counted<IPSFactory>*>(a.get());
  a.reset();
  b.reset();
  EXPECT_EQ(made->refs, 1);  // the table's cached reference
  table->Release();
  EXPECT_EQ(made->refs, 0);
  delete made;
  EXPECT_EQ(parent.allocator.live, 0);
}

TEST(OxaServicePSFactoryRegistry, AnswersBothRegistryInterfacesAndNothingElse) {
  test::ParentLocator parent;
  Object<OxaServicePSFactoryRegistry, LocatorObjectFactory>* registry = nullptr;
  ASSERT_EQ(CreateObject(&parent, &registry), sOk);
  for (iid_t iid : {0u, iid_of<IPSFactoryRegistry>, iid_of<IPSFactoryRegistry2>}) {
    objptr_t<IObject> p;
    EXPECT_EQ(registry->QueryInterface(iid, p.receive()), sOk);
  }
  void* p = registry;
  EXPECT_EQ(registry->QueryInterface(iid_of<IGlobalPSFactoryRegistry>, &p), eNoInterface);
  EXPECT_EQ(p, nullptr);
  registry->Release();
  EXPECT_EQ(parent.allocator.live, 0);
}

}  // namespace
