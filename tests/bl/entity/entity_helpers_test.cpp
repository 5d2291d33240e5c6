// The helpers behind the entity descriptors as the serializers and the remoting layer reach
// them: the vector helpers of the vector fields (element descriptors and sizes, resizing,
// element access) and the descriptor helper objects (default values, copies, no move).
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "bl/entity/entity_descriptors.h"
#include "bl/idatabase.h"
#include "oxa/rtl/result_codes.h"
#include "support/counting_allocator.h"

namespace {

using namespace vlt::bl::entity;
using oxa::GetSerDescriptor;
using oxa::SerObjDescriptor;

const oxa::SerFieldDescriptor& FieldOf(const SerObjDescriptor* d, const char* name) {
    for (const oxa::SerFieldDescriptor* f = d->fields; !f->IsEnd(); ++f)
        if (f->name && std::strcmp(f->name, name) == 0) return *f;
    ADD_FAILURE() << d->name << " has no field " << name;
    return d->fields[0];
}

bool IsZero(const oxa::guid_t& guid) {
    for (std::uint8_t b : guid.data)
        if (b != 0) return false;
    return true;
}

// Every vector field's helper: the element's descriptor (none for bytes) and its size.
TEST(EntityVectorHelpers, ElementDescriptorsAndSizes) {
    struct Case {
        const SerObjDescriptor* owner;
        const char* field;
        const SerObjDescriptor* element;  // null: bytes
        std::uint32_t size;
    };
    const Case cases[] = {
        {GetSerDescriptor<AccountEntity>(), "icon", nullptr, 1},
        {GetSerDescriptor<Identity>(), "bankAccounts", GetSerDescriptor<BankAccountSectionEntity>(),
         sizeof(BankAccountSectionEntity)},
        {GetSerDescriptor<Identity>(), "creditCards", GetSerDescriptor<CreditCardSectionEntity>(),
         sizeof(CreditCardSectionEntity)},
        {GetSerDescriptor<Selection>(), "memos", GetSerDescriptor<SecureMemoEntity>(), sizeof(SecureMemoEntity)},
        {GetSerDescriptor<Selection>(), "memoGroups", GetSerDescriptor<SecureMemoGroupEntity>(),
         sizeof(SecureMemoGroupEntity)},
        {GetSerDescriptor<Selection>(), "webAccounts", GetSerDescriptor<WebAccountEntity>(), sizeof(WebAccountEntity)},
        {GetSerDescriptor<Selection>(), "appAccounts", GetSerDescriptor<AppAccountEntity>(), sizeof(AppAccountEntity)},
        {GetSerDescriptor<Selection>(), "webAccountGroups", GetSerDescriptor<WebAccountGroupEntity>(),
         sizeof(WebAccountGroupEntity)},
        {GetSerDescriptor<Selection>(), "appAccountGroups", GetSerDescriptor<AppAccountGroupEntity>(),
         sizeof(AppAccountGroupEntity)},
        {GetSerDescriptor<Selection>(), "logins", GetSerDescriptor<LoginEntity>(), sizeof(LoginEntity)},
        {GetSerDescriptor<Selection>(), "identities", GetSerDescriptor<Identity>(), sizeof(Identity)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const oxa::SerVectorHelper* helper = FieldOf(c.owner, c.field).VectorHelper();
        ASSERT_NE(helper, nullptr);
        const SerObjDescriptor* element = nullptr;
        EXPECT_EQ(helper->GetElementDescriptor(&element), c.element ? oxa::sOk : oxa::eNotFound);
        EXPECT_EQ(element, c.element);
        std::uint32_t size = 0;
        EXPECT_EQ(helper->GetElementSize(&size), oxa::sOk);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(helper->GetElementDescriptor(nullptr), oxa::eInvalidArgument);
        EXPECT_EQ(helper->GetElementSize(nullptr), oxa::eInvalidArgument);
        EXPECT_EQ(helper->Resize(nullptr, 1), oxa::eInvalidArgument);
    }
}

// New logins are default values and the vector takes no allocator of its own.
TEST(EntityVectorHelpers, GrowingGivesDefaultElements) {
    const oxa::SerVectorHelper* helper = FieldOf(GetSerDescriptor<Selection>(), "logins").VectorHelper();
    oxa::types::vector_t<LoginEntity> logins;
    ASSERT_EQ(helper->Resize(&logins, 3), oxa::sOk);
    std::uint32_t count = 0;
    ASSERT_EQ(helper->GetSize(&logins, &count), oxa::sOk);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(logins.get_allocator(), nullptr);
    for (std::uint32_t i = 0; i < count; ++i) {
        void* element = nullptr;
        ASSERT_EQ(helper->GetElement(&logins, i, &element), oxa::sOk);
        EXPECT_EQ(element, &logins[i]);
        const LoginEntity& login = *static_cast<const LoginEntity*>(element);
        EXPECT_TRUE(IsZero(login.guid));
        EXPECT_TRUE(login.login.empty());
        EXPECT_TRUE(login.password.empty());
        EXPECT_TRUE(login.comment.empty());
        EXPECT_EQ(login.exprationDate, 0);
    }
    // One past the last element, and null arguments: refused, nothing written.
    void* element = &count;
    EXPECT_EQ(helper->GetElement(&logins, 3, &element), oxa::eInvalidArgument);
    EXPECT_EQ(element, &count);
    EXPECT_EQ(helper->GetElement(&logins, 0, nullptr), oxa::eInvalidArgument);
    EXPECT_EQ(helper->GetSize(&logins, nullptr), oxa::eInvalidArgument);
}

TEST(EntityVectorHelpers, ShrinkingKeepsTheStorageAndTooManyIsRefused) {
    const oxa::SerVectorHelper* helper = FieldOf(GetSerDescriptor<Selection>(), "identities").VectorHelper();
    oxa::types::vector_t<Identity> identities;
    ASSERT_EQ(helper->Resize(&identities, 5), oxa::sOk);
    for (std::size_t i = 0; i < identities.size(); ++i) {
        identities[i].name = oxa::string16_t(u"an identity name long enough for the heap");
        identities[i].isActive = true;
    }
    const std::size_t capacity = identities.capacity();
    const Identity* block = identities.data();

    ASSERT_EQ(helper->Resize(&identities, 5), oxa::sOk);
    EXPECT_EQ(identities.size(), 5u);
    ASSERT_EQ(helper->Resize(&identities, 2), oxa::sOk);
    EXPECT_EQ(identities.size(), 2u);
    EXPECT_EQ(identities.capacity(), capacity);
    EXPECT_EQ(identities.data(), block);

    // Beyond the largest count of elements of this size: out of memory, vector unchanged.
    EXPECT_EQ(helper->Resize(&identities, 0xffffffffu), oxa::eOutOfMemory);
    EXPECT_EQ(identities.size(), 2u);
    EXPECT_EQ(identities.data(), block);
    EXPECT_EQ(identities[1].name.view(), std::u16string_view(u"an identity name long enough for the heap"));
}

// ---- descriptor helper objects ----

TEST(EntityDescriptorHelpers, CreateWithoutSourceGivesTheDefaultValue) {
    oxa::test::CountingAllocator allocator;
    {
        const oxa::SerObjDescriptorHelper* helper = GetSerDescriptor<WebAccountEntity>()->helper;
        auto* web = static_cast<WebAccountEntity*>(helper->Create(nullptr, &allocator));
        ASSERT_NE(web, nullptr);
        EXPECT_TRUE(IsZero(web->guid));
        EXPECT_TRUE(IsZero(web->defaultLogin));
        EXPECT_TRUE(IsZero(web->parentGroupGuid));
        EXPECT_TRUE(web->name.empty());
        EXPECT_TRUE(web->icon.empty());
        EXPECT_EQ(web->icon.get_allocator(), nullptr);
        EXPECT_EQ(web->url.get_allocator(), nullptr);
        EXPECT_EQ(web->urlApplyType.value(), 0u);
        helper->Destroy(web);
        allocator.Free(web);
    }
    {
        const oxa::SerObjDescriptorHelper* helper = GetSerDescriptor<vlt::bl::UnlockingResult>()->helper;
        auto* result = static_cast<vlt::bl::UnlockingResult*>(helper->Create(nullptr, &allocator));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->localDatabaseUnlockingResult, 0u);
        EXPECT_EQ(result->cloudDatabaseUnlockingResult, 0u);
        helper->Destroy(result);
        allocator.Free(result);
    }
    {
        const oxa::SerObjDescriptorHelper* helper = GetSerDescriptor<Identity>()->helper;
        auto* identity = static_cast<Identity*>(helper->Create(nullptr, &allocator));
        ASSERT_NE(identity, nullptr);
        EXPECT_FALSE(identity->data.has_value());
        EXPECT_TRUE(identity->bankAccounts.empty());
        helper->Destroy(identity);
        allocator.Free(identity);
    }
    EXPECT_EQ(allocator.live.load(), 0);
}

TEST(EntityDescriptorHelpers, CopiesAssignsAndNeverMoves) {
    const oxa::SerObjDescriptorHelper* helper = GetSerDescriptor<Identity>()->helper;
    Identity source;
    source.name = oxa::string16_t(u"a full identity with a name beyond the inline buffer");
    source.isActive = true;
    source.data.emplace();
    source.bankAccounts.resize(2);
    source.bankAccounts[1].name = oxa::string16_t(u"savings");

    oxa::test::CountingAllocator allocator;
    auto* copy = static_cast<Identity*>(helper->Create(&source, &allocator));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name.view(), source.name.view());
    EXPECT_TRUE(copy->isActive);
    EXPECT_TRUE(copy->data.has_value());
    ASSERT_EQ(copy->bankAccounts.size(), 2u);
    EXPECT_EQ(copy->bankAccounts[1].name.view(), std::u16string_view(u"savings"));

    // Assigning a value without data drops the copy's section; moving is not offered.
    const Identity empty;
    helper->Assign(&empty, copy);
    EXPECT_FALSE(copy->data.has_value());
    EXPECT_TRUE(copy->bankAccounts.empty());
    EXPECT_TRUE(copy->name.empty());
    EXPECT_EQ(helper->Move(&source, copy), 0);
    EXPECT_TRUE(source.data.has_value());
    EXPECT_EQ(source.bankAccounts.size(), 2u);

    helper->Destroy(copy);
    allocator.Free(copy);
    EXPECT_EQ(allocator.live.load(), 0);

    // A refused allocation creates nothing.
    allocator.failAllocate = true;
    EXPECT_EQ(helper->Create(&source, &allocator), nullptr);
}

}  // namespace
