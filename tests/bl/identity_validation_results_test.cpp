// How the identities validator's findings reach the identity context's per-field results:
// over sections and records of a vault file and a validator double that answers given
// findings and a policy per key path.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <boost/make_shared.hpp>
#include <boost/uuid/uuid.hpp>

#include <gtest/gtest.h>

#include "bl/entity/field_type_keys.h"
#include "bl/identity_context_impl.h"
#include "dao/iidentities_database.h"
#include "dao/iidentity_record.h"
#include "dao/iidentity_section.h"
#include "database_context_fixture.h"
#include "validator/iidentities_validator.h"

namespace {

namespace validation = vlt::bl::entity::validation;
namespace keys = vlt::dao::IdentityTemplate;
using vlt::bl::IdentityContextImpl;
using vlt::validator::KeyPath;
using vlt::validator::KeyPathComponent;
using Outcome = vlt::validator::validation_result::Type;
using Findings = IdentityContextImpl::Findings;

// The policy that the double gives a key path: its length tells the paths apart.
vlt::validator::FieldPolicy PolicyOf(const KeyPath& path) {
    vlt::validator::FieldPolicy policy;
    policy.minLength = static_cast<std::uint32_t>(path.components.size());
    policy.maxLength = 64;
    policy.fieldFormat = vlt::validator::field_format::Email;
    policy.fieldUniqueness = 2;
    return policy;
}

// Validate is not used by the procedures under test; the policies come from PolicyOf.
class PolicyValidator : public vlt::validator::IIdentitiesValidator {
public:
    Findings Validate(const boost::shared_ptr<vlt::dao::IIdentity>&) override { return {}; }
    Findings Validate(const boost::shared_ptr<vlt::dao::IIdentitySection>&) override { return {}; }
    Outcome ValidateField(const boost::shared_ptr<vlt::dao::IIdentity>&, const KeyPath&,
                          const std::string&) override {
        return Outcome::Valid;
    }
    Outcome ValidateField(const boost::shared_ptr<vlt::dao::IIdentitySection>&, const KeyPath&,
                          const std::string&) override {
        return Outcome::Valid;
    }
    vlt::validator::FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IIdentity>& identity,
                                               const KeyPath& path) override {
        EXPECT_NE(identity, nullptr);
        return PolicyOf(path);
    }
    vlt::validator::FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IIdentitySection>& section,
                                               const KeyPath& path) override {
        EXPECT_NE(section, nullptr);
        return PolicyOf(path);
    }
};

KeyPathComponent Named(const std::string& name) { return KeyPathComponent{name, {}}; }
KeyPathComponent Record(const vlt::dao::Guid& guid) {
    KeyPathComponent component{"identity_record", {}};
    component.attributes["guid"] = boost::any(guid);
    return component;
}
vlt::validator::FieldValidationResult Finding(Outcome outcome, std::vector<KeyPathComponent> components) {
    vlt::validator::FieldValidationResult finding;
    finding.validationResult = outcome;
    finding.keyPath.components = std::move(components);
    return finding;
}

// The FieldValidationResult members of a result structure, in order.
template <class Result>
std::vector<validation::FieldValidationResult> FieldsOf(const Result& result) {
    constexpr std::size_t count = sizeof(Result) / sizeof(validation::FieldValidationResult);
    static_assert(count * sizeof(validation::FieldValidationResult) == sizeof(Result));
    std::vector<validation::FieldValidationResult> fields(count);
    std::memcpy(fields.data(), &result, sizeof(Result));
    return fields;
}

// Every field with the outcome and a policy that the procedures never give.
template <class Result>
Result Stale() {
    Result result;
    std::vector<validation::FieldValidationResult> fields = FieldsOf(result);
    for (auto& field : fields) {
        field.validationResult = validation::entity_validation_result::TooShort;
        field.policy = validation::FieldPolicy{77, 78, validation::field_format::Url, 0};
    }
    std::memcpy(&result, fields.data(), sizeof(Result));
    return result;
}

bool IsStalePolicy(const validation::FieldPolicy& policy) { return policy.minLength == 77 && policy.maxLength == 78; }

// The business-layer form of PolicyOf for a path of length components.
void ExpectSetFrom(const validation::FieldValidationResult& field, unsigned outcome, std::uint32_t components) {
    EXPECT_EQ(field.validationResult.value(), outcome);
    EXPECT_EQ(field.policy.minLength, components);
    EXPECT_EQ(field.policy.maxLength, 64u);
    EXPECT_EQ(field.policy.fieldFormat.value(), 2u);
    EXPECT_EQ(field.policy.fieldUniqueness, 1u);
}

class IdentityValidationResults : public bl_test::DatabaseContextFixture {
protected:
    // Runs test on the vault's identities database, with a bank-account section of an
    // identity holding a swift, a pin code and (out of place) a credit-card pin record, and
    // a second section with a record of its own.
    struct Vault {
        boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database;
        boost::shared_ptr<vlt::dao::IIdentity> identity;
        boost::shared_ptr<vlt::dao::IIdentitySection> bank;
        boost::shared_ptr<vlt::dao::IIdentitySection> data;
        vlt::dao::Guid swift, pinCode, cardPin, firstName;
    };
    void OnSections(const std::function<void(const Vault&)>& test) {
        OnVault([&](const bl_test::DaoPtr& dao) {
            Vault vault;
            vault.database = dao->GetIdentitiesDatabase();
            vault.identity = vault.database->CreateIdentity("Jane", vlt::dao::Guid{});
            const vlt::dao::Guid owner = vault.identity->GetGuid();
            vault.bank = vault.database->CreateIdentitySection(keys::BankAccount::Type, "Savings", owner, {});
            vault.data = vault.database->CreateIdentitySection(keys::Identity::Type, "", owner, {});
            const auto record = [&](const std::string& type, const boost::shared_ptr<vlt::dao::IIdentitySection>& s) {
                return vault.database->CreateIdentityRecord(type, "value", s->GetGuid(), {})->GetGuid();
            };
            vault.swift = record(keys::BankAccount::Swift, vault.bank);
            vault.pinCode = record(keys::BankAccount::PinCode, vault.bank);
            vault.cardPin = record(keys::CreditCard::Pin, vault.bank);
            vault.firstName = record(keys::Identity::Person::FirstName, vault.data);
            test(vault);
        });
    }

    boost::shared_ptr<vlt::validator::IIdentitiesValidator> validator = boost::make_shared<PolicyValidator>();
};

// The findings of a bank-account section, placed field by field.
TEST_F(IdentityValidationResults, SectionFindingsSetTheFieldsOfTheirRecordsKeys) {
    OnSections([&](const Vault& v) {
        using BankResult = validation::BankAccountSectionValidationResult;
        const auto fill = [&](const Findings& findings, BankResult& result) {
            return IdentityContextImpl::FillSectionValidationResult(v.database, validator, v.bank, findings, result);
        };

        // No findings: every outcome back to 0, every policy as it came in.
        BankResult result = Stale<BankResult>();
        ASSERT_TRUE(fill({}, result));
        for (const auto& field : FieldsOf(result)) {
            EXPECT_EQ(field.validationResult.value(), 0u);
            EXPECT_TRUE(IsStalePolicy(field.policy));
        }

        // A record's finding sets the field of its key; the later of two findings decides;
        // a finding about the name sets name; a path without name or record changes nothing.
        result = Stale<BankResult>();
        ASSERT_TRUE(fill({Finding(Outcome::InvalidFormat, {Record(v.swift)}),
                          Finding(Outcome::TooLong, {Named("identity_section"), Record(v.swift), Named("value")}),
                          Finding(Outcome::NotUnique, {Named("name")}), Finding(Outcome::TooShort, {Named("value")}),
                          Finding(Outcome::TooShort, {Record(v.pinCode)})},
                         result));
        ExpectSetFrom(result.swift, 4, 3);
        ExpectSetFrom(result.name, 5, 1);
        ExpectSetFrom(result.pinCode, 3, 1);
        EXPECT_EQ(result.bankName.validationResult.value(), 0u);
        EXPECT_TRUE(IsStalePolicy(result.bankName.policy));

        // A record that is not the section's, the section itself, or a record whose key has no
        // field in a bank-account result fails the filling; what was set before stays.
        const std::vector<std::pair<const char*, vlt::dao::Guid>> strangers = {
            {"record of another section", v.firstName},
            {"the section itself", v.bank->GetGuid()},
            {"credit-card key", v.cardPin},
        };
        for (const auto& [what, guid] : strangers) {
            result = Stale<BankResult>();
            EXPECT_FALSE(fill({Finding(Outcome::TooLong, {Record(v.swift)}), Finding(Outcome::TooLong, {Record(guid)}),
                               Finding(Outcome::TooLong, {Record(v.pinCode)})},
                              result))
                << what;
            EXPECT_EQ(result.swift.validationResult.value(), 4u) << what;
            EXPECT_EQ(result.pinCode.validationResult.value(), 0u) << what;
        }

        // An attribute that holds no GUID.
        KeyPathComponent odd{"identity_record", {}};
        odd.attributes["guid"] = boost::any(std::string("not a GUID"));
        EXPECT_THROW(fill({Finding(Outcome::TooLong, {odd})}, result), boost::bad_any_cast);
    });
}

// A data section has no name: a finding about the name changes nothing, one about a record
// sets the record's field.
TEST_F(IdentityValidationResults, DataSectionFindings) {
    OnSections([&](const Vault& v) {
        using DataResult = validation::DataSectionValidationResult;
        DataResult result = Stale<DataResult>();
        ASSERT_TRUE(IdentityContextImpl::FillSectionValidationResult(
            v.database, validator, v.data,
            {Finding(Outcome::TooLong, {Named("name")}), Finding(Outcome::InvalidFormat, {Record(v.firstName)})},
            result));
        ExpectSetFrom(result.person.firstName, 1, 1);
        std::size_t set = 0;
        for (const auto& field : FieldsOf(result)) {
            if (field.validationResult.value() != 0) ++set;
        }
        EXPECT_EQ(set, 1u);
    });
}

// An identity's result holds its name only: findings about anything else are passed over.
TEST_F(IdentityValidationResults, IdentityFindingsSetTheName) {
    OnSections([&](const Vault& v) {
        validation::IdentityValidationResult result = Stale<validation::IdentityValidationResult>();
        IdentityContextImpl::FillIdentityValidationResult(validator, v.identity, {}, result);
        EXPECT_EQ(result.name.validationResult.value(), 0u);
        EXPECT_TRUE(IsStalePolicy(result.name.policy));

        result = Stale<validation::IdentityValidationResult>();
        IdentityContextImpl::FillIdentityValidationResult(
            validator, v.identity, {Finding(Outcome::TooShort, {Named("identity_section"), Record(v.swift)})},
            result);
        EXPECT_EQ(result.name.validationResult.value(), 0u);

        IdentityContextImpl::FillIdentityValidationResult(
            validator, v.identity,
            {Finding(Outcome::TooShort, {Named("name")}), Finding(Outcome::TooLong, {Record(v.swift)})}, result);
        ExpectSetFrom(result.name, 3, 1);
    });
}

// Each field-type key of the vault reaches exactly one field of the result of its own kind
// (41 data-section, 10 bank-account and 11 credit-card keys, each a field of its own) and no
// field of another kind.
TEST(IdentitySectionFieldResults, EachKeyOfAKindHasAFieldOfItsOwn) {
    vlt::validator::FieldPolicy policy;
    const auto count = [&](auto empty, std::size_t& hits) {
        std::set<std::size_t> fieldsHit;
        for (const std::string& key : vlt::bl::entity::FieldTypeKeys) {
            auto result = empty;
            if (!IdentityContextImpl::SetSectionFieldResult(key, Outcome::TooLong, policy, result)) {
                EXPECT_EQ(std::memcmp(&result, &empty, sizeof(result)), 0) << key;
                continue;
            }
            ++hits;
            const auto fields = FieldsOf(result);
            std::size_t changed = 0;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (fields[i].validationResult.value() == 4u) {
                    ++changed;
                    EXPECT_TRUE(fieldsHit.insert(i).second) << key;
                }
            }
            EXPECT_EQ(changed, 1u) << key;
        }
    };
    std::size_t data = 0, bank = 0, card = 0;
    count(validation::DataSectionValidationResult{}, data);
    count(validation::BankAccountSectionValidationResult{}, bank);
    count(validation::CreditCardSectionValidationResult{}, card);
    EXPECT_EQ(data, 41u);
    EXPECT_EQ(bank, 10u);
    EXPECT_EQ(card, 11u);

    // Fields whose key is spelled unlike their name.
    validation::DataSectionValidationResult dataResult{};
    ASSERT_TRUE(IdentityContextImpl::SetSectionFieldResult(keys::Identity::Contact::Timezone, Outcome::TooLong, policy,
                                                          dataResult));
    EXPECT_EQ(dataResult.contact.timezone.validationResult.value(), 4u);
    validation::BankAccountSectionValidationResult bankResult{};
    ASSERT_TRUE(IdentityContextImpl::SetSectionFieldResult(keys::BankAccount::BankAdress, Outcome::TooLong, policy,
                                                          bankResult));
    EXPECT_EQ(bankResult.bankAdress.validationResult.value(), 4u);
    validation::CreditCardSectionValidationResult cardResult{};
    ASSERT_TRUE(
        IdentityContextImpl::SetSectionFieldResult(keys::CreditCard::Colour, Outcome::TooLong, policy, cardResult));
    EXPECT_EQ(cardResult.colour.validationResult.value(), 4u);
    EXPECT_FALSE(IdentityContextImpl::SetSectionFieldResult(keys::CreditCard::Type, Outcome::TooLong, policy,
                                                           cardResult));
}

}  // namespace
