// The identities validator over a vault: whole identities and sections down to their
// records, the uniqueness rules of each level, and key paths through sections and records,
// stored or named by type only.

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include <boost/any.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "bl/entity/field_type_keys.h"
#include "dao/iidentities_database.h"
#include "dao/iidentity.h"
#include "dao/iidentity_record.h"
#include "dao/iidentity_section.h"
#include "validator/identities_validator_impl.h"
#include "validator/validator_exceptions.h"
#include "validator/virtual_identity_record.h"
#include "validator_test_support.h"

namespace {

using namespace vlt::validator;
using validator_test::Path;
namespace result = validation_result;
namespace keys = vlt::dao::IdentityTemplate;
using vlt::dao::Guid;

using validator_test::Flat;
using Flat_t = validator_test::FlatResults;

KeyPathComponent WithGuid(const std::string& name, const Guid& guid) { return {name, {{"guid", boost::any(guid)}}}; }
KeyPathComponent WithType(const std::string& type) { return {"identity_record", {{"type", boost::any(type)}}}; }
KeyPathComponent Field(const std::string& name) { return {name, {}}; }

class IdentitiesValidatorTest : public validator_test::VaultFixture {
protected:
    boost::shared_ptr<vlt::dao::IIdentitiesDatabase> Db() { return m_dao->GetIdentitiesDatabase(); }
    boost::shared_ptr<vlt::dao::IIdentitySection> DataSection(const boost::shared_ptr<vlt::dao::IIdentity>& identity) {
        return Db()->GetIdentitySection(identity->GetSectionGuidByType(keys::Identity::Type, true));
    }
    boost::shared_ptr<vlt::dao::IIdentitySection> Card(const boost::shared_ptr<vlt::dao::IIdentity>& identity,
                                                       const std::string& name,
                                                       const std::string& type = keys::CreditCard::Type) {
        return Db()->CreateIdentitySection(type, name, identity->GetGuid(), {});
    }
    static void MarkDeleted(const boost::shared_ptr<vlt::dao::IDatabaseEntry>& entry) {
        entry->SetDeleted(true);
        entry->Flush();
    }

    const boost::shared_ptr<IdentitiesValidatorImpl> m_validator = boost::make_shared<IdentitiesValidatorImpl>(m_dao);
};

TEST_F(IdentitiesValidatorTest, WholeIdentityDownToItsRecords) {
    const auto identity = Db()->CreateIdentity("me", {});
    EXPECT_TRUE(m_validator->Validate(identity).empty()) << "a data section without a name is valid";

    const auto data = DataSection(identity);
    const auto mail = Db()->CreateIdentityRecord(keys::Identity::Contact::EMail, "no at sign", data->GetGuid(), {});
    const auto card = Card(identity, "");
    Db()->CreateIdentityRecord(keys::CreditCard::ExpDate, "12|2030", card->GetGuid(), {});
    identity->SetName(std::string(257, 'n'));
    identity->Flush();

    const std::vector<FieldValidationResult> results = m_validator->Validate(identity);
    Flat_t expected = {{"name", result::TooLong}};
    // Sections in GUID order.
    const bool dataFirst = data->GetGuid() < card->GetGuid();
    const Flat_t dataResults = {{"identity_section/identity_record/value", result::InvalidFormat}};
    const Flat_t cardResults = {{"identity_section/name", result::TooShort}};
    for (const Flat_t* part : dataFirst ? std::vector<const Flat_t*>{&dataResults, &cardResults}
                                        : std::vector<const Flat_t*>{&cardResults, &dataResults})
        expected.insert(expected.end(), part->begin(), part->end());
    EXPECT_EQ(Flat(results), expected);

    // Every returned path, given back with the stored text, names the same field.
    for (const FieldValidationResult& r : results) {
        const std::string& last = r.keyPath.components.back().name;
        const std::string stored = r.keyPath.components.size() == 1 ? identity->GetName()
                                   : last == "value"                 ? std::string("no at sign")
                                                                     : std::string();
        EXPECT_EQ(m_validator->ValidateField(identity, r.keyPath, stored), r.validationResult) << last;
    }
    KeyPath mailPath{{WithGuid("identity_section", data->GetGuid()), WithGuid("identity_record", mail->GetGuid()),
                      Field("value")}};
    EXPECT_EQ(m_validator->ValidateField(identity, mailPath, "a@b"), result::Valid);

    // Deleted sections and records are left out.
    MarkDeleted(card);
    MarkDeleted(mail);
    EXPECT_EQ(Flat(m_validator->Validate(identity)), (Flat_t{{"name", result::TooLong}}));
}

TEST_F(IdentitiesValidatorTest, IdentityNames) {
    const auto first = Db()->CreateIdentity("twin", {});
    const auto second = Db()->CreateIdentity("twin", {});
    EXPECT_EQ(Flat(m_validator->Validate(first)), (Flat_t{{"name", result::NotUnique}}));
    EXPECT_EQ(Flat(m_validator->Validate(second)), (Flat_t{{"name", result::NotUnique}}));
    MarkDeleted(second);
    EXPECT_TRUE(m_validator->Validate(first).empty());
    EXPECT_EQ(m_validator->ValidateField(first, Path("name"), "TWIN"), result::Valid);
}

TEST_F(IdentitiesValidatorTest, SectionNamesAreUniquePerIdentityAndType) {
    const auto identity = Db()->CreateIdentity("me", {});
    const auto first = Card(identity, "Visa");
    const auto second = Card(identity, "Visa");
    const auto bank = Card(identity, "Visa", keys::BankAccount::Type);
    Card(identity, "visa");
    Card(Db()->CreateIdentity("other", {}), "Visa");
    EXPECT_EQ(Flat(m_validator->Validate(first)), (Flat_t{{"name", result::NotUnique}}));
    EXPECT_EQ(Flat(m_validator->Validate(second)), (Flat_t{{"name", result::NotUnique}}));
    EXPECT_TRUE(m_validator->Validate(bank).empty());
    MarkDeleted(second);
    EXPECT_TRUE(m_validator->Validate(first).empty());
    EXPECT_EQ(m_validator->ValidateField(first, Path("name"), ""), result::TooShort);
}

TEST_F(IdentitiesValidatorTest, OneDataSectionPerIdentity) {
    const auto identity = Db()->CreateIdentity("me", {});
    const auto old = DataSection(identity);
    EXPECT_TRUE(m_validator->Validate(old).empty());
    // A second section turned into a data section; the first one, even once marked deleted,
    // still counts.
    const auto fresh = Card(identity, "");
    fresh->SetType(keys::Identity::Type);
    fresh->Flush();
    EXPECT_EQ(Flat(m_validator->Validate(fresh)), (Flat_t{{"type", result::NotUnique}}));
    MarkDeleted(old);
    EXPECT_EQ(Flat(m_validator->Validate(fresh)), (Flat_t{{"type", result::NotUnique}}));
    // The operations on a section itself apply the card rules: an empty name is too short.
    EXPECT_EQ(m_validator->ValidateField(fresh, Path("name"), ""), result::TooShort);
    KeyPath throughIdentity{{WithGuid("identity_section", fresh->GetGuid()), Field("name")}};
    EXPECT_EQ(m_validator->ValidateField(identity, throughIdentity, ""), result::Valid);
}

TEST_F(IdentitiesValidatorTest, RecordValuesByType) {
    const auto identity = Db()->CreateIdentity("me", {});
    const auto data = DataSection(identity);
    struct Case {
        std::string type;
        std::string value;
        result::Type expected;
    };
    for (const Case& c : std::vector<Case>{{keys::Identity::Contact::EMail, "a@b", result::Valid},
                                          {keys::Identity::Contact::EMail, "ab", result::InvalidFormat},
                                          {keys::Identity::Contact::EMail, "@" + std::string(512, 'a'), result::TooLong},
                                          {keys::Identity::Contact::EMail, "", result::InvalidFormat},
                                          {keys::Identity::Contact::HideEMail, "1", result::Valid},
                                          {keys::Identity::Contact::HideEMail, "10", result::TooLong},
                                          {keys::Identity::Person::BirthDate, "1|1990", result::Valid},
                                          {keys::Identity::Person::BirthDate, "1.1990", result::InvalidFormat},
                                          {keys::Identity::Person::FirstName, "", result::Valid}}) {
        const KeyPath byType{{WithGuid("identity_section", data->GetGuid()), WithType(c.type), Field("value")}};
        EXPECT_EQ(m_validator->ValidateField(identity, byType, c.value), c.expected) << c.type << " " << c.value;
        const KeyPath fromSection{{WithType(c.type), Field("value")}};
        EXPECT_EQ(m_validator->ValidateField(data, fromSection, c.value), c.expected) << c.type << " " << c.value;
    }

    // A stored record with a type of 257 bytes: too long, then no policy for its value.
    Db()->CreateIdentityRecord(std::string(257, 't'), "v", data->GetGuid(), {});
    EXPECT_THROW(m_validator->Validate(data), std::out_of_range);
}

TEST_F(IdentitiesValidatorTest, KeyPaths) {
    const auto identity = Db()->CreateIdentity("me", {});
    const auto data = DataSection(identity);
    const auto record = Db()->CreateIdentityRecord(keys::Identity::Person::Title, "Dr", data->GetGuid(), {});
    const KeyPathComponent section = WithGuid("identity_section", data->GetGuid());

    const FieldPolicy mail = m_validator->GetFieldPolicy(
        identity, KeyPath{{section, WithType(keys::Identity::Contact::EMail), Field("value")}});
    EXPECT_EQ(mail.fieldFormat, field_format::Email);
    EXPECT_EQ(mail.maxLength, 512u);
    EXPECT_EQ(m_validator->GetFieldPolicy(data, KeyPath{{WithGuid("identity_record", Guid{{9}}), Field("type")}})
                  .fieldUniqueness,
              2u);
    EXPECT_EQ(m_validator->GetFieldPolicy(identity, KeyPath{{section, Field("type")}}).fieldUniqueness, 2u);
    EXPECT_EQ(m_validator->GetFieldPolicy(data, Path("name")).minLength, 1u);

    EXPECT_THROW(m_validator->GetFieldPolicy(identity, KeyPath{}), InvalidPathException);
    EXPECT_THROW(m_validator->GetFieldPolicy(identity, KeyPath{{section}}), InvalidPathException);
    EXPECT_THROW(m_validator->GetFieldPolicy(identity, Path("type")), InvalidPathException);
    EXPECT_THROW(m_validator->GetFieldPolicy(identity, KeyPath{{Field("section"), Field("name")}}),
                 InvalidPathException);
    EXPECT_THROW(m_validator->GetFieldPolicy(identity, KeyPath{{section, Field("record"), Field("value")}}),
                 InvalidPathException);
    EXPECT_THROW(m_validator->GetFieldPolicy(
                     identity, KeyPath{{section, WithGuid("identity_record", record->GetGuid()), Field("value"),
                                        Field("x")}}),
                 UnsupportedOperationException);
    EXPECT_THROW(m_validator->GetFieldPolicy(identity, KeyPath{{section, WithType(std::string(vlt::dao::AddressTemplate::City)),
                                                                Field("value")}}),
                 std::out_of_range);
    EXPECT_THROW(m_validator->GetFieldPolicy(identity, KeyPath{{Field("identity_section"), Field("name")}}),
                 std::out_of_range);
    EXPECT_THROW(m_validator->GetFieldPolicy(data, KeyPath{{KeyPathComponent{"identity_record", {}}, Field("value")}}),
                 std::bad_cast);
    EXPECT_THROW(m_validator->GetFieldPolicy(
                     data, KeyPath{{KeyPathComponent{"identity_record", {{"type", boost::any(7)}}}, Field("value")}}),
                 boost::bad_any_cast);
    // A section GUID that names nothing stored.
    EXPECT_THROW(m_validator->GetFieldPolicy(identity, KeyPath{{WithGuid("identity_section", Guid{{7}}), Field("name")}}),
                 InvalidPathException);
}

TEST(VirtualIdentityRecordTest, HoldsTypeAndValueAndRefusesTheRest) {
    VirtualIdentityRecord record("Identity_Person_Title");
    EXPECT_EQ(record.GetType(), "Identity_Person_Title");
    EXPECT_EQ(record.GetValue(), "");
    EXPECT_EQ(record.GetGuid(), Guid{});
    EXPECT_FALSE(record.IsDeleted());
    EXPECT_FALSE(record.HasKeyValue("k"));
    EXPECT_TRUE(record.GetModifiedTime().is_not_a_date_time());
    record.SetValue("v");
    EXPECT_EQ(record.GetValue(), "v");
    for (const auto& call : std::vector<std::function<void()>>{[&] { record.Flush(); }, [&] { record.Delete(); },
                                                               [&] { record.SetDeleted(true); },
                                                               [&] { record.GetIdentitySection(); },
                                                               [&] { record.SetKeyValue("k", "v"); }}) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Not supported");
        }
    }
}

}  // namespace
