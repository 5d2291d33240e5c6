// The stub registry of a connection: handles of exported objects and their counts, the
// shared proxy of an imported handle and its one release request, shutdown, and creation.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "loopback_link.h"
#include "oxa/rtl/module_counter.h"
#include "shapes_interface.h"
#include "standalone_ps_factory_registry.h"
#include "stub_registry.h"

namespace {

using namespace oxa;
using namespace oxa::remoting;
using namespace oxa::remote_test;
using shapes::IArea;
using shapes::IShapes;
using Releases = ReleaseList;
using FactoryRegistryObject = Object<PSFactoryRegistry, LocatorObjectFactory>;
using RegistryFactoryObject = Object<StubRegistryFactory, LocatorObjectFactory>;

// A stub that counts its shutdown notices and its references.
class CountingStub : public oxa::test::Counted<IObjectStub2> {
 public:
  result_t Invoke(std::uint32_t, const void*, std::uint32_t, types::byte_vector_t&, IObject*) override { return sOk; }
  result_t OnShutdown() override {
    ++shutdowns;
    return sOk;
  }
  int shutdowns = 0;
};

// A proxy object whose reference count the test drives.
class CountingProxy : public oxa::test::Counted<IShapes> {
 public:
  result_t Ping() override { return sOk; }
  result_t Scale(std::int32_t, shapes::Point&) override { return sOk; }
  result_t Describe(const char*, bool, string16_t*) override { return sOk; }
  result_t Collect(shapes::Names&, std::uint32_t*) override { return sOk; }
  result_t Tag(const guid_t&, string8_t&) override { return sOk; }
  result_t Pair(IShapes*, IShapes**) override { return sOk; }
  result_t Measure(const shapes::Point&, shapes::Point*) override { return sOk; }
  result_t Hide(shapes::Secret&) override { return sOk; }
  result_t Keep(const anydescrptr_t&, anydescrptr_t&) override { return sOk; }
};

// A factory that hands out CountingStub and CountingProxy objects, or fails on request.
class ScriptedFactory : public oxa::test::Counted<IPSFactory> {
 public:
  result_t CreateProxyObject(iid_t, IORPCConnection*, std::uint32_t, std::uint32_t, void** out) override {
    ++proxiesAsked;
    if (proxyFailure < 0) return proxyFailure;
    proxy.AddRef();
    *out = static_cast<IShapes*>(&proxy);
    return sOk;
  }
  result_t CreateStubObject(iid_t, IObject*, IObjectStub2** out) override {
    if (stubFailure < 0) return stubFailure;
    stubs.push_back(std::make_unique<CountingStub>());
    stubs.back()->AddRef();
    *out = stubs.back().get();
    return sOk;
  }
  int proxiesAsked = 0;
  result_t proxyFailure = sOk;
  result_t stubFailure = sOk;
  CountingProxy proxy;
  std::vector<std::unique_ptr<CountingStub>> stubs;
};

// A process whose factory registry serves the scripted factory for IShapes and IArea, and
// a registry over it whose handles come from a generator started at 2.
class StubRegistryTest : public ::testing::Test {
 protected:
  StubRegistryTest() {
    FactoryRegistryObject* made = nullptr;
    FactoryRegistryObject::Create(&process.locator, &made);
    factories = objptr_t<IPSFactoryRegistry>::adopt(made);
    factories->RegisterFactory(iid_of<IShapes>, &factory);
    factories->RegisterFactory(iid_of<IArea>, &factory);
    process.locator.services.push_back({iid_of<IPSFactoryRegistry>, factories.get()});
    Object<SequenceGenerator, SimpleObjectFactory>* generator = nullptr;
    Object<SequenceGenerator, SimpleObjectFactory>::Create(nullptr, &generator);
    generator->SetCounter(2, 0);
    EXPECT_EQ(CreateStubRegistry(&process.locator, generator, &registry), sOk);
    static_cast<ISequenceGenerator*>(generator)->Release();
  }
  ~StubRegistryTest() override {
    if (registry) static_cast<IStubRegistry2*>(registry)->Release();
  }

  std::uint64_t Register(iid_t iid, IObject* object) {
    std::uint64_t handle = 0;
    EXPECT_EQ(registry->RegisterStub(iid, object, &handle), sOk);
    return handle;
  }

  RemotingProcess process;
  ScriptedFactory factory;
  objptr_t<IPSFactoryRegistry> factories;
  StubRegistry* registry = nullptr;
  shapes::Shapes object;
  shapes::Shapes other;
  ScriptedConnection connection;
};

TEST_F(StubRegistryTest, ExportsCountThePeersReferences) {
  IObject* shapesFace = static_cast<IShapes*>(&object);
  const std::uint64_t h = Register(iid_of<IShapes>, shapesFace);
  EXPECT_EQ(h, 3u);  // the first number of a connection's generator
  EXPECT_EQ(Register(iid_of<IShapes>, shapesFace), h);
  ASSERT_EQ(factory.stubs.size(), 1u);
  // One object under two ids: two stubs, two handles; another object: another handle.
  const std::uint64_t area = Register(iid_of<IArea>, static_cast<IArea*>(&object));
  EXPECT_NE(area, h);
  EXPECT_NE(Register(iid_of<IShapes>, static_cast<IShapes*>(&other)), h);

  objptr_t<IObjectStub2> stub;
  ASSERT_EQ(registry->GetStub(h, stub.receive_typed()), sOk);
  EXPECT_EQ(stub.get(), factory.stubs[0].get());
  stub = nullptr;

  EXPECT_EQ(registry->ReleaseStub(h, 1), sOk);
  EXPECT_EQ(factory.stubs[0]->refs, 1);  // still held
  EXPECT_EQ(registry->ReleaseStub(h, 1), sOk);
  EXPECT_EQ(factory.stubs[0]->refs, 0);
  EXPECT_EQ(registry->ReleaseStub(h, 1), eNotFound);
  EXPECT_EQ(registry->GetStub(h, stub.receive_typed()), eNotFound);

  // A second registration after the last release is a new export with a new handle.
  const std::uint64_t again = Register(iid_of<IShapes>, shapesFace);
  EXPECT_NE(again, h);
  EXPECT_EQ(Register(iid_of<IShapes>, shapesFace), again);
  EXPECT_EQ(registry->ReleaseStub(again, 2), sOk);  // both at once
  EXPECT_EQ(factory.stubs.back()->refs, 0);
}

TEST_F(StubRegistryTest, PeerGivingBackMoreThanItHoldsRemovesTheStub) {
  const std::uint64_t h = Register(iid_of<IShapes>, static_cast<IShapes*>(&object));
  EXPECT_EQ(registry->ReleaseStub(h, 0xffffffffu), sOk);
  EXPECT_EQ(factory.stubs[0]->refs, 0);
  EXPECT_EQ(registry->ReleaseStub(h, 1), eNotFound);
}

TEST_F(StubRegistryTest, RefusalsLeaveNoEntry) {
  std::uint64_t handle = 0;
  EXPECT_EQ(registry->RegisterStub(iid_of<IShapes>, nullptr, &handle), eInvalidArgument);
  EXPECT_EQ(registry->RegisterStub(iid_of<IShapes>, static_cast<IShapes*>(&object), nullptr), eInvalidArgument);
  EXPECT_EQ(registry->RegisterStub(0x777u, static_cast<IShapes*>(&object), &handle), eNotFound);  // no factory
  factory.stubFailure = eOutOfMemory;
  EXPECT_EQ(registry->RegisterStub(iid_of<IShapes>, static_cast<IShapes*>(&object), &handle), eOutOfMemory);
  factory.stubFailure = sOk;
  // The refused stub used up its handle (3), the missing factory none; nothing was
  // registered.
  EXPECT_EQ(Register(iid_of<IShapes>, static_cast<IShapes*>(&object)), 4u);
  EXPECT_EQ(registry->GetStub(3, nullptr), eInvalidArgument);
}

TEST_F(StubRegistryTest, OneProxyPerHandleAndOneReleaseRequest) {
  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(registry->CreateProxy(40, &connection, iid_of<IShapes>, &first), sOk);
  // The interface id is not compared on later arrivals.
  ASSERT_EQ(registry->CreateProxy(40, &connection, iid_of<IArea>, &second), sOk);
  EXPECT_EQ(first, second);
  EXPECT_EQ(factory.proxiesAsked, 1);
  EXPECT_EQ(factory.proxy.refs, 2);

  // The proxy's final release: the registry gives both references back at once.
  factory.proxy.refs = 0;
  EXPECT_EQ(registry->RemoveProxy(40, &connection), sOk);
  EXPECT_EQ(connection.releases, (Releases{{40, 2}}));

  // Not held: one reference is given back.
  EXPECT_EQ(registry->RemoveProxy(41, &connection), sOk);
  EXPECT_EQ(connection.releases.back(), (std::pair<std::uint64_t, std::uint32_t>{41, 1}));
  EXPECT_EQ(registry->RemoveProxy(41, nullptr), eInvalidArgument);
  EXPECT_EQ(registry->CreateProxy(41, nullptr, iid_of<IShapes>, &first), eInvalidArgument);
}

TEST_F(StubRegistryTest, ProxyHandedOutAgainDuringItsFinalReleaseStays) {
  void* proxy = nullptr;
  ASSERT_EQ(registry->CreateProxy(50, &connection, iid_of<IShapes>, &proxy), sOk);
  // The last reference went (the final release is on its way to RemoveProxy) when another
  // arrival of the handle finds the proxy and revives it.
  factory.proxy.refs = 0;
  ASSERT_EQ(registry->CreateProxy(50, &connection, iid_of<IShapes>, &proxy), sOk);
  EXPECT_EQ(factory.proxy.refs, 1);
  EXPECT_EQ(registry->RemoveProxy(50, &connection), 1);  // the first final release: stay
  EXPECT_TRUE(connection.releases.empty());
  factory.proxy.refs = 0;
  EXPECT_EQ(registry->RemoveProxy(50, &connection), sOk);  // the revived proxy's own
  EXPECT_EQ(connection.releases, (Releases{{50, 2}}));
}

TEST_F(StubRegistryTest, FailedProxyCreationLeavesNoEntry) {
  void* proxy = nullptr;
  factory.proxyFailure = eAccessDenied;
  EXPECT_EQ(registry->CreateProxy(60, &connection, iid_of<IShapes>, &proxy), eAccessDenied);
  factory.proxyFailure = sOk;
  EXPECT_EQ(registry->CreateProxy(60, &connection, iid_of<IShapes>, &proxy), sOk);
  EXPECT_EQ(factory.proxiesAsked, 2);
  EXPECT_EQ(registry->CreateProxy(61, &connection, 0x777u, &proxy), eNotFound);  // no factory
}

TEST_F(StubRegistryTest, ShutdownDropsEveryStubOnceAndClosesWithAFailureCode) {
  const std::uint64_t a = Register(iid_of<IShapes>, static_cast<IShapes*>(&object));
  Register(iid_of<IShapes>, static_cast<IShapes*>(&object));
  Register(iid_of<IArea>, static_cast<IArea*>(&object));
  void* proxy = nullptr;
  ASSERT_EQ(registry->CreateProxy(70, &connection, iid_of<IShapes>, &proxy), sOk);

  registry->Shutdown(eConnectionClosing);
  for (const auto& stub : factory.stubs) {
    EXPECT_EQ(stub->shutdowns, 1);
    EXPECT_EQ(stub->refs, 0);
  }
  std::uint64_t handle = 0;
  objptr_t<IObjectStub2> stub;
  EXPECT_EQ(registry->RegisterStub(iid_of<IShapes>, static_cast<IShapes*>(&other), &handle), eConnectionClosing);
  EXPECT_EQ(registry->GetStub(a, stub.receive_typed()), eConnectionClosing);
  EXPECT_EQ(registry->ReleaseStub(a, 1), eConnectionClosing);
  EXPECT_EQ(registry->CreateProxy(71, &connection, iid_of<IShapes>, &proxy), eConnectionClosing);
  // The imported proxy still removes itself.
  factory.proxy.refs = 0;
  EXPECT_EQ(registry->RemoveProxy(70, &connection), sOk);
  EXPECT_EQ(connection.releases, (Releases{{70, 1}}));

  // The destructor's shutdown finds nothing more to drop.
  static_cast<IStubRegistry2*>(registry)->Release();
  registry = nullptr;
  for (const auto& s : factory.stubs) EXPECT_EQ(s->shutdowns, 1);
}

TEST_F(StubRegistryTest, ShutdownWithoutAFailureCodeKeepsTheRegistryOpen) {
  const std::uint64_t a = Register(iid_of<IShapes>, static_cast<IShapes*>(&object));
  registry->Shutdown(sOk);
  EXPECT_EQ(factory.stubs[0]->refs, 0);
  objptr_t<IObjectStub2> stub;
  EXPECT_EQ(registry->GetStub(a, stub.receive_typed()), eNotFound);
  // A new registration starts from a fresh entry.
  const std::uint64_t b = Register(iid_of<IShapes>, static_cast<IShapes*>(&object));
  EXPECT_NE(b, a);
  EXPECT_EQ(registry->GetStub(b, stub.receive_typed()), sOk);
}

TEST_F(StubRegistryTest, DestructionReleasesTheExportedObjects) {
  // Real stubs over the served object through the shapes factory of a link end.
  LinkEnd end({&shapes::ps::kShapesTable});
  end.Export<IShapes>(&object);
  end.Export<IShapes>(&object);
  EXPECT_EQ(object.refs, 1);
  end.registry->Shutdown(sOk);
  EXPECT_EQ(object.refs, 0);
}

TEST(StubRegistryCreation, OwnGeneratorStartsAtOneAndAFactoryRegistryIsRequired) {
  RemotingProcess process;
  FactoryRegistryObject* made = nullptr;
  ASSERT_EQ(FactoryRegistryObject::Create(&process.locator, &made), sOk);
  objptr_t<IPSFactoryRegistry> factories = objptr_t<IPSFactoryRegistry>::adopt(made);
  objptr_t<IPSFactory> factory;
  ASSERT_EQ(CreatePSFactory(&process.locator, shapes::ps::kShapesTable, factory.receive_typed()), sOk);
  factories->RegisterFactory(iid_of<IShapes>, factory.get());

  // Without the factory registry service the registry is not made.
  StubRegistry* registry = nullptr;
  process.locator.tracer.Clear();
  EXPECT_EQ(CreateStubRegistry(&process.locator, nullptr, &registry), eNoInterface);
  EXPECT_EQ(registry, nullptr);
  EXPECT_TRUE(process.locator.tracer.Has(ITracer::kError, "OXA remoting: Failed to get psfactory registry."));
  EXPECT_EQ(CreateStubRegistry(&process.locator, nullptr, nullptr), eInvalidArgument);

  process.locator.services.push_back({iid_of<IPSFactoryRegistry>, factories.get()});
  RegistryFactoryObject* registryFactory = nullptr;
  ASSERT_EQ(RegistryFactoryObject::Create(&process.locator, &registryFactory), sOk);
  objptr_t<IStubRegistry2> made2;
  ASSERT_EQ(registryFactory->CreateStubRegistry(made2.receive_typed()), sOk);
  shapes::Shapes object;
  std::uint64_t handle = 0;
  EXPECT_EQ(made2->RegisterStub(iid_of<IShapes>, static_cast<IShapes*>(&object), &handle), sOk);
  EXPECT_EQ(handle, 1u);
  EXPECT_EQ(registryFactory->CreateStubRegistry(nullptr), eInvalidArgument);
  void* asked = nullptr;
  EXPECT_EQ(made2->QueryInterface(iid_of<IStubRegistry2Factory>, &asked), eNoInterface);
  made2 = nullptr;
  EXPECT_EQ(object.refs, 0);
  static_cast<IStubRegistry2Factory*>(registryFactory)->Release();
}

TEST(StandalonePSFactoryRegistry, KeepsTheFirstFactoryAndAnswersZeroToRepeats) {
  RemotingProcess process;
  const int blocks = process.locator.allocator.live;
  FactoryRegistryObject* registry = nullptr;
  ASSERT_EQ(FactoryRegistryObject::Create(&process.locator, &registry), sOk);
  EXPECT_EQ(process.locator.allocator.live, blocks + 1);  // the locator's allocator gave its memory

  ScriptedFactory first, second;
  EXPECT_EQ(registry->RegisterFactory(0x10, &first), sOk);
  EXPECT_EQ(registry->RegisterFactory(0x10, &second), sOk);
  EXPECT_EQ(second.refs, 0);
  objptr_t<IPSFactory> got;
  EXPECT_EQ(registry->GetFactory(0x10, got.receive_typed()), sOk);
  EXPECT_EQ(got.get(), &first);
  got = nullptr;
  EXPECT_EQ(registry->GetFactory(0x10, nullptr), eInvalidArgument);
  EXPECT_EQ(registry->GetFactory(0x11, got.receive_typed()), eNotFound);
  EXPECT_EQ(registry->UnregisterFactory(0x11), sOk);
  EXPECT_EQ(registry->UnregisterFactory(0x10), sOk);
  EXPECT_EQ(first.refs, 0);
  EXPECT_EQ(registry->GetFactory(0x10, got.receive_typed()), eNotFound);

  void* face = nullptr;
  EXPECT_EQ(registry->QueryInterface(0xa96f285bu, &face), eNoInterface);  // no factory ids here
  EXPECT_EQ(face, nullptr);
  EXPECT_EQ(registry->QueryInterface(iid_of<IPSFactoryRegistry>, &face), sOk);
  static_cast<IPSFactoryRegistry*>(face)->Release();

  registry->RegisterFactory(0x12, &second);
  static_cast<IPSFactoryRegistry*>(registry)->Release();
  EXPECT_EQ(second.refs, 0);
  EXPECT_EQ(process.locator.allocator.live, blocks);
}

}  // namespace
