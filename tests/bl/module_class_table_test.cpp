// The vault module's class table behind oxaGetObjectFactory: the ten class ids, a new
// factory per call, the module's live-object count, and how creation fails when the
// creating locator cannot provide the object's services.
#include <gtest/gtest.h>

#include <set>

#include "bl/module_class_table.h"
#include "bl/vault_events.h"
#include "oxa/rtl/module_counter.h"
#include "support/service_locator.h"

namespace {

using vlt::bl::GetModuleObjectFactory;

constexpr oxa::iid_t kDataChangedSubscription = 0x8ac32bcfu;

TEST(ModuleClassTableTest, TheTableHoldsTheTenClassIdsAndServesThoseThatAreBuilt) {
    struct Case {
        oxa::clsid_t clsid;
        bool served;
    };
    const Case cases[] = {
        {0x6fe3722cu, true},  {0x7acb3c2du, true},  {0xa341fac1u, true},  {0x3920d82cu, true},
        {0xa9cba85au, true},  {0xe20f9769u, true},  {0x3d462017u, true},  {0xc91bc93du, false},
        {0x3ddbf40bu, true},  {0x1b16891du, true},  {0x00000000u, false}, {0xffffffffu, false},
    };
    std::set<oxa::clsid_t> inTable;
    for (std::size_t i = 0; i < vlt::bl::kModuleClassCount; ++i) inTable.insert(vlt::bl::ModuleClasses()[i].clsid);
    EXPECT_EQ(inTable.size(), vlt::bl::kModuleClassCount) << "ten distinct ids";

    oxa::test::ServiceLocator locator;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.clsid);
        oxa::IObjectFactory* factory = reinterpret_cast<oxa::IObjectFactory*>(&factory);
        const oxa::result_t r = GetModuleObjectFactory(&locator, c.clsid, &factory);
        if (!c.served) {
            EXPECT_EQ(r, oxa::eNotImplemented);
            EXPECT_EQ(factory, nullptr);
            continue;
        }
        EXPECT_TRUE(inTable.count(c.clsid));
        ASSERT_EQ(r, oxa::sOk);
        ASSERT_NE(factory, nullptr);
        void* face = nullptr;
        EXPECT_EQ(factory->QueryInterface(0, &face), oxa::sOk);
        EXPECT_EQ(face, factory);
        static_cast<oxa::IObject*>(face)->Release();
        face = &face;
        EXPECT_EQ(factory->QueryInterface(kDataChangedSubscription, &face), oxa::eNoInterface);
        EXPECT_EQ(face, nullptr);
        EXPECT_EQ(factory->Release(), 0u) << "the caller holds the only reference";
    }
    EXPECT_EQ(GetModuleObjectFactory(&locator, 0x6fe3722cu, nullptr), oxa::eInvalidArgument);
    EXPECT_EQ(oxa::ModuleCanUnloadResult(), 0);
}

TEST(ModuleClassTableTest, FactoriesAreNewAtEveryCallAndKeepTheModuleWhileHeld) {
    oxa::test::ServiceLocator locator;
    oxa::objptr_t<oxa::IObjectFactory> first, second;
    ASSERT_EQ(GetModuleObjectFactory(&locator, 0x6fe3722cu, first.receive_typed()), oxa::sOk);
    ASSERT_EQ(GetModuleObjectFactory(&locator, 0x6fe3722cu, second.receive_typed()), oxa::sOk);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(oxa::ModuleCanUnloadResult(), 1) << "a factory counts as a live object";

    // An id that the object does not answer: no object, and none stays alive.
    oxa::IObject* object = reinterpret_cast<oxa::IObject*>(&object);
    EXPECT_EQ(first->CreateInstance(&locator, 0x13c744b2u, reinterpret_cast<void**>(&object)), oxa::eNoInterface);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(locator.allocator.live.load(), 0);

    first.reset();
    second.reset();
    EXPECT_EQ(oxa::ModuleCanUnloadResult(), 0);
}

TEST(ModuleClassTableTest, CreationFailsWithTheCodeOfTheMissingService) {
    oxa::test::ServiceLocator locator;
    oxa::objptr_t<oxa::IObjectFactory> factory;
    ASSERT_EQ(GetModuleObjectFactory(&locator, 0x3920d82cu, factory.receive_typed()), oxa::sOk);
    auto create = [&](oxa::IObject** out) {
        return factory->CreateInstance(&locator, 0x57d7548fu, reinterpret_cast<void**>(out));
    };

    // No allocator: the locator's code, nothing made.
    locator.serveAllocator = false;
    oxa::IObject* object = nullptr;
    EXPECT_EQ(create(&object), oxa::eNoInterface);
    EXPECT_EQ(object, nullptr);
    locator.serveAllocator = true;

    // The allocator gives no memory: out of memory, reported at level 300.
    locator.allocator.failAllocate = true;
    EXPECT_EQ(create(&object), oxa::eOutOfMemory);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(locator.tracer.Count("Exception during object construction: "), 1);
    EXPECT_EQ(locator.tracer.lineLevels.back(), oxa::ITracer::kError);
    locator.allocator.failAllocate = false;

    // No tracer: the constructor throws, the memory goes back, the lookup's code comes out.
    locator.serveTracer = false;
    EXPECT_EQ(create(&object), oxa::eNoInterface);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(locator.allocator.live.load(), 0);
    locator.serveTracer = true;

    factory.reset();
    EXPECT_EQ(oxa::ModuleCanUnloadResult(), 0);
}

// The database object's factory makes the object and runs its second construction step;
// without the vault's key-value storage that step fails: 0x8000004b, traced, and the
// object is given up with its memory.
TEST(ModuleClassTableTest, TheDatabaseObjectIsGivenUpWhenItsSecondStepFails) {
    oxa::test::ServiceLocator locator;
    oxa::objptr_t<oxa::IObjectFactory> factory;
    ASSERT_EQ(GetModuleObjectFactory(&locator, 0x3ddbf40bu, factory.receive_typed()), oxa::sOk);
    oxa::IObject* object = reinterpret_cast<oxa::IObject*>(&object);
    EXPECT_EQ(factory->CreateInstance(&locator, 0x13c744b2u, reinterpret_cast<void**>(&object)), oxa::eFail);
    EXPECT_EQ(object, reinterpret_cast<oxa::IObject*>(&object)) << "out untouched";
    EXPECT_EQ(locator.tracer.Count("] DatabaseImpl::FinalConstruct"), 1);
    EXPECT_EQ(locator.tracer.Count("bl\tDatabaseImpl::FinalConstruct() "), 1);
    EXPECT_EQ(locator.allocator.live.load(), 0);
    factory.reset();
    EXPECT_EQ(oxa::ModuleCanUnloadResult(), 0);
}

}  // namespace
