// The identity context as its clients reach it through the database context, over a vault
// file: identities and their sections listed, read, added, changed and removed inside the
// context's transactions, each section field kept as a typed record of its section.
#include "bl/identity_context_impl.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "bl/entity/field_type_keys.h"
#include "bl/guid_conversion.h"
#include "dao/iidentities_database.h"
#include "database_context_fixture.h"
#include "oxa/rtl/text_conversion.h"

namespace {

namespace entity = vlt::bl::entity;
using bl_test::UnknownGuid;
using bl_test::Utf16;
namespace keys = vlt::dao::IdentityTemplate;
using vlt::bl::IDatabaseContext;
using vlt::bl::helpers::ToDaoGuid;

entity::IdentityEntity NewIdentity(const std::string& name, bool active) {
    entity::IdentityEntity identity;
    identity.name = Utf16(name);
    identity.isActive = active;
    return identity;
}

class IdentityContext : public bl_test::DatabaseContextFixture {
protected:
    void SetUp() override {
        DatabaseContextFixture::SetUp();
        identities = Get(&IDatabaseContext::GetIdentityContext);
    }

    // An identity added and committed in a transaction of its own; its GUID.
    oxa::guid_t Committed(const std::string& name) {
        Begin();
        entity::IdentityEntity identity = NewIdentity(name, true);
        EXPECT_EQ(identities->AddIdentity(identity), 0);
        Commit();
        return identity.guid;
    }

    // The live records of a stored section as type key and value, each checked to belong
    // to the section.
    std::map<std::string, std::string> StoredRecords(const oxa::guid_t& sectionGuid) {
        std::map<std::string, std::string> stored;
        OnVault([&](const bl_test::DaoPtr& dao) {
            const auto database = dao->GetIdentitiesDatabase();
            const auto section = database->GetIdentitySection(ToDaoGuid(sectionGuid));
            ASSERT_NE(section, nullptr);
            for (const vlt::dao::Guid& guid : section->GetRecordGuids(true)) {
                const auto record = database->GetIdentityRecord(guid);
                EXPECT_EQ(record->GetIdentitySection(), section->GetGuid());
                stored[record->GetType()] = record->GetValue();
            }
        });
        return stored;
    }

    oxa::objptr_t<vlt::bl::IIdentityContext> identities;
};

// Every change and every validation needs the context's transaction; the reads answer from
// the vault. With the vault locked nothing is reached at all.
TEST_F(IdentityContext, ChangesNeedATransactionAndEverythingNeedsTheVault) {
    const oxa::guid_t identityGuid = Committed("Jane");
    vlt::bl::IIdentityContext& c = *identities;
    entity::IdentityEntity identity;
    entity::DataSectionEntity data;
    entity::BankAccountSectionEntity bank;
    entity::CreditCardSectionEntity card;
    oxa::types::vector_t<entity::IdentityEntity> list;
    oxa::types::vector_t<entity::BankAccountSectionEntity> banks;
    oxa::types::vector_t<entity::CreditCardSectionEntity> cards;
    entity::validation::IdentityValidationResult identityResult;
    entity::validation::DataSectionValidationResult dataResult;
    entity::validation::BankAccountSectionValidationResult bankResult;
    entity::validation::CreditCardSectionValidationResult cardResult;
    const oxa::guid_t g = identityGuid;

    const std::vector<std::pair<const char*, std::function<oxa::result_t()>>> reads = {
        {"GetAllIdentities", [&] { return c.GetAllIdentities(list); }},
        {"GetIdentity", [&] { return c.GetIdentity(g, identity); }},
        {"GetDataSection", [&] { return c.GetDataSection(g, data); }},
        {"GetAllBankAccountSections", [&] { return c.GetAllBankAccountSections(g, banks); }},
        {"GetAllCreditCardSections", [&] { return c.GetAllCreditCardSections(g, cards); }},
    };
    const std::vector<std::pair<const char*, std::function<oxa::result_t()>>> changes = {
        {"AddIdentity", [&] { entity::IdentityEntity i; return c.AddIdentity(i); }},
        {"UpdateIdentity", [&] { return c.UpdateIdentity(identity); }},
        {"RemoveIdentity", [&] { return c.RemoveIdentity(g); }},
        {"ValidateIdentity", [&] { return c.ValidateIdentity(g, identityResult); }},
        {"AddDataSection", [&] { entity::DataSectionEntity s; s.identityGuid = g; return c.AddDataSection(s); }},
        {"UpdateDataSection", [&] { return c.UpdateDataSection(data); }},
        {"RemoveDataSection", [&] { return c.RemoveDataSection(data.guid); }},
        {"ValidateDataSection", [&] { return c.ValidateDataSection(data.guid, dataResult); }},
        {"AddBankAccountSection",
         [&] { entity::BankAccountSectionEntity s; s.identityGuid = g; return c.AddBankAccountSection(s); }},
        {"UpdateBankAccountSection", [&] { bank.guid = data.guid; return c.UpdateBankAccountSection(bank); }},
        {"RemoveBankAccountSection", [&] { return c.RemoveBankAccountSection(data.guid); }},
        {"ValidateBankAccountSection", [&] { return c.ValidateBankAccountSection(data.guid, bankResult); }},
        {"AddCreditCardSection",
         [&] { entity::CreditCardSectionEntity s; s.identityGuid = g; return c.AddCreditCardSection(s); }},
        {"UpdateCreditCardSection", [&] { card.guid = data.guid; return c.UpdateCreditCardSection(card); }},
        {"RemoveCreditCardSection", [&] { return c.RemoveCreditCardSection(data.guid); }},
        {"ValidateCreditCardSection", [&] { return c.ValidateCreditCardSection(data.guid, cardResult); }},
    };

    for (const auto& [name, read] : reads) EXPECT_EQ(read(), 0) << name;
    for (const auto& [name, change] : changes) EXPECT_EQ(change(), oxa::eInvalidState) << name;
    // Nothing was changed.
    ASSERT_EQ(c.GetAllIdentities(list), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, Utf16("Jane"));
    EXPECT_TRUE(list[0].isActive);

    Lock();
    for (const auto& [name, read] : reads) EXPECT_EQ(read(), oxa::eInvalidState) << name;
    for (const auto& [name, change] : changes) EXPECT_EQ(change(), oxa::eInvalidState) << name;
}

// Identities inside a transaction: the GUID rules of adding, updating and removing, the
// codes for GUIDs that name nothing, and what a commit or a rollback leaves.
TEST_F(IdentityContext, IdentitiesAreAddedUpdatedAndRemovedInTransactions) {
    vlt::bl::IIdentityContext& c = *identities;
    oxa::types::vector_t<entity::IdentityEntity> list;
    Begin();

    entity::IdentityEntity jane = NewIdentity("Jane", true);
    jane.guid = UnknownGuid(1);
    EXPECT_EQ(c.AddIdentity(jane), oxa::eInvalidArgument);
    ASSERT_EQ(c.GetAllIdentities(list), 0);
    EXPECT_EQ(list.size(), 0u);

    jane.guid = oxa::guid_t{};
    ASSERT_EQ(c.AddIdentity(jane), 0);
    EXPECT_FALSE(vlt::bl::helpers::IsNullGuid(jane.guid));
    entity::IdentityEntity read;
    ASSERT_EQ(c.GetIdentity(jane.guid, read), 0);
    EXPECT_EQ(read.guid, jane.guid);
    EXPECT_EQ(read.name, Utf16("Jane"));
    EXPECT_TRUE(read.isActive);

    entity::IdentityEntity unknown = NewIdentity("nobody", false);
    EXPECT_EQ(c.UpdateIdentity(unknown), oxa::eInvalidArgument);
    unknown.guid = UnknownGuid(2);
    EXPECT_EQ(c.UpdateIdentity(unknown), oxa::eFail);
    EXPECT_EQ(c.GetIdentity(UnknownGuid(2), read), oxa::eFail);
    EXPECT_EQ(c.RemoveIdentity(oxa::guid_t{}), oxa::eInvalidArgument);
    EXPECT_EQ(c.RemoveIdentity(UnknownGuid(2)), oxa::eNotFound);

    jane.name = Utf16("Jane Doe");
    jane.isActive = false;
    ASSERT_EQ(c.UpdateIdentity(jane), 0);
    ASSERT_EQ(c.GetIdentity(jane.guid, read), 0);
    EXPECT_EQ(read.name, Utf16("Jane Doe"));
    EXPECT_FALSE(read.isActive);
    Commit();

    // Committed: read from the vault.
    ASSERT_EQ(c.GetAllIdentities(list), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].guid, jane.guid);

    // Rolled back: an addition and a removal are gone.
    Begin();
    entity::IdentityEntity john = NewIdentity("John", true);
    ASSERT_EQ(c.AddIdentity(john), 0);
    ASSERT_EQ(c.RemoveIdentity(jane.guid), 0);
    ASSERT_EQ(c.GetAllIdentities(list), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].guid, john.guid);
    Rollback();
    ASSERT_EQ(c.GetAllIdentities(list), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].guid, jane.guid);

    // Removed and committed: no longer listed; its sections stay stored (the identities
    // database marks them deleted along with the identity).
    Begin();
    entity::CreditCardSectionEntity card;
    card.identityGuid = jane.guid;
    card.name = Utf16("Visa");
    ASSERT_EQ(c.AddCreditCardSection(card), 0);
    ASSERT_EQ(c.RemoveIdentity(jane.guid), 0);
    Commit();
    ASSERT_EQ(c.GetAllIdentities(list), 0);
    EXPECT_EQ(list.size(), 0u);
    OnVault([&](const bl_test::DaoPtr& dao) {
        EXPECT_NE(dao->GetIdentitiesDatabase()->GetIdentitySection(ToDaoGuid(card.guid)), nullptr);
    });
}

// A credit-card section: its name on the section row, each field that holds a value as a
// record of the field's key owned by the section; absent fields have no record, and an
// empty text is a value.
TEST_F(IdentityContext, SectionFieldsAreTypedRecordsOfTheSection) {
    const oxa::guid_t owner = Committed("Jane");
    vlt::bl::IIdentityContext& c = *identities;
    oxa::types::vector_t<entity::CreditCardSectionEntity> cards;

    Begin();
    entity::CreditCardSectionEntity card;
    card.identityGuid = owner;
    card.name = Utf16("Visa");
    card.cardNumber = Utf16("4111 1111 1111 1111");
    card.pin = Utf16("1234");
    card.guid = UnknownGuid(3);
    EXPECT_EQ(c.AddCreditCardSection(card), oxa::eInvalidArgument);
    ASSERT_EQ(c.GetAllCreditCardSections(owner, cards), 0);
    EXPECT_EQ(cards.size(), 0u);
    card.guid = oxa::guid_t{};
    ASSERT_EQ(c.AddCreditCardSection(card), 0);
    ASSERT_FALSE(vlt::bl::helpers::IsNullGuid(card.guid));
    Commit();

    OnVault([&](const bl_test::DaoPtr& dao) {
        const auto section = dao->GetIdentitiesDatabase()->GetIdentitySection(ToDaoGuid(card.guid));
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->GetType(), keys::CreditCard::Type);
        EXPECT_EQ(section->GetName(), "Visa");
        EXPECT_EQ(section->GetIdentity(), ToDaoGuid(owner));
    });
    EXPECT_EQ(StoredRecords(card.guid), (std::map<std::string, std::string>{
                                            {keys::CreditCard::CardNumber, "4111 1111 1111 1111"},
                                            {keys::CreditCard::Pin, "1234"},
                                        }));
    ASSERT_EQ(c.GetAllCreditCardSections(owner, cards), 0);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].guid, card.guid);
    EXPECT_EQ(cards[0].identityGuid, oxa::guid_t{});
    EXPECT_EQ(cards[0].name, Utf16("Visa"));
    EXPECT_EQ(cards[0].cardNumber, card.cardNumber);
    EXPECT_EQ(cards[0].pin, card.pin);
    EXPECT_FALSE(cards[0].cardHolderName.has_value());
    EXPECT_FALSE(cards[0].expDate.has_value());

    // An update rewrites the name and the fields: the pin goes, an empty holder name comes.
    Begin();
    card.name = Utf16("Old Visa");
    card.pin.reset();
    card.cardHolderName = oxa::string16_t();
    ASSERT_EQ(c.UpdateCreditCardSection(card), 0);
    entity::CreditCardSectionEntity unknown = card;
    unknown.guid = oxa::guid_t{};
    EXPECT_EQ(c.UpdateCreditCardSection(unknown), oxa::eInvalidArgument);
    unknown.guid = UnknownGuid(4);
    EXPECT_EQ(c.UpdateCreditCardSection(unknown), oxa::eFail);
    Commit();
    EXPECT_EQ(StoredRecords(card.guid), (std::map<std::string, std::string>{
                                            {keys::CreditCard::CardHolderName, ""},
                                            {keys::CreditCard::CardNumber, "4111 1111 1111 1111"},
                                        }));
    ASSERT_EQ(c.GetAllCreditCardSections(owner, cards), 0);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].name, Utf16("Old Visa"));
    EXPECT_EQ(cards[0].cardHolderName, oxa::optional_t<oxa::string16_t>(oxa::string16_t()));
    EXPECT_FALSE(cards[0].pin.has_value());

    // Removed: no longer listed.
    Begin();
    EXPECT_EQ(c.RemoveCreditCardSection(oxa::guid_t{}), oxa::eInvalidArgument);
    EXPECT_EQ(c.RemoveCreditCardSection(UnknownGuid(4)), oxa::eNotFound);
    ASSERT_EQ(c.RemoveCreditCardSection(card.guid), 0);
    ASSERT_EQ(c.GetAllCreditCardSections(owner, cards), 0);
    EXPECT_EQ(cards.size(), 0u);
    Commit();
}

// Bank-account sections are listed per identity, in GUID order; a GUID that names no
// identity leaves the caller's list as it was.
TEST_F(IdentityContext, BankAccountSectionsAreListedPerIdentity) {
    const oxa::guid_t owner = Committed("Jane");
    const oxa::guid_t other = Committed("John");
    vlt::bl::IIdentityContext& c = *identities;
    Begin();
    std::vector<oxa::guid_t> added;
    for (const char* name : {"Savings", "Current"}) {
        entity::BankAccountSectionEntity account;
        account.identityGuid = owner;
        account.name = Utf16(name);
        account.swift = Utf16(std::string("SWIFT-") + name);
        ASSERT_EQ(c.AddBankAccountSection(account), 0);
        added.push_back(account.guid);
    }
    entity::BankAccountSectionEntity elsewhere;
    elsewhere.identityGuid = other;
    elsewhere.name = Utf16("Elsewhere");
    ASSERT_EQ(c.AddBankAccountSection(elsewhere), 0);
    Commit();

    oxa::types::vector_t<entity::BankAccountSectionEntity> accounts;
    ASSERT_EQ(c.GetAllBankAccountSections(owner, accounts), 0);
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_TRUE(accounts[0].guid < accounts[1].guid);
    for (const auto& account : accounts) {
        EXPECT_NE(std::find(added.begin(), added.end(), account.guid), added.end());
        EXPECT_EQ(account.swift, oxa::optional_t<oxa::string16_t>(Utf16("SWIFT-") + account.name));
        EXPECT_FALSE(account.bankName.has_value());
    }
    EXPECT_EQ(c.GetAllBankAccountSections(UnknownGuid(5), accounts), oxa::eFail);
    EXPECT_EQ(accounts.size(), 2u);
}

// An identity has its data section from the start; adding one replaces it, removing it
// leaves none, and two of them (which only a damaged vault has) cannot be read as one.
TEST_F(IdentityContext, TheDataSectionOfAnIdentity) {
    const oxa::guid_t owner = Committed("Jane");
    vlt::bl::IIdentityContext& c = *identities;
    entity::DataSectionEntity data;
    ASSERT_EQ(c.GetDataSection(owner, data), 0);
    const oxa::guid_t first = data.guid;
    EXPECT_FALSE(vlt::bl::helpers::IsNullGuid(first));
    EXPECT_FALSE(data.person.firstName.has_value());
    EXPECT_EQ(c.GetDataSection(UnknownGuid(6), data), oxa::eFail);

    Begin();
    entity::DataSectionEntity replacement;
    replacement.identityGuid = owner;
    replacement.person.firstName = Utf16("Jane");
    replacement.contact.hideEMail = true;
    replacement.finance.currency = entity::Currency::Type::from_value(1);
    ASSERT_EQ(c.AddDataSection(replacement), 0);
    EXPECT_NE(replacement.guid, first);
    ASSERT_EQ(c.GetDataSection(owner, data), 0);
    EXPECT_EQ(data.guid, replacement.guid);
    EXPECT_EQ(data.person.firstName, replacement.person.firstName);
    EXPECT_EQ(data.contact.hideEMail, oxa::optional_t<bool>(true));
    EXPECT_EQ(data.finance.currency, replacement.finance.currency);
    EXPECT_FALSE(data.person.lastName.has_value());
    Commit();
    EXPECT_EQ(StoredRecords(replacement.guid), (std::map<std::string, std::string>{
                                                   {keys::Identity::Contact::HideEMail, "1"},
                                                   {keys::Identity::Finance::Currency, "AED"},
                                                   {keys::Identity::Person::FirstName, "Jane"},
                                               }));

    Begin();
    ASSERT_EQ(c.RemoveDataSection(replacement.guid), 0);
    EXPECT_EQ(c.GetDataSection(owner, data), oxa::eNotFound);
    Rollback();

    // A second section that claims to be a data section.
    Begin();
    entity::BankAccountSectionEntity account;
    account.identityGuid = owner;
    account.name = Utf16("soon data");
    ASSERT_EQ(c.AddBankAccountSection(account), 0);
    Commit();
    OnVault([&](const bl_test::DaoPtr& dao) {
        const auto section = dao->GetIdentitiesDatabase()->GetIdentitySection(ToDaoGuid(account.guid));
        section->SetType(keys::Identity::Type);
        section->Flush();
    });
    entity::DataSectionEntity untouched;
    untouched.person.title = Utf16("untouched");
    EXPECT_EQ(c.GetDataSection(owner, untouched), oxa::eUnexpected);
    EXPECT_EQ(untouched.person.title, oxa::optional_t<oxa::string16_t>(Utf16("untouched")));
}

// A removed section is listed no more but can still be found by its GUID: updating it
// keeps it marked deleted, removing it again is no error.
TEST_F(IdentityContext, ARemovedSectionCanStillBeUpdatedAndRemoved) {
    const oxa::guid_t owner = Committed("Jane");
    vlt::bl::IIdentityContext& c = *identities;
    oxa::types::vector_t<entity::BankAccountSectionEntity> accounts;
    Begin();
    entity::BankAccountSectionEntity account;
    account.identityGuid = owner;
    account.name = Utf16("Savings");
    ASSERT_EQ(c.AddBankAccountSection(account), 0);
    ASSERT_EQ(c.RemoveBankAccountSection(account.guid), 0);
    account.bankName = Utf16("Bank");
    EXPECT_EQ(c.UpdateBankAccountSection(account), 0);
    EXPECT_EQ(c.RemoveBankAccountSection(account.guid), 0);
    ASSERT_EQ(c.GetAllBankAccountSections(owner, accounts), 0);
    EXPECT_TRUE(accounts.empty());
    Commit();
    OnVault([&](const bl_test::DaoPtr& dao) {
        const auto section = dao->GetIdentitiesDatabase()->GetIdentitySection(ToDaoGuid(account.guid));
        ASSERT_NE(section, nullptr);
        EXPECT_TRUE(section->IsDeleted());
    });
}

// Validation inside a transaction through the vault's validator: a finding reaches the
// result field of the record's (or the name's) kind with the field's policy; a finding that
// fits no field of the operation's kind fails the validation; GUIDs that name nothing.
TEST_F(IdentityContext, ValidationPlacesFindingsInTheirFields) {
    const oxa::guid_t owner = Committed("Jane");
    const oxa::guid_t clean = Committed("John");
    vlt::bl::IIdentityContext& c = *identities;
    Begin();
    entity::CreditCardSectionEntity card;
    card.identityGuid = owner;
    card.name = Utf16("Visa");
    card.cardNumber = Utf16(std::string(40, '4'));
    ASSERT_EQ(c.AddCreditCardSection(card), 0);
    entity::BankAccountSectionEntity account;
    account.identityGuid = owner;
    account.name = Utf16("Savings");
    account.swift = Utf16("ABCDEFGH");
    ASSERT_EQ(c.AddBankAccountSection(account), 0);
    entity::DataSectionEntity data;
    ASSERT_EQ(c.GetDataSection(owner, data), 0);
    data.contact.eMail = Utf16("no address");
    data.person.firstName = Utf16("Jane");
    ASSERT_EQ(c.UpdateDataSection(data), 0);
    entity::IdentityEntity nameless = NewIdentity("", true);
    ASSERT_EQ(c.AddIdentity(nameless), 0);

    entity::validation::IdentityValidationResult identityResult;
    EXPECT_EQ(c.ValidateIdentity(clean, identityResult), 0);
    EXPECT_EQ(identityResult.name.validationResult.value(), 0u);
    // The findings about the sections have no place in an identity's result.
    identityResult.name.validationResult = entity::validation::entity_validation_result::TooLong;
    EXPECT_EQ(c.ValidateIdentity(owner, identityResult), 1);
    EXPECT_EQ(identityResult.name.validationResult.value(), 0u);
    ASSERT_EQ(c.ValidateIdentity(nameless.guid, identityResult), 1);
    EXPECT_EQ(identityResult.name.validationResult.value(), 3u);  // too short
    EXPECT_EQ(identityResult.name.policy.minLength, 1u);
    EXPECT_EQ(identityResult.name.policy.maxLength, 256u);

    entity::validation::CreditCardSectionValidationResult cardResult;
    ASSERT_EQ(c.ValidateCreditCardSection(card.guid, cardResult), 1);
    EXPECT_EQ(cardResult.cardNumber.validationResult.value(), 4u);  // too long
    EXPECT_EQ(cardResult.cardNumber.policy.maxLength, 32u);
    EXPECT_EQ(cardResult.name.validationResult.value(), 0u);
    EXPECT_EQ(cardResult.pin.validationResult.value(), 0u);

    entity::validation::DataSectionValidationResult dataResult;
    ASSERT_EQ(c.ValidateDataSection(data.guid, dataResult), 1);
    EXPECT_EQ(dataResult.contact.eMail.validationResult.value(), 1u);  // invalid format
    EXPECT_EQ(dataResult.contact.eMail.policy.fieldFormat.value(), 2u);
    EXPECT_EQ(dataResult.person.firstName.validationResult.value(), 0u);

    // The kinds are not compared: a card's finding fits no bank-account field, while a
    // bank-account section without findings validates as a card.
    entity::validation::BankAccountSectionValidationResult bankResult;
    EXPECT_EQ(c.ValidateBankAccountSection(card.guid, bankResult), oxa::eFail);
    EXPECT_EQ(c.ValidateCreditCardSection(account.guid, cardResult), 0);

    EXPECT_EQ(c.ValidateIdentity(UnknownGuid(7), identityResult), oxa::eNotFound);
    EXPECT_EQ(c.ValidateDataSection(UnknownGuid(7), dataResult), oxa::eNotFound);
    Rollback();
}

}  // namespace
