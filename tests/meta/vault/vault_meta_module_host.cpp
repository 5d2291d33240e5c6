// The built vault metadata module as a process meets it: opened by path, its two exports
// bound by name, its descriptors object made through them and asked for descriptors by id,
// and the module's answer to whether it may be unloaded while its objects live and after.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "oxa/iobject_factory.h"
#include "oxa/ipsfactory_registry2.h"
#include "oxa/istruct_meta_info_registry.h"
#include "oxa/module_entry.h"
#include "oxa/rtl/result_codes.h"
#include "support/service_locator.h"

namespace {

class VaultMetaModule : public ::testing::Test {
protected:
    void SetUp() override {
        handle = dlopen(VLT_META_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        getFactory = reinterpret_cast<oxa::GetObjectFactoryFn>(dlsym(handle, oxa::kGetObjectFactoryName));
        canUnload = reinterpret_cast<oxa::CanUnloadModuleFn>(dlsym(handle, oxa::kCanUnloadModuleName));
        ASSERT_NE(getFactory, nullptr);
        ASSERT_NE(canUnload, nullptr);
    }
    void TearDown() override {
        if (handle && canUnload && canUnload() == 0) dlclose(handle);
    }

    void* handle = nullptr;
    oxa::GetObjectFactoryFn getFactory = nullptr;
    oxa::CanUnloadModuleFn canUnload = nullptr;
    oxa::test::ServiceLocator locator;
};

TEST_F(VaultMetaModule, UnknownClassIdsGiveNoFactory) {
    for (oxa::clsid_t clsid : {0u, 0x5e05de05u, 0x12345678u}) {
        oxa::IObjectFactory* factory = reinterpret_cast<oxa::IObjectFactory*>(&locator);
        EXPECT_EQ(getFactory(&locator, clsid, &factory), oxa::eNotImplemented) << clsid;
        EXPECT_EQ(factory, nullptr);
    }
    EXPECT_EQ(canUnload(), 0);
}

TEST_F(VaultMetaModule, DescriptorsObjectServesTheVaultIdsAndHoldsTheModule) {
    EXPECT_EQ(canUnload(), 0);
    oxa::IObjectFactory* factory = nullptr;
    ASSERT_EQ(getFactory(&locator, 0x056c6d90u, &factory), oxa::sOk);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(canUnload(), 1);

    oxa::IStructMetaInfoRegistry* registry = nullptr;
    ASSERT_EQ(factory->CreateInstance(&locator, oxa::iid_of<oxa::IStructMetaInfoRegistry>,
                                      reinterpret_cast<void**>(&registry)),
              oxa::sOk);
    factory->Release();
    EXPECT_EQ(canUnload(), 1);

    struct Row {
        std::uint32_t serId;
        const char* name;
    };
    for (const Row& row : {Row{0x9a7b994d, "ActiveEntitiesNumber"}, Row{0x39532fdb, "Selection"},
                           Row{0xe6fd1d65, "FieldPolicy"}, Row{0x0cdf13fe, "UnregisterOptions"}}) {
        const oxa::SerObjDescriptor* d = nullptr;
        ASSERT_EQ(registry->GetMetaInfo(row.serId, &d), oxa::sOk) << row.name;
        EXPECT_STREQ(d->name, row.name);
    }
    const oxa::SerObjDescriptor* none = nullptr;
    EXPECT_EQ(registry->GetMetaInfo(0x12345678u, &none), oxa::eNotFound);
    EXPECT_EQ(none, nullptr);

    registry->Release();
    EXPECT_EQ(canUnload(), 0);
    EXPECT_EQ(locator.allocator.live.load(), 0);
}

TEST_F(VaultMetaModule, ProxyStubFactoriesObjectListsItsIdsAndHoldsTheModule) {
    EXPECT_EQ(canUnload(), 0);
    oxa::IObjectFactory* factory = nullptr;
    ASSERT_EQ(getFactory(&locator, 0x5e05de04u, &factory), oxa::sOk);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(canUnload(), 1);

    oxa::IPSFactoryRegistry2* registry = nullptr;
    ASSERT_EQ(factory->CreateInstance(&locator, oxa::iid_of<oxa::IPSFactoryRegistry2>,
                                      reinterpret_cast<void**>(&registry)),
              oxa::sOk);
    factory->Release();
    EXPECT_EQ(canUnload(), 1);

    oxa::types::vector_t<std::uint32_t> ids;
    ASSERT_EQ(registry->GetFactoryIds(ids), oxa::sOk);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    // Each listed interface has its factory, which keeps the module loaded too.
    for (std::uint32_t iid : ids) {
        oxa::IPSFactory* ps = nullptr;
        ASSERT_EQ(registry->GetFactory(iid, &ps), oxa::sOk) << std::hex << iid;
        ASSERT_NE(ps, nullptr);
        ps->Release();
    }
    oxa::IPSFactory* none = nullptr;
    EXPECT_EQ(registry->GetFactory(0x12345678u, &none), oxa::result_t(0x8000004cu));

    registry->Release();
    EXPECT_EQ(canUnload(), 0);
    EXPECT_EQ(locator.allocator.live.load(), 0);
}

}  // namespace
