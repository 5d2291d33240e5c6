// The core services module's proxy/stub table: its ten interfaces, each with the factory
// of its own proxy and stub, made on first use and kept.
#include <gtest/gtest.h>

#include <vector>

#include "locator_fakes.h"
#include "oxa/ibinary_serializer.h"
#include "oxa/iobject_factory.h"
#include "oxa/iorpc_connection.h"
#include "oxa/ipsfactory.h"
#include "oxa/serialization/serialization_class_factories.h"
#include "oxa/rtl/object.h"
#include "oxa_service_ps_factory_registry.h"
#include "support/counted.h"

namespace {

using namespace oxa;

using Table = Object<OxaServicePSFactoryRegistry, LocatorObjectFactory>;

const std::vector<std::uint32_t> kIdsAscending = {0x1daa4e9au, 0x84b5bc07u, 0x9215f5ecu, 0x9890be5du, 0xac667d1au,
                                                  0xba90afadu, 0xbccf76d2u, 0xc37cf79au, 0xef80ce2cu, 0xf3c0101du};

class CorePSTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The factories make their proxies and stubs with the locator's binary serializer.
    objptr_t<IObjectFactory> factory;
    ASSERT_EQ(services::GetBinarySerializerClassFactory(&parent, kClsidBinarySerializer, factory.receive_typed()), sOk);
    ASSERT_EQ(factory->CreateInstance(&parent, iid_of<IBinarySerializer>, serializer.receive()), sOk);
    parent.services.push_back({iid_of<IBinarySerializer>, serializer.get()});
    ASSERT_EQ(CreateObject(&parent, &table), sOk);
  }
  void TearDown() override {
    if (table) table->Release();
    serializer = nullptr;
    EXPECT_EQ(parent.allocator.live, 0);
  }
  test::ParentLocator parent;
  objptr_t<IBinarySerializer> serializer;
  Table* table = nullptr;
};

TEST_F(CorePSTableTest, HoldsTheTenInterfacesInAscendingOrder) {
  types::vector_t<std::uint32_t> ids;
  ASSERT_EQ(table->GetFactoryIds(ids), sOk);
  EXPECT_EQ(std::vector<std::uint32_t>(ids.begin(), ids.end()), kIdsAscending);
}

// A connection that refuses its stub registry: a proxy creator reached through it fails
// with that refusal, which tells it apart from a factory of another interface.
class RefusingConnection : public test::Counted<IORPCConnection> {
 public:
  result_t QueryInterface(iid_t iid, void** out) override {
    if (iid == iid_of<IORPCConnection> || iid == 0) return Counted<IORPCConnection>::QueryInterface(iid, out);
    *out = nullptr;
    return eAccessDenied;
  }
  result_t Initialize(ISyncConnection*) override { return eNotImplemented; }
  result_t GetRemoteServiceLocator(IServiceLocator**) override { return eNotImplemented; }
  result_t SendReceive(std::uint64_t, std::uint16_t, std::uint32_t, const void*, types::byte_vector_t&) override {
    return eNotImplemented;
  }
  result_t ReleaseRemoteObject(std::uint64_t, std::uint32_t) override { return eNotImplemented; }
  result_t Close() override { return sOk; }
};

// Each id's factory is made once and makes proxies of its own interface only.
TEST_F(CorePSTableTest, EachFactoryServesItsOwnInterface) {
  RefusingConnection connection;
  for (std::uint32_t iid : kIdsAscending) {
    objptr_t<IPSFactory> factory;
    ASSERT_EQ(table->GetFactory(iid, factory.receive_typed()), sOk) << std::hex << iid;
    objptr_t<IPSFactory> again;
    ASSERT_EQ(table->GetFactory(iid, again.receive_typed()), sOk);
    EXPECT_EQ(again.get(), factory.get()) << std::hex << iid;

    void* proxy = nullptr;
    EXPECT_EQ(factory->CreateProxyObject(iid + 1, &connection, 5, 0, &proxy), eNoInterface) << std::hex << iid;
    EXPECT_EQ(factory->CreateProxyObject(iid, &connection, 5, 0, &proxy), eAccessDenied) << std::hex << iid;
    EXPECT_EQ(proxy, nullptr);
  }
  EXPECT_EQ(connection.refs, 0);
}

TEST_F(CorePSTableTest, RegisteredIdsAreKeptUntilUnregistered) {
  constexpr std::uint32_t kLocator = 0x84b5bc07u;
  EXPECT_EQ(table->RegisterFactory(kLocator, nullptr), eFound);
  EXPECT_EQ(table->UnregisterFactory(kLocator), sOk);
  objptr_t<IPSFactory> factory;
  EXPECT_EQ(table->GetFactory(kLocator, factory.receive_typed()), eNotFound);
  EXPECT_FALSE(factory);
}

}  // namespace
