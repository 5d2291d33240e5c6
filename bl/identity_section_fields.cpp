#include "bl/identity_section_fields.h"

#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "bl/date_time_conversion.h"
#include "bl/entity/field_type_keys.h"
#include "bl/guid_conversion.h"
#include "bl/secret_text.h"
#include "dao/column_text.h"
#include "dao/identity_value_codes.h"

namespace vlt::bl::helpers {

namespace {

namespace entity = vlt::bl::entity;
namespace keys = vlt::dao::IdentityTemplate;

// How each enumeration is stored: the record layer's code table, the bound below which a
// value is accepted (compared as a signed 32-bit number) and the value that stands in for
// one that is not.
template <class E>
struct EnumStorage;

template <class E, vlt::dao::IdentityEnum Kind, std::int32_t Bound, std::uint32_t Default = 0>
struct EnumStorageOf {
    static constexpr vlt::dao::IdentityEnum kKind = Kind;
    static constexpr std::int32_t kBound = Bound;
    static constexpr std::uint32_t kDefault = Default;
};

template <>
struct EnumStorage<entity::MartialStatus::Type>
    : EnumStorageOf<entity::MartialStatus::Type, vlt::dao::IdentityEnum::MartialStatus, 5> {};
template <>
struct EnumStorage<entity::Gender::Type> : EnumStorageOf<entity::Gender::Type, vlt::dao::IdentityEnum::Gender, 3> {};
template <>
struct EnumStorage<entity::Language::Type>
    : EnumStorageOf<entity::Language::Type, vlt::dao::IdentityEnum::Language, 122> {};
template <>
struct EnumStorage<entity::Country::Type>
    : EnumStorageOf<entity::Country::Type, vlt::dao::IdentityEnum::Country, 270> {};
template <>
struct EnumStorage<entity::TimeZone::Type>
    : EnumStorageOf<entity::TimeZone::Type, vlt::dao::IdentityEnum::TimeZone, 34, entity::TimeZone::Utc> {};
template <>
struct EnumStorage<entity::Currency::Type>
    : EnumStorageOf<entity::Currency::Type, vlt::dao::IdentityEnum::Currency, 168> {};
template <>
struct EnumStorage<entity::PaymentMethod::Type>
    : EnumStorageOf<entity::PaymentMethod::Type, vlt::dao::IdentityEnum::PaymentMethod, 6> {};
template <>
struct EnumStorage<entity::BankAccountType::Type>
    : EnumStorageOf<entity::BankAccountType::Type, vlt::dao::IdentityEnum::BankAccountType, 4> {};
template <>
struct EnumStorage<entity::CardType::Type>
    : EnumStorageOf<entity::CardType::Type, vlt::dao::IdentityEnum::CardType, 15> {};
template <>
struct EnumStorage<entity::CreditCardColor::Type>
    : EnumStorageOf<entity::CreditCardColor::Type, vlt::dao::IdentityEnum::CreditCardColor, 6,
                    entity::CreditCardColor::None> {};

template <class E>
std::uint32_t AcceptedEnumValue(std::uint32_t value) {
    using Storage = EnumStorage<E>;
    return static_cast<std::int32_t>(value) < Storage::kBound ? value : Storage::kDefault;
}

template <class E>
E EnumFromRecordValue(const std::string& text) {
    using Storage = EnumStorage<E>;
    std::uint32_t value = Storage::kDefault;
    try {
        vlt::dao::StringToEnum(Storage::kKind, text, value);
    } catch (const std::bad_cast&) {
        return E::from_value(Storage::kDefault);
    }
    return E::from_value(AcceptedEnumValue<E>(value));
}

template <class E>
std::string EnumToRecordValue(E value) {
    return vlt::dao::EnumToString(EnumStorage<E>::kKind, AcceptedEnumValue<E>(value.value()));
}

template <class T>
T FieldFromRecordValue(const std::string& text) {
    if constexpr (std::is_same_v<T, oxa::string16_t> || std::is_same_v<T, bool> ||
                  std::is_same_v<T, oxa::datetime_t>) {
        T value{};
        FromRecordValue(text, value);
        return value;
    } else {
        return EnumFromRecordValue<T>(text);
    }
}

// Sets or clears field from the record of key.
template <class T>
void ReadRecordField(const RecordsByType& records, const std::string& key, oxa::optional_t<T>& field) {
    const auto found = records.find(key);
    if (found == records.end()) {
        field.reset();
        return;
    }
    std::string text = found->second->GetValue();
    const WipeOnExit wipe(text);
    field = FieldFromRecordValue<T>(text);
}

// Creates, updates or deletes the record of key in the section sectionGuid.
template <class T>
void WriteRecordField(const boost::shared_ptr<vlt::dao::IIdentitiesDatabase>& database,
                      const RecordsByType& records, const std::string& key, const oxa::optional_t<T>& field,
                      const oxa::guid_t& sectionGuid) {
    const auto found = records.find(key);
    if (!field.has_value()) {
        if (found != records.end()) found->second->Delete();
        return;
    }
    std::string text = ToRecordValue(field.value());
    const WipeOnExit wipe(text);
    if (found == records.end()) {
        database->CreateIdentityRecord(key, text, ToDaoGuid(sectionGuid), vlt::dao::Guid{});
    } else {
        found->second->SetValue(text);
        found->second->Flush();
    }
}

// The fields of each section kind with their keys, in the order in which they are read and
// written (missing records are created in this order). Section is the entity, const or not.
template <class Section, class Visit>
void VisitDataSectionFields(Section& section, Visit&& visit) {
    auto& business = section.business;
    visit(keys::Identity::Business::BankAccount, business.bankAccount);
    visit(keys::Identity::Business::CompanyId, business.companyId);
    visit(keys::Identity::Business::CompanyName, business.companyName);
    visit(keys::Identity::Business::CompanyWeb, business.companyWeb);
    visit(keys::Identity::Business::Department, business.department);
    visit(keys::Identity::Business::JobTitle, business.jobTitle);
    visit(keys::Identity::Business::VatNumber, business.vatNumber);
    visit(keys::Identity::Business::WorkPhone, business.workPhone);
    auto& contact = section.contact;
    visit(keys::Identity::Contact::Address1, contact.address1);
    visit(keys::Identity::Contact::Address2, contact.address2);
    visit(keys::Identity::Contact::City, contact.city);
    visit(keys::Identity::Contact::Country, contact.country);
    visit(keys::Identity::Contact::EMail, contact.eMail);
    visit(keys::Identity::Contact::FaxNumber, contact.faxNumber);
    visit(keys::Identity::Contact::HideEMail, contact.hideEMail);
    visit(keys::Identity::Contact::HomePhone, contact.homePhone);
    visit(keys::Identity::Contact::MobilePhone, contact.mobilePhone);
    visit(keys::Identity::Contact::ReceiveNews, contact.receiveNews);
    visit(keys::Identity::Contact::State, contact.state);
    visit(keys::Identity::Contact::Timezone, contact.timezone);
    visit(keys::Identity::Contact::Website, contact.website);
    visit(keys::Identity::Contact::Zip, contact.zip);
    auto& finance = section.finance;
    visit(keys::Identity::Finance::Currency, finance.currency);
    visit(keys::Identity::Finance::PaymentMethod, finance.paymentMethod);
    auto& internet = section.internet;
    visit(keys::Identity::Internet::AolName, internet.aolName);
    visit(keys::Identity::Internet::FavoriteLogin, internet.favoriteLogin);
    visit(keys::Identity::Internet::IcqName, internet.icqName);
    visit(keys::Identity::Internet::MsnId, internet.msnId);
    visit(keys::Identity::Internet::SecurityAnswer, internet.securityAnswer);
    visit(keys::Identity::Internet::SecurityQuestion, internet.securityQuestion);
    visit(keys::Identity::Internet::SkypeName, internet.skypeName);
    visit(keys::Identity::Internet::YahooId, internet.yahooId);
    auto& person = section.person;
    visit(keys::Identity::Person::BirthDate, person.birthDate);
    visit(keys::Identity::Person::BirthPlace, person.birthPlace);
    visit(keys::Identity::Person::FirstName, person.firstName);
    visit(keys::Identity::Person::Gender, person.gender);
    visit(keys::Identity::Person::Language, person.language);
    visit(keys::Identity::Person::LastName, person.lastName);
    visit(keys::Identity::Person::MaritalStatus, person.maritalStatus);
    visit(keys::Identity::Person::MiddleName, person.middleName);
    visit(keys::Identity::Person::Title, person.title);
}

template <class Section, class Visit>
void VisitBankAccountFields(Section& section, Visit&& visit) {
    visit(keys::BankAccount::AccountNumber, section.accountNumber);
    visit(keys::BankAccount::AccountOwner, section.accountOwner);
    visit(keys::BankAccount::AccountType, section.accountType);
    visit(keys::BankAccount::BankAdress, section.bankAdress);
    visit(keys::BankAccount::BankBranch, section.bankBranch);
    visit(keys::BankAccount::BankName, section.bankName);
    visit(keys::BankAccount::BankPhone, section.bankPhone);
    visit(keys::BankAccount::PinCode, section.pinCode);
    visit(keys::BankAccount::RoutingNumber, section.routingNumber);
    visit(keys::BankAccount::Swift, section.swift);
}

template <class Section, class Visit>
void VisitCreditCardFields(Section& section, Visit&& visit) {
    visit(keys::CreditCard::CardHolderName, section.cardHolderName);
    visit(keys::CreditCard::CardNumber, section.cardNumber);
    visit(keys::CreditCard::CardType, section.cardType);
    visit(keys::CreditCard::Colour, section.colour);
    visit(keys::CreditCard::CustomerServicePhone, section.customerServicePhone);
    visit(keys::CreditCard::ExpDate, section.expDate);
    visit(keys::CreditCard::InternationalServicePhone, section.internationalServicePhone);
    visit(keys::CreditCard::IssuingBank, section.issuingBank);
    visit(keys::CreditCard::Pin, section.pin);
    visit(keys::CreditCard::ValidationCode, section.validationCode);
    visit(keys::CreditCard::ValidFrom, section.validFrom);
}

template <class Section>
void VisitFields(Section& section, auto&& visit) {
    using Plain = std::remove_const_t<Section>;
    if constexpr (std::is_same_v<Plain, entity::DataSectionEntity>) {
        VisitDataSectionFields(section, visit);
    } else if constexpr (std::is_same_v<Plain, entity::BankAccountSectionEntity>) {
        VisitBankAccountFields(section, visit);
    } else {
        static_assert(std::is_same_v<Plain, entity::CreditCardSectionEntity>);
        VisitCreditCardFields(section, visit);
    }
}

template <class Section>
void ReadFields(const RecordsByType& records, Section& section) {
    VisitFields(section, [&](const std::string& key, auto& field) { ReadRecordField(records, key, field); });
}

template <class Section>
void WriteFields(const boost::shared_ptr<vlt::dao::IIdentitiesDatabase>& database, const RecordsByType& records,
                 const Section& section) {
    VisitFields(section, [&](const std::string& key, const auto& field) {
        WriteRecordField(database, records, key, field, section.guid);
    });
}

}  // namespace

void ReadSectionFields(const RecordsByType& records, entity::DataSectionEntity& entity) {
    ReadFields(records, entity);
}
void ReadSectionFields(const RecordsByType& records, entity::BankAccountSectionEntity& entity) {
    ReadFields(records, entity);
}
void ReadSectionFields(const RecordsByType& records, entity::CreditCardSectionEntity& entity) {
    ReadFields(records, entity);
}

void WriteSectionFields(boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database, const RecordsByType& records,
                        const entity::DataSectionEntity& entity) {
    WriteFields(database, records, entity);
}
void WriteSectionFields(boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database, const RecordsByType& records,
                        const entity::BankAccountSectionEntity& entity) {
    WriteFields(database, records, entity);
}
void WriteSectionFields(boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database, const RecordsByType& records,
                        const entity::CreditCardSectionEntity& entity) {
    WriteFields(database, records, entity);
}

void FromRecordValue(const std::string& text, oxa::string16_t& value) {
    value = oxa::text::Cast<oxa::string16_t>(text);
}

void FromRecordValue(const std::string& text, bool& value) { vlt::dao::StringToBool(text, value); }

void FromRecordValue(const std::string& text, oxa::datetime_t& value) {
    try {
        value = PtimeToDateTime(vlt::dao::StringToDateTime(text));
    } catch (const std::bad_cast&) {
        value = 0;
    }
}

std::string ToRecordValue(const oxa::string16_t& value) { return oxa::text::Cast<std::string>(value); }
std::string ToRecordValue(bool value) { return vlt::dao::BoolToString(value); }
std::string ToRecordValue(const oxa::datetime_t& value) {
    return vlt::dao::DateTimeToString(DateTimeToPtime(value));
}
std::string ToRecordValue(entity::Gender::Type value) { return EnumToRecordValue(value); }
std::string ToRecordValue(entity::Language::Type value) { return EnumToRecordValue(value); }
std::string ToRecordValue(entity::MartialStatus::Type value) { return EnumToRecordValue(value); }
std::string ToRecordValue(entity::Country::Type value) { return EnumToRecordValue(value); }
std::string ToRecordValue(entity::TimeZone::Type value) { return EnumToRecordValue(value); }
std::string ToRecordValue(entity::PaymentMethod::Type value) { return EnumToRecordValue(value); }
std::string ToRecordValue(entity::Currency::Type value) { return EnumToRecordValue(value); }
std::string ToRecordValue(entity::CardType::Type value) { return EnumToRecordValue(value); }
std::string ToRecordValue(entity::CreditCardColor::Type value) { return EnumToRecordValue(value); }
std::string ToRecordValue(entity::BankAccountType::Type value) { return EnumToRecordValue(value); }

}  // namespace vlt::bl::helpers
