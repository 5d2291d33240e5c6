#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "oxa/iglobal_struct_meta_info_registry.h"
#include "oxa/serialization/core_descriptors.h"
#include "oxa/serialization/serialization_class_factories.h"
#include "oxa/rtl/object.h"
#include "oxa/serialization/serobj_sync_registrar.h"
#include "test_services.h"

namespace {

using oxa::IStructMetaInfoRegistry;
using oxa::SerObjDescriptor;

// Descriptors of no real structure, for registration tests.
const SerObjDescriptor kAlpha = {0x58e5a230u, "Alpha", 4, &oxa::kSerFieldEnd, nullptr};
const SerObjDescriptor kAlphaTwin = {0x58e5a230u, "AlphaTwin", 4, &oxa::kSerFieldEnd, nullptr};
const SerObjDescriptor kLow = {0x0202d02fu, "Low", 4, &oxa::kSerFieldEnd, nullptr};
const SerObjDescriptor kHigh = {0xa27cc0f9u, "High", 4, &oxa::kSerFieldEnd, nullptr};

class MetaInfoRegistryTest : public ::testing::Test {
 protected:
  MetaInfoRegistryTest() {
    locator.Add(oxa::iid_of<oxa::IAllocator>, &allocator);
    locator.Add(oxa::iid_of<oxa::ITracer>, &tracer);
  }

  template <class I>
  oxa::objptr_t<I> Make(oxa::clsid_t clsid) {
    oxa::objptr_t<oxa::IObjectFactory> factory;
    EXPECT_EQ(oxa::services::GetDescriptorRegistryClassFactory(&locator, clsid, factory.receive_typed()), 0);
    oxa::objptr_t<I> object;
    if (factory) EXPECT_EQ(factory->CreateInstance(&locator, oxa::iid_of<I>, object.receive()), 0);
    return object;
  }

  static std::string PointerText(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
    return text;
  }

  static std::vector<std::uint32_t> Ids(IStructMetaInfoRegistry* r) {
    oxa::types::vector_t<std::uint32_t> ids;
    EXPECT_EQ(r->GetMetaInfoIds(ids), 0);
    return std::vector<std::uint32_t>(ids.begin(), ids.end());
  }

  oxa_test::FakeAllocator allocator;
  oxa_test::FakeTracer tracer;
  oxa_test::FakeLocator locator;
};

TEST_F(MetaInfoRegistryTest, ProvidersPublishTheirListsInUnsignedOrder) {
  auto services = Make<IStructMetaInfoRegistry>(oxa::kClsidOxaServicesMetaInfoDescriptors);
  ASSERT_TRUE(services);
  const std::vector<std::uint32_t> ids = Ids(services.get());
  ASSERT_EQ(ids.size(), 20u);
  EXPECT_EQ(ids.front(), 0x0202d02fu);
  EXPECT_EQ(ids.back(), 0xfadbe59cu);
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  const SerObjDescriptor* d = nullptr;
  ASSERT_EQ(services->GetMetaInfo(0xb169848cu, &d), 0);
  EXPECT_STREQ(d->name, "ThreadManagerSettings");
  EXPECT_EQ(services->GetMetaInfo(0x31752e60u, &d), oxa::eNotFound);  // ThreadPoolParams is not in this list

  auto threads = Make<IStructMetaInfoRegistry>(oxa::kClsidThreadManagerMetaInfoDescriptors);
  ASSERT_TRUE(threads);
  EXPECT_EQ(Ids(threads.get()), (std::vector<std::uint32_t>{0x31752e60u, 0x8447e76fu, 0xb169848cu}));
  // Both interfaces and nothing else.
  oxa::objptr_t<oxa::IMetaInfoProvider> provider;
  EXPECT_EQ(threads->QueryInterface(oxa::iid_of<oxa::IMetaInfoProvider>, provider.receive()), 0);
  oxa::objptr_t<oxa::IObject> other;
  EXPECT_EQ(threads->QueryInterface(oxa::iid_of<oxa::IGlobalStructMetaInfoRegistry>, other.receive()),
            oxa::eNoInterface);
}

TEST_F(MetaInfoRegistryTest, ProviderTableRules) {
  auto registry = Make<IStructMetaInfoRegistry>(oxa::kClsidThreadManagerMetaInfoDescriptors);
  ASSERT_TRUE(registry);
  const SerObjDescriptor* out = &kHigh;
  EXPECT_EQ(registry->GetMetaInfo(0x12345678u, &out), oxa::eNotFound);
  EXPECT_EQ(out, &kHigh);

  EXPECT_EQ(registry->RegisterMetaInfo(&kHigh), 0);
  EXPECT_EQ(registry->RegisterMetaInfo(&kLow), 0);
  EXPECT_EQ(registry->RegisterMetaInfo(&kAlpha), 0);
  EXPECT_EQ(registry->RegisterMetaInfo(&kAlphaTwin), oxa::eFound);
  const std::vector<std::string> lines = tracer.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Failed to register metainfo: duplicate serialization id 0x58e5a230 (Alpha and AlphaTwin)");
  EXPECT_EQ(Ids(registry.get()), (std::vector<std::uint32_t>{0x0202d02fu, 0x31752e60u, 0x58e5a230u, 0x8447e76fu,
                                                             0xa27cc0f9u, 0xb169848cu}));
  ASSERT_EQ(registry->GetMetaInfo(0x58e5a230u, &out), 0);
  EXPECT_EQ(out, &kAlpha);

  oxa::objptr_t<oxa::IMetaInfoProvider> provider;
  ASSERT_EQ(registry->QueryInterface(oxa::iid_of<oxa::IMetaInfoProvider>, provider.receive()), 0);
  EXPECT_EQ(provider->RegisterMetaInfo(0x1u, &kHigh), oxa::eInvalidArgument);

  EXPECT_EQ(registry->UnregisterMetaInfo(0x58e5a230u), 0);
  EXPECT_EQ(registry->UnregisterMetaInfo(0x58e5a230u), oxa::eNotFound);
  EXPECT_EQ(provider->GetMetaInfo(0xa27cc0f9u, &out), 0);
  EXPECT_EQ(out, &kHigh);
}

TEST_F(MetaInfoRegistryTest, GlobalRegistrySearchesItsProvidersInOrder) {
  auto global = Make<oxa::IGlobalStructMetaInfoRegistry>(oxa::kClsidMetaInfoRegistry);
  ASSERT_TRUE(global);
  oxa::objptr_t<IStructMetaInfoRegistry> table;
  ASSERT_EQ(global->QueryInterface(oxa::iid_of<IStructMetaInfoRegistry>, table.receive()), 0);
  oxa::objptr_t<oxa::IMetaInfoProvider> provider;
  ASSERT_EQ(global->QueryInterface(oxa::iid_of<oxa::IMetaInfoProvider>, provider.receive()), 0);

  auto first = Make<IStructMetaInfoRegistry>(oxa::kClsidThreadManagerMetaInfoDescriptors);
  auto second = Make<IStructMetaInfoRegistry>(oxa::kClsidThreadManagerMetaInfoDescriptors);
  ASSERT_EQ(first->RegisterMetaInfo(&kAlpha), 0);
  ASSERT_EQ(second->RegisterMetaInfo(&kAlphaTwin), 0);

  const SerObjDescriptor* out = nullptr;
  EXPECT_LT(table->GetMetaInfo(0, &out), 0);  // a contract violation, reported as a code
  EXPECT_EQ(table->GetMetaInfo(0x58e5a230u, &out), oxa::eNotFound);

  EXPECT_EQ(global->Register(first.get()), 0);
  const std::size_t before = tracer.Lines().size();
  EXPECT_EQ(global->Register(second.get()), 0);
  const std::vector<std::string> lines = tracer.Lines();
  EXPECT_EQ(lines.size() - before, 4u);  // the three thread descriptors and Alpha
  EXPECT_EQ(lines.back().rfind("Register @0x", 0), 0u) << lines.back();
  EXPECT_NE(std::find(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(),
                      "Register @" + PointerText(first.get()) + " Meta info id 1491444272 has already registred"),
            lines.end());
  EXPECT_EQ(global->Register(second.get()), oxa::eFound);

  ASSERT_EQ(provider->GetMetaInfo(0x58e5a230u, &out), 0);
  EXPECT_EQ(out, &kAlpha);
  // Ids: the last registered registry first, then the earlier ones, duplicates kept.
  EXPECT_EQ(Ids(table.get()).size(), 8u);

  EXPECT_EQ(global->Unregister(first.get()), 0);
  EXPECT_EQ(global->Unregister(first.get()), oxa::eNotFound);
  ASSERT_EQ(provider->GetMetaInfo(0x58e5a230u, &out), 0);
  EXPECT_EQ(out, &kAlphaTwin);

  // Its own table answers first.
  EXPECT_EQ(table->RegisterMetaInfo(&kAlpha), 0);
  ASSERT_EQ(provider->GetMetaInfo(0x58e5a230u, &out), 0);
  EXPECT_EQ(out, &kAlpha);
  EXPECT_EQ(global->Unregister(second.get()), 0);
}

TEST(SerobjSyncRegistrar, ReplacesSilentlyAndAnswersItsIds) {
  oxa::AutoObject<oxa::SerobjSyncRegistrar> registrar;
  ASSERT_EQ(registrar.Init(), 0);
  const SerObjDescriptor* out = nullptr;
  EXPECT_EQ(registrar.GetMetaInfo(kAlpha.serId, &out), oxa::eNotFound);
  EXPECT_EQ(registrar.RegisterMetaInfo(&kAlpha), 0);
  EXPECT_EQ(registrar.RegisterMetaInfo(&kAlphaTwin), 0);
  ASSERT_EQ(registrar.GetMetaInfo(kAlpha.serId, &out), 0);
  EXPECT_EQ(out, &kAlphaTwin);
  // Stored under the id given, which need not be the descriptor's.
  EXPECT_EQ(registrar.RegisterMetaInfo(0x77u, &kHigh), 0);
  ASSERT_EQ(registrar.GetMetaInfo(0x77u, &out), 0);
  EXPECT_EQ(out, &kHigh);
  oxa::IObject* object = nullptr;
  EXPECT_EQ(registrar.QueryInterface(oxa::iid_of<oxa::IStructMetaInfoRegistry>, reinterpret_cast<void**>(&object)),
            oxa::eNoInterface);
  EXPECT_EQ(registrar.AddRef(), 0u);
  registrar.Destroy();
}

}  // namespace
