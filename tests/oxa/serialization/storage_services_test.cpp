// The storage classes as the module serves them: their class ids in the module's class-id
// chain, and the root locator's built-in "OXA Storage Serializer", "OXA XML Storage
// Factory" and "OXA XML Storage Factory 2" working together.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "oxa/iobject_factory.h"
#include "oxa/imeta_info_provider.h"
#include "oxa/iservice_locator.h"
#include "oxa/istorage_serializer.h"
#include "oxa/istorage_serializer2.h"
#include "oxa/istorage_serializer_factory.h"
#include "oxa/ivalues_free_storage_adapter_factory.h"
#include "oxa/ixml_storage_factory.h"
#include "oxa/ixml_storage_factory2.h"
#include "oxa/rtl/module_counter.h"
#include "oxa/rtl/ser_descriptor_macros.h"
#include "xml_test_support.h"

namespace services_test {
struct Limits {
  std::uint32_t count = 0;
  oxa::string16_t owner;
};
}  // namespace services_test

OXA_SER_DECLARE(services_test::Limits, 0x5e100001u);
OXA_SER_DEFINE(services_test::Limits, "Limits", OXA_SER_FIELD(count), OXA_SER_FIELD(owner));

namespace oxa::services {
result_t GetModuleObjectFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out);
}  // namespace oxa::services

namespace {

using namespace oxa;

bool WaitForObjectCount(std::int32_t count) {
  for (int i = 0; i < 2000; ++i) {
    if (detail::ModuleObjectCount() == count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return detail::ModuleObjectCount() == count;
}

TEST(StorageClassIds, EachClassIdMakesItsClassWithItsInterfaces) {
  oxa_test::FakeAllocator allocator;
  oxa_test::FakeTracer tracer;
  oxa_test::FakeLocator locator;
  locator.Add(iid_of<IAllocator>, &allocator);
  locator.Add(iid_of<ITracer>, &tracer);
  struct Case {
    clsid_t clsid;
    iid_t first;
    iid_t second;  // 0: only one
  };
  const Case cases[] = {
      {kClsidStorageSerializer, iid_of<IStorageSerializer>, iid_of<IStorageSerializer2>},
      {kClsidStorageSerializerFactory, iid_of<IStorageSerializerFactory>, 0},
      {kClsidXmlStorageFactory, iid_of<IXmlStorageFactory>, 0},
      {kClsidXmlStorageFactory2, iid_of<IXmlStorageFactory2>, 0},
      {kClsidValuesFreeStorageAdapterFactory, iid_of<IValuesFreeStorageAdapterFactory>, 0},
  };
  const std::int32_t baseline = detail::ModuleObjectCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clsid);
    objptr_t<IObjectFactory> factory;
    ASSERT_EQ(services::GetModuleObjectFactory(&locator, c.clsid, factory.receive_typed()), 0);
    objptr_t<IObject> object;
    ASSERT_EQ(factory->CreateInstance(&locator, c.first, object.receive()), 0);
    objptr_t<IObject> primary;
    ASSERT_EQ(object->QueryInterface(0, primary.receive()), 0);
    EXPECT_EQ(primary.get(), object.get()) << "the first interface is the primary one";
    if (c.second) {
      objptr_t<IObject> other;
      EXPECT_EQ(object->QueryInterface(c.second, other.receive()), 0);
    }
    objptr_t<IObject> none;
    EXPECT_EQ(object->QueryInterface(0x12345678u, none.receive()), eNoInterface);
  }
  EXPECT_EQ(detail::ModuleObjectCount(), baseline);
}

TEST(StorageBuiltInServices, TheRootLocatorServesTheStorageServices) {
  const std::int32_t baseline = detail::ModuleObjectCount();
  {
    objptr_t<IObjectFactory> factory;
    ASSERT_EQ(services::GetModuleObjectFactory(nullptr, kClsidRootServiceLocator, factory.receive_typed()), 0);
    objptr_t<IServiceLocator> locator;
    ASSERT_EQ(factory->CreateInstance(nullptr, iid_of<IServiceLocator>, locator.receive()), 0);

    objptr_t<IStorageSerializer> serializer, again;
    ASSERT_EQ(locator->GetInterface(iid_of<IStorageSerializer>, 0, serializer.receive()), 0);
    ASSERT_EQ(locator->GetInterface(iid_of<IStorageSerializer>, 0, again.receive()), 0);
    EXPECT_EQ(serializer.get(), again.get());
    objptr_t<IXmlStorageFactory> xml;
    ASSERT_EQ(locator->GetInterface(iid_of<IXmlStorageFactory>, 0, xml.receive()), 0);
    objptr_t<IXmlStorageFactory2> xml2;
    ASSERT_EQ(locator->GetInterface(iid_of<IXmlStorageFactory2>, 0, xml2.receive()), 0);

    // The served serializer finds descriptors through the locator's provider.
    objptr_t<IMetaInfoProvider> metaInfo;
    ASSERT_EQ(locator->GetInterface(iid_of<IMetaInfoProvider>, 0, metaInfo.receive()), 0);
    ASSERT_EQ(metaInfo->RegisterMetaInfo(GetSerDescriptor<services_test::Limits>()), 0);
    services_test::Limits limits;
    limits.count = 12;
    limits.owner = u"me";
    oxa_test::MemoryIO io;
    const char* rootName = "limits";
    {
      objptr_t<IStorage> tree;
      ASSERT_EQ(xml2->CreateXmlStorageForIO(&io, &rootName, tree.receive_typed()), 0);
      ASSERT_EQ(serializer->Serialize(tree.get(), &limits, GetSerDescriptor<services_test::Limits>()), 0);
    }
    EXPECT_EQ(io.data, "<limits unique_id=\"1578106881\" count=\"12\" owner=\"me\" />\n");
    objptr_t<IStorage> parsed;
    ASSERT_EQ(xml->CreateXmlStorageFromCStr(io.data.c_str(), parsed.receive_typed()), 0);
    void* object = nullptr;
    const SerObjDescriptor* descriptor = nullptr;
    ASSERT_EQ(serializer->Deserialize(parsed.get(), &object, &descriptor), 0);
    ASSERT_EQ(descriptor, GetSerDescriptor<services_test::Limits>());
    EXPECT_EQ(static_cast<services_test::Limits*>(object)->count, 12u);
    objptr_t<IAllocator> allocator;
    ASSERT_EQ(locator->GetInterface(iid_of<IAllocator>, 0, allocator.receive()), 0);
    descriptor->helper->Destroy(object);
    allocator->Free(object);
  }
  EXPECT_TRUE(WaitForObjectCount(baseline)) << detail::ModuleObjectCount() << " objects left";
}

}  // namespace
