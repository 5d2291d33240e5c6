// The fields of the identity sections in their records: every field under its key with its
// stored text, the texts that read as defaults, and what writing does to the records. Over a
// vault file.
#include "bl/identity_section_fields.h"

#include <clocale>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "bl/entity/field_type_keys.h"
#include "dao/column_text.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/text_conversion.h"
#include "vault_fixture.h"

namespace {

namespace entity = vlt::bl::entity;
namespace keys = vlt::dao::IdentityTemplate;
using vlt::dao::Guid;

oxa::string16_t Text(const std::string& text) { return oxa::text::Cast<oxa::string16_t>(text); }

// The framework date-time of a UTC time, plus ticks (100 ns).
oxa::datetime_t DateTime(int year, int month, int day, int hour, int minute, int second, int ticks = 0) {
    return oxa::datetime::TimeFromComponents(second, minute, hour, day, month - 1, year - 1900) +
           oxa::datetime::kEpochDifference + ticks;
}

// The stored text of that time.
std::string StoredDate(int year, int month, int day, int hour, int minute, int second) {
    return vlt::dao::DateTimeToString(
        vlt::dao::PosixTime(boost::gregorian::date(year, month, day), boost::posix_time::time_duration(hour, minute, second)));
}

template <class E>
E Enum(std::uint32_t value) {
    return E::from_value(value);
}

// One field of a section kind: how to set it on an entity and the text it is stored as.
template <class Section>
struct Field {
    const std::string& key;
    std::function<void(Section&)> set;
    std::string stored;
};

class SectionFields : public bl_test::VaultFixture {
protected:
    void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }

    // A new section of the type for the identity (for an identity of its own: a new data
    // section replaces the identity's earlier one).
    boost::shared_ptr<vlt::dao::IIdentitySection> NewSection(const std::string& type) {
        const auto owner = identities->CreateIdentity("someone", Guid{});
        return identities->CreateIdentitySection(type, "", owner->GetGuid(), Guid{});
    }
    template <class Section>
    Section EntityOf(const boost::shared_ptr<vlt::dao::IIdentitySection>& section) {
        Section entity;
        std::memcpy(entity.guid.data, section->GetGuid().data, sizeof entity.guid.data);
        return entity;
    }
    vlt::bl::helpers::RecordsByType Records(const boost::shared_ptr<vlt::dao::IIdentitySection>& section) {
        vlt::bl::helpers::RecordsByType records;
        vlt::bl::helpers::GetSectionRecordsByType(identities, section, records);
        return records;
    }
    // The section's live records as key and value text.
    std::map<std::string, std::string> Stored(const boost::shared_ptr<vlt::dao::IIdentitySection>& section) {
        std::map<std::string, std::string> stored;
        for (const auto& [key, record] : Records(section)) stored[key] = record->GetValue();
        return stored;
    }
    void Add(const boost::shared_ptr<vlt::dao::IIdentitySection>& section, const std::string& key,
             const std::string& value) {
        identities->CreateIdentityRecord(key, value, section->GetGuid(), Guid{});
    }
    template <class Section>
    void Write(const boost::shared_ptr<vlt::dao::IIdentitySection>& section, const Section& entity) {
        vlt::bl::helpers::WriteSectionFields(identities, Records(section), entity);
    }
    template <class Section>
    Section Read(const boost::shared_ptr<vlt::dao::IIdentitySection>& section) {
        Section entity;
        vlt::bl::helpers::ReadSectionFields(Records(section), entity);
        return entity;
    }

    // Every field set: stored under its key as its text; read back and written into a second
    // section, the same records come out.
    template <class Section>
    void CheckAllFields(const std::string& type, const std::vector<Field<Section>>& fields) {
        const auto section = NewSection(type);
        Section entity = EntityOf<Section>(section);
        std::map<std::string, std::string> expected;
        for (const auto& field : fields) {
            field.set(entity);
            expected[field.key] = field.stored;
        }
        Write(section, entity);
        EXPECT_EQ(Stored(section), expected);

        const auto copy = NewSection(type);
        Section readBack = Read<Section>(section);
        readBack.guid = EntityOf<Section>(copy).guid;
        Write(copy, readBack);
        EXPECT_EQ(Stored(copy), expected);
    }
};

TEST_F(SectionFields, EveryDataFieldHasItsKeyAndStoredText) {
    using S = entity::DataSectionEntity;
    namespace id = keys::Identity;
    CheckAllFields<S>(id::Type, {
        {id::Business::BankAccount, [](S& s) { s.business.bankAccount = Text("DE44"); }, "DE44"},
        {id::Business::CompanyId, [](S& s) { s.business.companyId = Text("HRB 1"); }, "HRB 1"},
        {id::Business::CompanyName, [](S& s) { s.business.companyName = Text("Acme"); }, "Acme"},
        {id::Business::CompanyWeb, [](S& s) { s.business.companyWeb = Text("acme.test"); }, "acme.test"},
        {id::Business::Department, [](S& s) { s.business.department = Text("R&D"); }, "R&D"},
        {id::Business::JobTitle, [](S& s) { s.business.jobTitle = Text("Dev"); }, "Dev"},
        {id::Business::VatNumber, [](S& s) { s.business.vatNumber = Text("VAT9"); }, "VAT9"},
        {id::Business::WorkPhone, [](S& s) { s.business.workPhone = Text("+49 1"); }, "+49 1"},
        {id::Contact::Address1, [](S& s) { s.contact.address1 = Text("Stra\xc3\x9f" "e 1"); }, "Stra\xc3\x9f" "e 1"},
        {id::Contact::Address2, [](S& s) { s.contact.address2 = Text(""); }, ""},
        {id::Contact::City, [](S& s) { s.contact.city = Text("Berlin"); }, "Berlin"},
        {id::Contact::Country, [](S& s) { s.contact.country = Enum<entity::Country::Type>(0); }, "-1"},
        {id::Contact::EMail, [](S& s) { s.contact.eMail = Text("a@b.test"); }, "a@b.test"},
        {id::Contact::FaxNumber, [](S& s) { s.contact.faxNumber = Text("fax"); }, "fax"},
        {id::Contact::HideEMail, [](S& s) { s.contact.hideEMail = true; }, "1"},
        {id::Contact::HomePhone, [](S& s) { s.contact.homePhone = Text("home"); }, "home"},
        {id::Contact::MobilePhone, [](S& s) { s.contact.mobilePhone = Text("mobile"); }, "mobile"},
        {id::Contact::ReceiveNews, [](S& s) { s.contact.receiveNews = false; }, "0"},
        {id::Contact::State, [](S& s) { s.contact.state = Text("BE"); }, "BE"},
        {id::Contact::Timezone, [](S& s) { s.contact.timezone = Enum<entity::TimeZone::Type>(0); }, "-720"},
        {id::Contact::Website, [](S& s) { s.contact.website = Text("me.test"); }, "me.test"},
        {id::Contact::Zip, [](S& s) { s.contact.zip = Text("10115"); }, "10115"},
        {id::Finance::Currency, [](S& s) { s.finance.currency = Enum<entity::Currency::Type>(1); }, "AED"},
        {id::Finance::PaymentMethod, [](S& s) { s.finance.paymentMethod = Enum<entity::PaymentMethod::Type>(5); },
         "5"},
        {id::Internet::AolName, [](S& s) { s.internet.aolName = Text("aol"); }, "aol"},
        {id::Internet::FavoriteLogin, [](S& s) { s.internet.favoriteLogin = Text("fav"); }, "fav"},
        {id::Internet::IcqName, [](S& s) { s.internet.icqName = Text("icq"); }, "icq"},
        {id::Internet::MsnId, [](S& s) { s.internet.msnId = Text("msn"); }, "msn"},
        {id::Internet::SecurityAnswer, [](S& s) { s.internet.securityAnswer = Text("answer"); }, "answer"},
        {id::Internet::SecurityQuestion, [](S& s) { s.internet.securityQuestion = Text("question"); }, "question"},
        {id::Internet::SkypeName, [](S& s) { s.internet.skypeName = Text("skype"); }, "skype"},
        {id::Internet::YahooId, [](S& s) { s.internet.yahooId = Text("yahoo"); }, "yahoo"},
        {id::Person::BirthDate, [](S& s) { s.person.birthDate = DateTime(1980, 2, 29, 23, 59, 58, 5000000); },
         StoredDate(1980, 2, 29, 23, 59, 58)},
        {id::Person::BirthPlace, [](S& s) { s.person.birthPlace = Text("Bonn"); }, "Bonn"},
        {id::Person::FirstName, [](S& s) { s.person.firstName = Text("Ann"); }, "Ann"},
        {id::Person::Gender, [](S& s) { s.person.gender = Enum<entity::Gender::Type>(2); }, "2"},
        {id::Person::Language, [](S& s) { s.person.language = Enum<entity::Language::Type>(121); }, "146"},
        {id::Person::LastName, [](S& s) { s.person.lastName = Text("Lee"); }, "Lee"},
        {id::Person::MaritalStatus, [](S& s) { s.person.maritalStatus = Enum<entity::MartialStatus::Type>(4); },
         "4"},
        {id::Person::MiddleName, [](S& s) { s.person.middleName = Text("Jo"); }, "Jo"},
        {id::Person::Title, [](S& s) { s.person.title = Text("Dr."); }, "Dr."},
    });
}

TEST_F(SectionFields, EveryBankAccountFieldHasItsKeyAndStoredText) {
    using S = entity::BankAccountSectionEntity;
    namespace bank = keys::BankAccount;
    CheckAllFields<S>(bank::Type, {
        {bank::AccountNumber, [](S& s) { s.accountNumber = Text("123"); }, "123"},
        {bank::AccountOwner, [](S& s) { s.accountOwner = Text("owner"); }, "owner"},
        {bank::AccountType, [](S& s) { s.accountType = Enum<entity::BankAccountType::Type>(3); }, "3"},
        {bank::BankAdress, [](S& s) { s.bankAdress = Text("address"); }, "address"},
        {bank::BankBranch, [](S& s) { s.bankBranch = Text("branch"); }, "branch"},
        {bank::BankName, [](S& s) { s.bankName = Text("bank"); }, "bank"},
        {bank::BankPhone, [](S& s) { s.bankPhone = Text("phone"); }, "phone"},
        {bank::PinCode, [](S& s) { s.pinCode = Text("0000"); }, "0000"},
        {bank::RoutingNumber, [](S& s) { s.routingNumber = Text("routing"); }, "routing"},
        {bank::Swift, [](S& s) { s.swift = Text("SWIFTX"); }, "SWIFTX"},
    });
}

TEST_F(SectionFields, EveryCreditCardFieldHasItsKeyAndStoredText) {
    using S = entity::CreditCardSectionEntity;
    namespace card = keys::CreditCard;
    CheckAllFields<S>(card::Type, {
        {card::CardHolderName, [](S& s) { s.cardHolderName = Text("holder"); }, "holder"},
        {card::CardNumber, [](S& s) { s.cardNumber = Text("4111"); }, "4111"},
        {card::CardType, [](S& s) { s.cardType = Enum<entity::CardType::Type>(14); }, "14"},
        {card::Colour, [](S& s) { s.colour = Enum<entity::CreditCardColor::Type>(0xFFFFFFFFu); }, "-1"},
        {card::CustomerServicePhone, [](S& s) { s.customerServicePhone = Text("service"); }, "service"},
        {card::ExpDate, [](S& s) { s.expDate = DateTime(2030, 12, 31, 0, 0, 0); }, StoredDate(2030, 12, 31, 0, 0, 0)},
        {card::InternationalServicePhone, [](S& s) { s.internationalServicePhone = Text("intl"); }, "intl"},
        {card::IssuingBank, [](S& s) { s.issuingBank = Text("issuer"); }, "issuer"},
        {card::Pin, [](S& s) { s.pin = Text("1234"); }, "1234"},
        {card::ValidationCode, [](S& s) { s.validationCode = Text("999"); }, "999"},
        {card::ValidFrom, [](S& s) { s.validFrom = DateTime(1601, 1, 1, 0, 0, 0); }, StoredDate(1601, 1, 1, 0, 0, 0)},
    });
}

// Stored texts that are not the field's own form read as its default (and hold a value);
// a missing record clears the field; a date keeps whole seconds.
TEST_F(SectionFields, StoredTextsThatReadAsDefaults) {
    const auto data = NewSection(keys::Identity::Type);
    Add(data, keys::Identity::Contact::HideEMail, "yes");
    Add(data, keys::Identity::Contact::ReceiveNews, "");
    Add(data, keys::Identity::Person::Gender, "7");
    Add(data, keys::Identity::Person::Language, "x");
    Add(data, keys::Identity::Person::MaritalStatus, "");
    Add(data, keys::Identity::Contact::Timezone, "UTC+1");
    Add(data, keys::Identity::Contact::Country, "1");  // no country has the code 1
    Add(data, keys::Identity::Finance::Currency, "");
    Add(data, keys::Identity::Finance::PaymentMethod, "+3");
    Add(data, keys::Identity::Person::BirthDate, "not a date");
    Add(data, keys::Identity::Person::FirstName, "");
    entity::DataSectionEntity entity;
    entity.person.lastName = Text("cleared");
    vlt::bl::helpers::ReadSectionFields(Records(data), entity);

    EXPECT_EQ(entity.contact.hideEMail, oxa::optional_t<bool>(false));
    EXPECT_EQ(entity.contact.receiveNews, oxa::optional_t<bool>(false));
    EXPECT_EQ(entity.person.gender.value().value(), 0u);
    EXPECT_EQ(entity.person.language.value().value(), 0u);
    EXPECT_EQ(entity.person.maritalStatus.value().value(), 0u);
    EXPECT_EQ(entity.contact.timezone.value().value(), 14u);
    EXPECT_EQ(entity.contact.country.value().value(), 0u);
    EXPECT_EQ(entity.finance.currency.value().value(), 0u);
    EXPECT_EQ(entity.finance.paymentMethod.value().value(), 3u);
    EXPECT_EQ(entity.person.birthDate, oxa::optional_t<oxa::datetime_t>(0));
    ASSERT_TRUE(entity.person.firstName.has_value());  // present and empty is a value
    EXPECT_TRUE(entity.person.firstName.value().empty());
    EXPECT_FALSE(entity.person.lastName.has_value());
    EXPECT_FALSE(entity.person.title.has_value());

    const auto card = NewSection(keys::CreditCard::Type);
    Add(card, keys::CreditCard::Colour, "");
    Add(card, keys::CreditCard::ValidFrom, StoredDate(2012, 5, 17, 10, 20, 30));
    const auto cardEntity = Read<entity::CreditCardSectionEntity>(card);
    EXPECT_EQ(cardEntity.colour.value().value(), 0xFFFFFFFFu);
    EXPECT_EQ(cardEntity.validFrom, oxa::optional_t<oxa::datetime_t>(DateTime(2012, 5, 17, 10, 20, 30)));
}

// A date that has no calendar form after 1601 (the empty text reads as 1400-01-01) ends the
// read with a time error; the fields read before it are set.
TEST_F(SectionFields, AStoredDateBefore1601FailsTheRead) {
    const auto card = NewSection(keys::CreditCard::Type);
    Add(card, keys::CreditCard::CardNumber, "4111");
    Add(card, keys::CreditCard::ExpDate, "");
    entity::CreditCardSectionEntity entity;
    EXPECT_THROW(vlt::bl::helpers::ReadSectionFields(Records(card), entity), oxa::datetime::TimeSystemError);
    EXPECT_EQ(entity.cardNumber, oxa::optional_t<oxa::string16_t>(Text("4111")));
    EXPECT_FALSE(entity.expDate.has_value());
}

// Writing: values not below their bound are stored as the default, a cleared field deletes
// its record, records of keys the kind does not have are left alone, and an entity without
// values over a section without records creates nothing.
TEST_F(SectionFields, WritingCreatesUpdatesAndDeletesRecords) {
    const auto data = NewSection(keys::Identity::Type);
    Write(data, entity::DataSectionEntity());
    EXPECT_TRUE(Stored(data).empty());

    Add(data, keys::Identity::Contact::EMail, "old@b.test");
    Add(data, keys::Identity::Person::FirstName, "Ann");
    Add(data, keys::CreditCard::Pin, "1234");  // not a field of a data section
    auto entity = Read<entity::DataSectionEntity>(data);
    entity.guid = EntityOf<entity::DataSectionEntity>(data).guid;
    EXPECT_EQ(entity.person.firstName, oxa::optional_t<oxa::string16_t>(Text("Ann")));
    entity.contact.eMail.reset();
    entity.person.firstName = Text("Bea");
    entity.person.gender = Enum<entity::Gender::Type>(5);
    entity.contact.timezone = Enum<entity::TimeZone::Type>(40);
    entity.finance.currency = Enum<entity::Currency::Type>(0);
    const Guid firstNameRecord = Records(data).at(keys::Identity::Person::FirstName)->GetGuid();
    Write(data, entity);

    const std::map<std::string, std::string> expected = {
        {keys::CreditCard::Pin, "1234"},
        {keys::Identity::Person::FirstName, "Bea"},
        {keys::Identity::Person::Gender, "0"},
        {keys::Identity::Contact::Timezone, "0"},
        {keys::Identity::Finance::Currency, ""},
    };
    EXPECT_EQ(Stored(data), expected);
    EXPECT_EQ(Records(data).at(keys::Identity::Person::FirstName)->GetGuid(), firstNameRecord);
    const auto again = Read<entity::DataSectionEntity>(data);
    EXPECT_EQ(again.finance.currency.value().value(), 0u);
    EXPECT_FALSE(again.contact.eMail.has_value());

    const auto card = NewSection(keys::CreditCard::Type);
    auto cardEntity = EntityOf<entity::CreditCardSectionEntity>(card);
    cardEntity.colour = Enum<entity::CreditCardColor::Type>(6);
    Write(card, cardEntity);
    EXPECT_EQ(Stored(card), (std::map<std::string, std::string>{{keys::CreditCard::Colour, "-1"}}));
}

// Values that cannot be stored end the write with the fields before them written: a
// negative enumeration value (other than a card's "no colour") and a date before 1601.
TEST_F(SectionFields, ValuesThatCannotBeStoredFailTheWrite) {
    const auto data = NewSection(keys::Identity::Type);
    auto entity = EntityOf<entity::DataSectionEntity>(data);
    entity.business.bankAccount = Text("first");
    entity.person.gender = Enum<entity::Gender::Type>(0x80000000u);
    EXPECT_THROW(Write(data, entity), std::bad_cast);
    EXPECT_EQ(Stored(data), (std::map<std::string, std::string>{{keys::Identity::Business::BankAccount, "first"}}));

    const auto card = NewSection(keys::CreditCard::Type);
    auto cardEntity = EntityOf<entity::CreditCardSectionEntity>(card);
    cardEntity.colour = Enum<entity::CreditCardColor::Type>(0xFFFFFFFEu);
    EXPECT_THROW(Write(card, cardEntity), std::bad_cast);
    cardEntity.colour.reset();
    cardEntity.expDate = -5;
    EXPECT_THROW(Write(card, cardEntity), oxa::datetime::TimeSystemError);
}

}  // namespace
