// The remoting layer's class-id tables: every class id makes its object through its class
// factory and the object answers its interfaces on every face; ids of other tables are
// refused; a refused interface destroys the new object; the remoting descriptors object
// publishes the settings structures; the live-object count returns to where it was.
#include <gtest/gtest.h>

#include <vector>

#include "oxa/imeta_info_provider.h"
#include "oxa/iorpc_connection.h"
#include "oxa/ipsfactory_registry.h"
#include "oxa/ishutdown.h"
#include "oxa/istruct_meta_info_registry.h"
#include "oxa/remoting/iconnection_factory.h"
#include "oxa/remoting/istub_registry2_factory.h"
#include "oxa/remoting/ithread_based_orpc_server_factory.h"
#include "oxa/remoting/remoting_class_tables.h"
#include "oxa/remoting/remoting_descriptors.h"
#include "oxa/rtl/module_counter.h"
#include "oxa/transport/itransport_provider.h"
#include "remoting_process.h"

namespace {

using namespace oxa;
using namespace oxa::remote_test;

objptr_t<IObjectFactory> FactoryOf(IServiceLocator* locator, clsid_t clsid) {
  objptr_t<IObjectFactory> factory;
  EXPECT_EQ(remoting::GetObjectFactory(locator, clsid, factory.receive_typed()), sOk) << std::hex << clsid;
  return factory;
}

TEST(RemotingClassTables, EveryClassIdMakesItsObjectAnsweringItsInterfacesOnEachFace) {
  RemotingProcess process;
  const std::int32_t baseline = oxa::detail::ModuleObjectCount();
  struct Case {
    const char* name;
    clsid_t clsid;
    std::vector<iid_t> answers;
  };
  const Case cases[] = {
      {"connection factory", 0x176e6a5fu, {iid_of<remoting::IConnectionFactory>}},
      {"server factory", 0x6549a8a5u,
       {iid_of<remoting::IThreadBasedORPCServerFactory>, iid_of<remoting::IThreadBasedORPCServerFactoryConstructor>}},
      {"connection", 0xf848df32u, {iid_of<IORPCConnection>}},
      {"stub registry factory", 0xfcf2d866u, {iid_of<remoting::IStubRegistry2Factory>}},
      {"proxy/stub factory registry", 0xe082e34fu, {iid_of<IPSFactoryRegistry>}},
      {"multi-threaded transport", 0xc9bde4c7u,
       {iid_of<transport::ITransportProvider>, iid_of<transport::INonblockingTransport>, iid_of<IShutdown>,
        iid_of<transport::ITransportProviderFacade>, iid_of<transport::ITransportProviderFacadeConstructor>}},
      {"single-threaded transport", 0xcf544f63u,
       {iid_of<transport::ITransportProvider>, iid_of<transport::IBlockingTransport>, iid_of<IShutdown>,
        iid_of<transport::ITransportProviderFacade>, iid_of<transport::ITransportProviderFacadeConstructor>}},
      {"blocking transport", 0xe6826d25u,
       {iid_of<transport::ITransportProvider>, iid_of<transport::IBlockingTransport>, iid_of<IShutdown>,
        iid_of<transport::ITransportProviderFacade>, iid_of<transport::ITransportProviderFacadeConstructor>}},
  };
  for (const Case& c : cases) {
    objptr_t<IObjectFactory> factory = FactoryOf(&process.locator, c.clsid);
    ASSERT_TRUE(factory) << c.name;
    objptr_t<IObject> self;
    EXPECT_EQ(factory->QueryInterface(0, self.receive()), sOk) << c.name;
    EXPECT_EQ(self.get(), static_cast<IObject*>(factory.get())) << c.name;
    self = nullptr;

    objptr_t<IObject> first;
    ASSERT_EQ(factory->CreateInstance(&process.locator, c.answers[0], first.receive()), sOk) << c.name;
    ASSERT_TRUE(first) << c.name;
    // A connection answers id 0 with its stub registry, which exists once it is attached.
    objptr_t<IObject> main;
    if (c.clsid == 0xf848df32u)
      main = first;
    else
      ASSERT_EQ(first->QueryInterface(0, main.receive()), sOk) << c.name;
    // Every face answers every id of the object, and id 0 leads back to the main face.
    for (iid_t from : c.answers) {
      objptr_t<IObject> face;
      ASSERT_EQ(main->QueryInterface(from, face.receive()), sOk) << c.name << " " << std::hex << from;
      for (iid_t to : c.answers) {
        objptr_t<IObject> other;
        EXPECT_EQ(face->QueryInterface(to, other.receive()), sOk) << c.name << " " << std::hex << from << "->" << to;
      }
      if (c.clsid == 0xf848df32u) continue;
      objptr_t<IObject> back;
      EXPECT_EQ(face->QueryInterface(0, back.receive()), sOk);
      EXPECT_EQ(back.get(), main.get()) << c.name;
    }
  }
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), baseline);
  EXPECT_EQ(process.locator.allocator.live, 0);
}

TEST(RemotingClassTables, EachTableServesOnlyItsOwnIds) {
  RemotingProcess process;
  struct Case {
    const char* name;
    result_t (*table)(IServiceLocator*, clsid_t, IObjectFactory**) noexcept;
    clsid_t clsid;
  };
  const Case cases[] = {
      {"descriptors id in the class table", remoting::GetObjectFactory, 0x7642a319u},
      {"proxy/stub table id in the class table", remoting::GetObjectFactory, 0x2839fb5eu},
      {"connection id in the descriptors table", remoting::GetMetaInfoObjectFactory, 0xf848df32u},
      {"unknown id", remoting::GetObjectFactory, 0x12345678u},
  };
  for (const Case& c : cases) {
    IObjectFactory* out = reinterpret_cast<IObjectFactory*>(&process);
    EXPECT_EQ(c.table(&process.locator, c.clsid, &out), eNotImplemented) << c.name;
    EXPECT_EQ(out, nullptr) << c.name;
  }
}

TEST(RemotingClassTables, AnInterfaceTheObjectLacksDestroysIt) {
  RemotingProcess process;
  const std::int32_t baseline = oxa::detail::ModuleObjectCount();
  objptr_t<IObjectFactory> factory = FactoryOf(&process.locator, 0x176e6a5fu);
  ASSERT_TRUE(factory);
  const std::int32_t withFactory = oxa::detail::ModuleObjectCount();
  objptr_t<IObject> made;
  EXPECT_EQ(factory->CreateInstance(&process.locator, iid_of<remoting::IConnectionFactory>, made.receive()), sOk);
  EXPECT_TRUE(made);
  made = nullptr;
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(&process.locator, iid_of<remoting::IThreadBasedORPCServerFactory>, &out),
            eNoInterface);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), withFactory);
  factory = nullptr;
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), baseline);
  EXPECT_EQ(process.locator.allocator.live, 0);
}

TEST(RemotingClassTables, DescriptorsObjectPublishesTheSettingsStructures) {
  RemotingProcess process;
  const std::int32_t baseline = oxa::detail::ModuleObjectCount();
  objptr_t<IObjectFactory> factory;
  ASSERT_EQ(remoting::GetMetaInfoObjectFactory(&process.locator, remoting::kClsidOxaRemoteMetaInfoDescriptors,
                                               factory.receive_typed()),
            sOk);
  // Two objects in one process each have their own list.
  for (int i = 0; i < 2; ++i) {
    objptr_t<IMetaInfoProvider> provider;
    ASSERT_EQ(factory->CreateInstance(&process.locator, iid_of<IMetaInfoProvider>, provider.receive()), sOk);
    for (const SerObjDescriptor* const* d = remoting::RemotingDescriptors(); *d; ++d) {
      const SerObjDescriptor* found = nullptr;
      EXPECT_EQ(provider->GetMetaInfo((*d)->serId, &found), sOk) << std::hex << (*d)->serId;
      EXPECT_EQ(found, *d);
    }
    const SerObjDescriptor* settings = nullptr;
    EXPECT_EQ(provider->GetMetaInfo(0xac96e8fau, &settings), sOk);
    EXPECT_EQ(settings, GetSerDescriptor<remoting::ThreadBasedORPCServerFactorySettings>());

    objptr_t<IStructMetaInfoRegistry> registry;
    EXPECT_EQ(provider->QueryInterface(iid_of<IStructMetaInfoRegistry>, registry.receive()), sOk);
    objptr_t<IObject> main;
    EXPECT_EQ(provider->QueryInterface(0, main.receive()), sOk);
    EXPECT_EQ(main.get(), static_cast<IObject*>(registry.get()));
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(provider->QueryInterface(iid_of<IPSFactoryRegistry>, &none), eNoInterface);
    EXPECT_EQ(none, nullptr);
  }
  factory = nullptr;
  EXPECT_EQ(oxa::detail::ModuleObjectCount(), baseline);
  EXPECT_EQ(process.locator.allocator.live, 0);
}

}  // namespace
