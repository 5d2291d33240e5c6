// The vault metadata module's proxy/stub factories object: served under its class id, its
// table in the fixed order of the remoted interfaces, a factory per listed id made once and
// kept, the refusals for unknown and taken ids, its facets and the live-object count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "oxa/ipsfactory_registry2.h"
#include "oxa/rtl/module_counter.h"
#include "oxa/rtl/object_client.h"
#include "ps/vault_ps_common.h"
#include "support/service_locator.h"
#include "vlt_meta_class_ids.h"

namespace {

using vlt::meta::GetModuleObjectFactory;
using vlt::meta::kClsidVltBlMetaInfoProxyStubFactories;

constexpr oxa::result_t kDuplicate = oxa::MakeResult(0x8000004du);

// The remoted vault interfaces in the order in which the registry inserts them.
constexpr std::uint32_t kInsertionOrder[] = {
    0x95b1106d, 0x3b4d21c6, 0xa9379310, 0x246a6ab7, 0xc702c8e2, 0xd1c8dba8, 0xe4958994,
    0xe6018309, 0x6e139d35, 0x56e8aca0, 0x175a66ab, 0x13c744b2, 0x74f9d8c9, 0x827061de,
    0x59a3dc0a, 0xc81b6bc9, 0x66961615, 0x8ac32bcf, 0x5a658bfc, 0x00a72cd3, 0x57d7548f,
    0xae9b6484, 0xca388f30, 0x1d0a036c, 0x098ad0c1, 0x222dec7c,
};

class VaultProxyStubFactories : public ::testing::Test {
protected:
    oxa::objptr_t<oxa::IPSFactoryRegistry2> Create() {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        EXPECT_EQ(GetModuleObjectFactory(&locator, kClsidVltBlMetaInfoProxyStubFactories, factory.receive_typed()),
                  oxa::sOk);
        oxa::objptr_t<oxa::IPSFactoryRegistry2> registry;
        if (factory) {
            EXPECT_EQ(factory->CreateInstance(&locator, oxa::iid_of<oxa::IPSFactoryRegistry2>,
                                              reinterpret_cast<void**>(registry.receive_typed())),
                      oxa::sOk);
        }
        return registry;
    }

    oxa::test::ServiceLocator locator;
};

TEST_F(VaultProxyStubFactories, TableHoldsEveryRemotedInterfaceInOrder) {
    std::vector<std::uint32_t> rows;
    for (const vlt::meta::VaultPSRow& row : vlt::meta::VaultPSTable()) {
        rows.push_back(row.iid);
        EXPECT_NE(row.creator, nullptr) << std::hex << row.iid;
    }
    EXPECT_EQ(rows, std::vector<std::uint32_t>(std::begin(kInsertionOrder), std::end(kInsertionOrder)));
}

TEST_F(VaultProxyStubFactories, ListsItsIdsAscendingAndMakesEachFactoryOnce) {
    const oxa::objptr_t<oxa::IPSFactoryRegistry2> registry = Create();
    ASSERT_TRUE(registry);

    // The 26 ids ascending: 0x00a72cd3 first, 0xe6018309 last.
    std::vector<std::uint32_t> expected(std::begin(kInsertionOrder), std::end(kInsertionOrder));
    std::sort(expected.begin(), expected.end());
    oxa::types::vector_t<std::uint32_t> ids;
    ASSERT_EQ(registry->GetFactoryIds(ids), oxa::sOk);
    EXPECT_EQ(std::vector<std::uint32_t>(ids.begin(), ids.end()), expected);
    EXPECT_EQ(expected.front(), 0x00a72cd3u);
    EXPECT_EQ(expected.back(), 0xe6018309u);

    for (std::uint32_t iid : expected) {
        SCOPED_TRACE(testing::Message() << std::hex << iid);
        oxa::objptr_t<oxa::IPSFactory> first;
        oxa::objptr_t<oxa::IPSFactory> second;
        ASSERT_EQ(registry->GetFactory(iid, first.receive_typed()), oxa::sOk);
        ASSERT_EQ(registry->GetFactory(iid, second.receive_typed()), oxa::sOk);
        EXPECT_NE(first.get(), nullptr);
        EXPECT_EQ(first.get(), second.get());
    }
}

TEST_F(VaultProxyStubFactories, RefusesUnknownAndTakenIds) {
    const oxa::objptr_t<oxa::IPSFactoryRegistry2> registry = Create();
    ASSERT_TRUE(registry);
    oxa::IPSFactory* none = nullptr;
    EXPECT_EQ(registry->GetFactory(0x12345678u, &none), oxa::eNotFound);
    EXPECT_EQ(none, nullptr);

    oxa::types::vector_t<std::uint32_t> before;
    ASSERT_EQ(registry->GetFactoryIds(before), oxa::sOk);
    for (const vlt::meta::VaultPSRow& row : vlt::meta::VaultPSTable())
        EXPECT_EQ(registry->RegisterFactory(row.iid, nullptr), kDuplicate) << std::hex << row.iid;
    oxa::types::vector_t<std::uint32_t> after;
    ASSERT_EQ(registry->GetFactoryIds(after), oxa::sOk);
    EXPECT_EQ(std::vector<std::uint32_t>(after.begin(), after.end()),
              std::vector<std::uint32_t>(before.begin(), before.end()));
}

TEST_F(VaultProxyStubFactories, AnswersTheRegistryInterfacesOnly) {
    const oxa::objptr_t<oxa::IPSFactoryRegistry2> registry = Create();
    ASSERT_TRUE(registry);
    for (oxa::iid_t iid : {oxa::iid_t{0}, oxa::iid_of<oxa::IPSFactoryRegistry>, oxa::iid_of<oxa::IPSFactoryRegistry2>}) {
        void* face = nullptr;
        EXPECT_EQ(registry->QueryInterface(iid, &face), oxa::sOk) << std::hex << iid;
        ASSERT_NE(face, nullptr);
        static_cast<oxa::IObject*>(face)->Release();
    }
    for (oxa::iid_t iid : {oxa::iid_t{0xa53230cb}, oxa::iid_t{0x12345678}}) {
        void* face = &face;
        EXPECT_EQ(registry->QueryInterface(iid, &face), oxa::eNoInterface) << std::hex << iid;
        EXPECT_EQ(face, nullptr);
    }
}

TEST_F(VaultProxyStubFactories, TheModuleCanUnloadOnlyWhenNothingOfItLives) {
    ASSERT_EQ(oxa::ModuleCanUnloadResult(), 0);
    {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        ASSERT_EQ(GetModuleObjectFactory(&locator, kClsidVltBlMetaInfoProxyStubFactories, factory.receive_typed()),
                  oxa::sOk);
        EXPECT_EQ(oxa::ModuleCanUnloadResult(), 1);
        oxa::objptr_t<oxa::IPSFactoryRegistry2> registry;
        ASSERT_EQ(factory->CreateInstance(&locator, oxa::iid_of<oxa::IPSFactoryRegistry2>,
                                          reinterpret_cast<void**>(registry.receive_typed())),
                  oxa::sOk);
        factory.reset();
        EXPECT_EQ(oxa::ModuleCanUnloadResult(), 1);
    }
    EXPECT_EQ(oxa::ModuleCanUnloadResult(), 0);
    EXPECT_EQ(locator.allocator.live.load(), 0);
}

TEST_F(VaultProxyStubFactories, WithoutAnAllocatorNothingIsCreated) {
    locator.serveAllocator = false;
    oxa::objptr_t<oxa::IObjectFactory> factory;
    ASSERT_EQ(GetModuleObjectFactory(&locator, kClsidVltBlMetaInfoProxyStubFactories, factory.receive_typed()),
              oxa::sOk);
    void* out = nullptr;
    EXPECT_LT(factory->CreateInstance(&locator, oxa::iid_of<oxa::IPSFactoryRegistry2>, &out), 0);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
