// Identities between their entity values and the identity rows, and the record-level access
// to the sections of an identity. Over a vault file.
#include "bl/identity_base_operations_impl.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bl/entity/field_type_keys.h"
#include "code_contracts/exceptions/null_pointer_exception.h"
#include "code_contracts/exceptions/require_violation_exception.h"
#include "oxa/rtl/text_conversion.h"
#include "vault_fixture.h"

namespace {

using vlt::bl::helpers::IdentityEntityOperations;
using vlt::dao::Guid;
namespace keys = vlt::dao::IdentityTemplate;

Guid GuidOf(std::uint8_t first) {
    Guid guid{};
    guid.data[0] = first;
    guid.data[15] = 1;
    return guid;
}

oxa::guid_t ToOxa(const Guid& guid) {
    oxa::guid_t result;
    std::memcpy(result.data, guid.data, sizeof result.data);
    return result;
}

vlt::bl::entity::IdentityEntity Entity(const std::string& name, bool active) {
    vlt::bl::entity::IdentityEntity entity;
    entity.name = oxa::text::Cast<oxa::string16_t>(name);
    entity.isActive = active;
    return entity;
}

class IdentityOperations : public bl_test::VaultFixture {
protected:
    // Record texts are UTF-8, as in the vault's host process.
    void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }

    // An identity added the way the generic layer adds one: create, then update.
    boost::shared_ptr<vlt::dao::IIdentity> Add(const std::string& name, bool active) {
        const auto entity = Entity(name, active);
        auto record = IdentityEntityOperations::CreateEntityDaoRecord(identities, entity);
        IdentityEntityOperations::UpdateEntityDaoRecord(identities, entity, record);
        return record;
    }
};

// Create, update and fill carry the name and the active flag; the row takes a new GUID
// whatever the entity carries, and the GUID is never written afterwards.
TEST_F(IdentityOperations, EntityAndRowCarryNameAndActiveFlag) {
    auto entity = Entity("Mrs. \xc3\x9f", true);  // a name outside ASCII
    entity.guid.data[3] = 7;
    const auto record = IdentityEntityOperations::CreateEntityDaoRecord(identities, entity);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(ToOxa(record->GetGuid()), entity.guid);
    EXPECT_FALSE(record->IsActive());  // the flag comes with the update
    IdentityEntityOperations::UpdateEntityDaoRecord(identities, entity, record);

    const auto stored = IdentityEntityOperations::GetEntityDaoRecord(identities, record->GetGuid());
    ASSERT_NE(stored, nullptr);
    // The database is not needed to fill an entity.
    const auto filled = IdentityEntityOperations::FillEntity(nullptr, stored);
    EXPECT_EQ(filled.guid, ToOxa(record->GetGuid()));
    EXPECT_EQ(oxa::text::Cast<std::string>(filled.name), "Mrs. \xc3\x9f");
    EXPECT_TRUE(filled.isActive);
    EXPECT_EQ(IdentityEntityOperations::GetEntityDaoRecord(identities, GuidOf(0x42)), nullptr);
}

// Listing and counting leave out what is marked deleted; removal marks the identity (found
// by GUID still) and erases nothing.
TEST_F(IdentityOperations, ListingCountingAndRemoval) {
    EXPECT_EQ(IdentityEntityOperations::GetActiveEntitiesNumber(identities), 0u);
    EXPECT_TRUE(IdentityEntityOperations::GetAllEntityGuids(identities).empty());

    const auto active = Add("active", true);
    const auto inactive = Add("inactive", false);
    const auto removed = Add("removed", true);
    const auto section = identities->CreateIdentitySection(keys::CreditCard::Type, "card", removed->GetGuid(), Guid{});
    IdentityEntityOperations::Remove(identities, removed);

    EXPECT_EQ(IdentityEntityOperations::GetActiveEntitiesNumber(identities), 1u);
    std::vector<Guid> expected = {active->GetGuid(), inactive->GetGuid()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(IdentityEntityOperations::GetAllEntityGuids(identities), expected);
    const auto found = IdentityEntityOperations::GetEntityDaoRecord(identities, removed->GetGuid());
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->IsDeleted());
    EXPECT_FALSE(found->IsSynchronized());
    // The section is still stored (whatever the record layer marks along with its identity).
    EXPECT_NE(identities->GetIdentitySection(section->GetGuid()), nullptr);
}

// Each operation names the argument that it finds null.
TEST_F(IdentityOperations, NullArgumentsAreRequireViolations) {
    const auto record = Add("someone", false);
    const vlt::bl::entity::IdentityEntity entity;
    const boost::shared_ptr<vlt::dao::IIdentitiesDatabase> noDatabase;
    const boost::shared_ptr<vlt::dao::IIdentity> noRecord;
    struct Case {
        std::function<void()> call;
        std::string expression;
    };
    const std::vector<Case> cases = {
        {[&] { IdentityEntityOperations::GetActiveEntitiesNumber(noDatabase); }, "identityDatabase"},
        {[&] { IdentityEntityOperations::GetAllEntityGuids(noDatabase); }, "database"},
        {[&] { IdentityEntityOperations::GetEntityDaoRecord(noDatabase, Guid{}); }, "database"},
        {[&] { IdentityEntityOperations::CreateEntityDaoRecord(noDatabase, entity); }, "database"},
        {[&] { IdentityEntityOperations::FillEntity(identities, noRecord); }, "identityRecord"},
        {[&] { IdentityEntityOperations::UpdateEntityDaoRecord(noDatabase, entity, record); }, "database"},
        {[&] { IdentityEntityOperations::UpdateEntityDaoRecord(identities, entity, noRecord); }, "identityRecord"},
        {[&] { IdentityEntityOperations::Remove(noDatabase, record); }, "database"},
        {[&] { IdentityEntityOperations::Remove(identities, noRecord); }, "identityRecord"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        try {
            cases[i].call();
            ADD_FAILURE() << "no violation";
        } catch (const code_contracts::NullPointerException<code_contracts::RequireViolationException>& e) {
            EXPECT_NE(std::string(e.what()).find("Violated argument '" + cases[i].expression + "'"),
                      std::string::npos)
                << e.what();
        }
    }
    EXPECT_FALSE(IdentityEntityOperations::GetEntityDaoRecord(identities, record->GetGuid())->IsDeleted());
}

// The record maps hold the section's live records; of two records of one type the one with
// the greater GUID wins the map by type, the map by GUID holds both, and what the maps held
// before stays.
TEST_F(IdentityOperations, SectionRecordMaps) {
    const auto identity = Add("someone", true);
    const auto section = identities->CreateIdentitySection(keys::CreditCard::Type, "card", identity->GetGuid(), Guid{});
    const Guid low = GuidOf(0x10), high = GuidOf(0x20), gone = GuidOf(0x30);
    identities->CreateIdentityRecord(keys::CreditCard::Pin, "1111", section->GetGuid(), high);
    identities->CreateIdentityRecord(keys::CreditCard::Pin, "2222", section->GetGuid(), low);
    const auto deleted = identities->CreateIdentityRecord(keys::CreditCard::CardNumber, "4111", section->GetGuid(), gone);
    deleted->SetDeleted(true);
    deleted->Flush();
    // A record of another section is not the section's.
    const auto other = identities->CreateIdentitySection(keys::CreditCard::Type, "other", identity->GetGuid(), Guid{});
    identities->CreateIdentityRecord(keys::CreditCard::CardNumber, "5500", other->GetGuid(), Guid{});

    vlt::bl::helpers::RecordsByType byType;
    byType["earlier"] = nullptr;
    vlt::bl::helpers::GetSectionRecordsByType(identities, section, byType);
    ASSERT_EQ(byType.size(), 2u);
    EXPECT_EQ(byType.count("earlier"), 1u);
    ASSERT_EQ(byType.count(keys::CreditCard::Pin), 1u);
    EXPECT_EQ(byType[keys::CreditCard::Pin]->GetGuid(), high);
    EXPECT_EQ(byType[keys::CreditCard::Pin]->GetValue(), "1111");

    vlt::bl::helpers::RecordsByGuid byGuid;
    vlt::bl::helpers::GetSectionRecordsByGuid(identities, section, byGuid);
    ASSERT_EQ(byGuid.size(), 2u);
    EXPECT_EQ(byGuid.begin()->first, low);
    EXPECT_EQ(byGuid.begin()->second->GetValue(), "2222");
    EXPECT_EQ(byGuid.rbegin()->first, high);
}

// Sections are created for the entity's identity under a new GUID, a data section with an
// empty name and in place of the identity's earlier one; the listing of one kind replaces
// what the vector held.
TEST_F(IdentityOperations, SectionsAreCreatedAndListedByKind) {
    const auto identity = Add("someone", true);
    const oxa::guid_t identityGuid = ToOxa(identity->GetGuid());

    vlt::bl::entity::BankAccountSectionEntity bank;
    bank.identityGuid = identityGuid;
    bank.name = oxa::text::Cast<oxa::string16_t>("savings");
    bank.guid.data[0] = 9;
    const auto bankSection = vlt::bl::helpers::CreateSectionDaoRecord(identities, bank);
    vlt::bl::entity::CreditCardSectionEntity card;
    card.identityGuid = identityGuid;
    card.name = oxa::text::Cast<oxa::string16_t>("visa");
    const auto cardSection = vlt::bl::helpers::CreateSectionDaoRecord(identities, card);
    vlt::bl::entity::DataSectionEntity data;
    data.identityGuid = identityGuid;
    const auto firstData = vlt::bl::helpers::CreateSectionDaoRecord(identities, data);
    const auto data2 = vlt::bl::helpers::CreateSectionDaoRecord(identities, data);

    EXPECT_NE(ToOxa(bankSection->GetGuid()), bank.guid);
    EXPECT_EQ(bankSection->GetName(), "savings");
    EXPECT_EQ(bankSection->GetType(), keys::BankAccount::Type);
    EXPECT_EQ(bankSection->GetIdentity(), identity->GetGuid());
    EXPECT_EQ(cardSection->GetName(), "visa");
    EXPECT_EQ(cardSection->GetType(), keys::CreditCard::Type);
    EXPECT_EQ(data2->GetName(), "");
    EXPECT_EQ(data2->GetType(), keys::Identity::Type);

    std::vector<Guid> guids = {GuidOf(1), GuidOf(2)};
    vlt::bl::helpers::GetIdentitySectionGuids<vlt::bl::entity::DataSectionEntity>(identity, true, guids);
    EXPECT_EQ(guids, std::vector<Guid>{data2->GetGuid()});
    EXPECT_EQ(identities->GetIdentitySection(firstData->GetGuid()), nullptr);
    vlt::bl::helpers::GetIdentitySectionGuids<vlt::bl::entity::BankAccountSectionEntity>(identity, true, guids);
    EXPECT_EQ(guids, std::vector<Guid>{bankSection->GetGuid()});
    cardSection->SetDeleted(true);
    cardSection->Flush();
    vlt::bl::helpers::GetIdentitySectionGuids<vlt::bl::entity::CreditCardSectionEntity>(identity, true, guids);
    EXPECT_TRUE(guids.empty());
    vlt::bl::helpers::GetIdentitySectionGuids<vlt::bl::entity::CreditCardSectionEntity>(identity, false, guids);
    EXPECT_EQ(guids, std::vector<Guid>{cardSection->GetGuid()});
}

}  // namespace
