// The vault metadata module's descriptors object: the class-id lookup, the 39 descriptors
// found by id with their names, the duplicate refusal, the facets, the live-object count,
// and round trips by id through the binary serializer of the values that the call results
// carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bl/idatabase.h"
#include "bl/idatabase_context.h"
#include "bl/inimb_registration.h"
#include "oxa/ibinary_serializer.h"
#include "oxa/imeta_info_provider.h"
#include "oxa/istruct_meta_info_registry.h"
#include "oxa/rtl/module_counter.h"
#include "oxa/rtl/object_client.h"
#include "oxa/source/system/source/class_id_tables.h"
#include "support/binary_round_trip.h"
#include "support/service_locator.h"
#include "vlt_bl_meta_info_descriptors.h"
#include "vlt_meta_class_ids.h"

namespace {

using oxa::SerObjDescriptor;
using vlt::meta::GetModuleObjectFactory;
using vlt::meta::kClsidVltBlMetaInfoDescriptors;

constexpr oxa::result_t kDuplicate = oxa::MakeResult(0x8000004du);

// Every structure of the module: id, name and number of field records, in registration
// order.
struct IdRow {
    std::uint32_t serId;
    const char* name;
    std::size_t fields;
};
constexpr IdRow kIds[] = {
    {0x9a7b994d, "ActiveEntitiesNumber", 2},
    {0x50affbe0, "UnlockingResult", 2},
    {0x2bbedf76, "FieldValidationResult", 2},
    {0xa93c8d86, "GroupValidationResult", 1},
    {0x826ce056, "SecureMemoValidationResult", 2},
    {0x5cce999a, "AccountValidationResult", 3},
    {0xe9d95e27, "WebAccountValidationResult", 2},
    {0xdc249647, "AppAccountValidationResult", 5},
    {0xccc9f2e7, "LoginValidationResult", 3},
    {0x2f124a70, "IdentityValidationResult", 1},
    {0x97597240, "PersonValidationResult", 9},
    {0x275eb87e, "ContactValidationResult", 14},
    {0x3f5c20de, "InternetValidationResult", 8},
    {0x09f9eba6, "BusinessValidationResult", 8},
    {0xd6a41673, "FinanceValidationResult", 2},
    {0x7b5c5dab, "DataSectionValidationResult", 5},
    {0x3e711704, "BankAccountSectionValidationResult", 11},
    {0xe79c1374, "CreditCardSectionValidationResult", 12},
    {0xc48400f5, "SecureMemoEntity", 4},
    {0x0f0731ae, "SecureMemoGroupEntity", 2},
    {0x277d6585, "AccountEntity", 9},
    {0x394c1f26, "WebAccountEntity", 3},
    {0x7cc39159, "AppAccountEntity", 7},
    {0xf7862be6, "WebAccountGroupEntity", 2},
    {0xe6e57a0d, "AppAccountGroupEntity", 2},
    {0x13670f92, "LoginEntity", 5},
    {0x1c890262, "Person", 9},
    {0x56906796, "Contact", 14},
    {0x4d873c3f, "Internet", 8},
    {0x39a71256, "Business", 8},
    {0xd4da6b4e, "Finance", 2},
    {0xa6cf3cba, "IdentityEntity", 3},
    {0x5be195aa, "Identity", 4},
    {0xd36775f2, "DataSectionEntity", 7},
    {0x8873ed0e, "BankAccountSectionEntity", 13},
    {0xae5917cc, "CreditCardSectionEntity", 14},
    {0x39532fdb, "Selection", 8},
    {0x0cdf13fe, "UnregisterOptions", 2},
    {0xe6fd1d65, "FieldPolicy", 4},
};

class VaultDescriptors : public ::testing::Test {
protected:
    // A descriptors object made through the module's lookup and class factory.
    oxa::objptr_t<oxa::IStructMetaInfoRegistry> Create() {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        EXPECT_EQ(GetModuleObjectFactory(&locator, kClsidVltBlMetaInfoDescriptors, factory.receive_typed()),
                  oxa::sOk);
        oxa::objptr_t<oxa::IStructMetaInfoRegistry> registry;
        if (factory) {
            EXPECT_EQ(factory->CreateInstance(&locator, oxa::iid_of<oxa::IStructMetaInfoRegistry>,
                                              reinterpret_cast<void**>(registry.receive_typed())),
                      oxa::sOk);
        }
        return registry;
    }

    oxa::test::ServiceLocator locator;
};

TEST_F(VaultDescriptors, ClassIdsOutsideTheModuleGiveNoFactory) {
    for (oxa::clsid_t clsid : {0u, 0x056c6d91u, 0x5e05de05u}) {
        SCOPED_TRACE(clsid);
        oxa::IObjectFactory* factory = reinterpret_cast<oxa::IObjectFactory*>(&locator);
        EXPECT_EQ(GetModuleObjectFactory(&locator, clsid, &factory), oxa::eNotImplemented);
        EXPECT_EQ(factory, nullptr);
    }
}

TEST_F(VaultDescriptors, EveryStructureIsFoundByItsIdUnderItsName) {
    const oxa::objptr_t<oxa::IStructMetaInfoRegistry> registry = Create();
    ASSERT_TRUE(registry);

    const oxa::types::range_t<oxa::SerObjDescriptorCell* const*> cells =
        vlt::meta::VltBlMetaInfoDescriptors::Descriptors();
    ASSERT_EQ(static_cast<std::size_t>(cells.end() - cells.begin()), std::size(kIds));
    std::vector<std::uint32_t> expectedIds;
    for (std::size_t i = 0; i < std::size(kIds); ++i) {
        const SerObjDescriptor* own = *cells.begin()[i];
        ASSERT_NE(own, nullptr) << i;
        SCOPED_TRACE(own->name);
        EXPECT_STREQ(own->name, kIds[i].name);
        EXPECT_EQ(own->serId, kIds[i].serId);
        std::size_t fields = 0;
        while (!own->fields[fields].IsEnd()) ++fields;
        EXPECT_EQ(fields, kIds[i].fields);
        const SerObjDescriptor* found = nullptr;
        ASSERT_EQ(registry->GetMetaInfo(own->serId, &found), oxa::sOk);
        EXPECT_EQ(found, own);
        expectedIds.push_back(own->serId);
    }

    // The listed ids: each once, ascending as unsigned numbers.
    oxa::types::vector_t<std::uint32_t> ids;
    ASSERT_EQ(registry->GetMetaInfoIds(ids), oxa::sOk);
    std::sort(expectedIds.begin(), expectedIds.end());
    EXPECT_EQ(std::adjacent_find(expectedIds.begin(), expectedIds.end()), expectedIds.end());
    EXPECT_EQ(std::vector<std::uint32_t>(ids.begin(), ids.end()), expectedIds);

    // The id of a structure of another module.
    const SerObjDescriptor* none = nullptr;
    EXPECT_EQ(registry->GetMetaInfo(0x9afe36f1u, &none), oxa::eNotFound);
    EXPECT_EQ(none, nullptr);
}

TEST_F(VaultDescriptors, ASecondDescriptorWithATakenIdIsRefused) {
    const oxa::objptr_t<oxa::IStructMetaInfoRegistry> registry = Create();
    ASSERT_TRUE(registry);
    const SerObjDescriptor* original = oxa::GetSerDescriptor<vlt::bl::UnlockingResult>();
    const SerObjDescriptor impostor = {original->serId, "Impostor", original->size, original->fields,
                                       original->helper};
    EXPECT_EQ(registry->RegisterMetaInfo(&impostor), kDuplicate);
    EXPECT_EQ(locator.tracer.Count(
                  "Failed to register metainfo: duplicate serialization id 0x50affbe0 (UnlockingResult and Impostor)"),
              1);
    const SerObjDescriptor* found = nullptr;
    ASSERT_EQ(registry->GetMetaInfo(original->serId, &found), oxa::sOk);
    EXPECT_EQ(found, original);
}

TEST_F(VaultDescriptors, AnswersTheRegistryAndTheProviderOnly) {
    const oxa::objptr_t<oxa::IStructMetaInfoRegistry> registry = Create();
    ASSERT_TRUE(registry);
    for (oxa::iid_t iid : {oxa::iid_t{0}, oxa::iid_of<oxa::IStructMetaInfoRegistry>, oxa::iid_of<oxa::IMetaInfoProvider>}) {
        void* face = nullptr;
        EXPECT_EQ(registry->QueryInterface(iid, &face), oxa::sOk) << iid;
        ASSERT_NE(face, nullptr);
        static_cast<oxa::IObject*>(face)->Release();
    }
    void* face = &face;
    EXPECT_EQ(registry->QueryInterface(0x12345678u, &face), oxa::eNoInterface);
    EXPECT_EQ(face, nullptr);
}

TEST_F(VaultDescriptors, TheModuleCanUnloadOnlyWhenNothingOfItLives) {
    ASSERT_EQ(oxa::ModuleCanUnloadResult(), 0);
    {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        ASSERT_EQ(GetModuleObjectFactory(&locator, kClsidVltBlMetaInfoDescriptors, factory.receive_typed()),
                  oxa::sOk);
        EXPECT_EQ(oxa::ModuleCanUnloadResult(), 1);
        oxa::objptr_t<oxa::IStructMetaInfoRegistry> registry;
        ASSERT_EQ(factory->CreateInstance(&locator, oxa::iid_of<oxa::IStructMetaInfoRegistry>,
                                          reinterpret_cast<void**>(registry.receive_typed())),
                  oxa::sOk);
        factory.reset();
        EXPECT_EQ(oxa::ModuleCanUnloadResult(), 1);
    }
    EXPECT_EQ(oxa::ModuleCanUnloadResult(), 0);
}

TEST_F(VaultDescriptors, WithoutAnAllocatorNothingIsCreated) {
    locator.serveAllocator = false;
    oxa::objptr_t<oxa::IObjectFactory> factory;
    ASSERT_EQ(GetModuleObjectFactory(&locator, kClsidVltBlMetaInfoDescriptors, factory.receive_typed()), oxa::sOk);
    void* out = nullptr;
    EXPECT_LT(factory->CreateInstance(&locator, oxa::iid_of<oxa::IStructMetaInfoRegistry>, &out), 0);
    EXPECT_EQ(out, nullptr);
}

// ---- the call results' field tables and streams ----

TEST(CallResultDescriptors, FieldsInOrderWithTheirCodes) {
    struct Field {
        const char* name;
        std::uint32_t type;
    };
    struct Case {
        const SerObjDescriptor* descriptor;
        Field fields[2];
    };
    const Case cases[] = {
        {oxa::GetSerDescriptor<vlt::bl::ActiveEntitiesNumber>(),
         {{"activeAccountsNumber", 18}, {"activeIdentitiesNumber", 18}}},
        {oxa::GetSerDescriptor<vlt::bl::UnlockingResult>(),
         {{"localDatabaseUnlockingResult", 18}, {"cloudDatabaseUnlockingResult", 18}}},
        {oxa::GetSerDescriptor<vlt::bl::UnregisterOptions>(),
         {{"deleteAllPersistentData", 38}, {"clearSharedStorageDataForCurrentProduct", 38}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descriptor->name);
        for (std::size_t i = 0; i < 2; ++i) {
            const oxa::SerFieldDescriptor& f = c.descriptor->fields[i];
            EXPECT_STREQ(f.name, c.fields[i].name);
            EXPECT_EQ(f.type, c.fields[i].type);
            EXPECT_EQ(f.flags, 0u);
            EXPECT_EQ(f.typeInfo, nullptr);
        }
        EXPECT_TRUE(c.descriptor->fields[2].IsEnd());
    }
}

class CallResultStreams : public VaultDescriptors {
protected:
    void SetUp() override {
        registry = Create();
        ASSERT_TRUE(registry);
        ASSERT_EQ(registry->QueryInterface(oxa::iid_of<oxa::IMetaInfoProvider>, provider.receive()), oxa::sOk);
        locator.services.emplace_back(oxa::iid_of<oxa::IMetaInfoProvider>, provider.get());
        oxa::objptr_t<oxa::IObjectFactory> factory;
        ASSERT_EQ(oxa::services::GetModuleObjectFactory(&locator, oxa::kClsidBinarySerializer, factory.receive_typed()),
                  oxa::sOk);
        ASSERT_EQ(factory->CreateInstance(&locator, oxa::iid_of<oxa::IBinarySerializer>, binary.receive()), oxa::sOk);
    }
    void TearDown() override {
        binary.reset();
        locator.services.clear();
        provider.reset();
        registry.reset();
    }

    std::vector<std::uint8_t> Binary(const void* object, const SerObjDescriptor* d) {
        return oxa::test::ToBinary(binary.get(), &locator.allocator, object, d);
    }
    // A new value read from bytes whose type the serializer finds by its id.
    oxa::anydescrptr_holder_t FromBinary(const std::vector<std::uint8_t>& bytes) {
        return oxa::test::FromBinary(binary.get(), bytes);
    }

    oxa::objptr_t<oxa::IStructMetaInfoRegistry> registry;
    oxa::objptr_t<oxa::IMetaInfoProvider> provider;
    oxa::objptr_t<oxa::IBinarySerializer> binary;
};

// Read back by the id in the stream, through the module's descriptors object.
TEST_F(CallResultStreams, ValuesComeBackByTheirIds) {
    vlt::bl::ActiveEntitiesNumber counts;
    counts.activeAccountsNumber = 0x01020304u;
    counts.activeIdentitiesNumber = 0xfffffffeu;
    const oxa::anydescrptr_holder_t countsRead = FromBinary(Binary(&counts, oxa::GetSerDescriptor<decltype(counts)>()));
    ASSERT_EQ(countsRead.descriptor(), oxa::GetSerDescriptor<decltype(counts)>());
    const auto& countsBack = *static_cast<const vlt::bl::ActiveEntitiesNumber*>(countsRead.object());
    EXPECT_EQ(countsBack.activeAccountsNumber, 0x01020304u);
    EXPECT_EQ(countsBack.activeIdentitiesNumber, 0xfffffffeu);

    vlt::bl::UnlockingResult unlocking;
    unlocking.localDatabaseUnlockingResult = 1;
    unlocking.cloudDatabaseUnlockingResult = 3;
    const oxa::anydescrptr_holder_t unlockingRead =
        FromBinary(Binary(&unlocking, oxa::GetSerDescriptor<decltype(unlocking)>()));
    ASSERT_EQ(unlockingRead.descriptor(), oxa::GetSerDescriptor<decltype(unlocking)>());
    const auto& unlockingBack = *static_cast<const vlt::bl::UnlockingResult*>(unlockingRead.object());
    EXPECT_EQ(unlockingBack.localDatabaseUnlockingResult, 1u);
    EXPECT_EQ(unlockingBack.cloudDatabaseUnlockingResult, 3u);

    for (const bool first : {false, true}) {
        vlt::bl::UnregisterOptions options;
        options.deleteAllPersistentData = first;
        options.clearSharedStorageDataForCurrentProduct = !first;
        const oxa::anydescrptr_holder_t read = FromBinary(Binary(&options, oxa::GetSerDescriptor<decltype(options)>()));
        ASSERT_EQ(read.descriptor(), oxa::GetSerDescriptor<decltype(options)>());
        const auto& back = *static_cast<const vlt::bl::UnregisterOptions*>(read.object());
        EXPECT_EQ(back.deleteAllPersistentData, first);
        EXPECT_EQ(back.clearSharedStorageDataForCurrentProduct, !first);
    }
}

}  // namespace
