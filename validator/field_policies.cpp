#include "validator/field_policies.h"

#include <typeinfo>

#include <boost/make_shared.hpp>

#include "bl/entity/field_type_keys.h"
#include "bl/entity/key_path_names.h"
#include "dao/iidentity_record.h"
#include "validator/key_path_walk.h"

namespace vlt::validator {

FieldPolicy SingleFieldPoliciesProvider::GetPolicy(const boost::shared_ptr<vlt::dao::IDatabaseEntry>&) const {
    return m_policy;
}

FieldPolicy IdentityRecordFieldPoliciesProvider::GetPolicy(
    const boost::shared_ptr<vlt::dao::IDatabaseEntry>& entry) const {
    const auto record = boost::dynamic_pointer_cast<vlt::dao::IIdentityRecord>(entry);
    if (!record) throw std::bad_cast();
    return MapAt(m_policies, record->GetType());
}

namespace {

namespace names = vlt::validator::KeyPathNames;
namespace person = vlt::dao::IdentityTemplate::Identity::Person;
namespace contact = vlt::dao::IdentityTemplate::Identity::Contact;
namespace internet = vlt::dao::IdentityTemplate::Identity::Internet;
namespace business = vlt::dao::IdentityTemplate::Identity::Business;
namespace finance = vlt::dao::IdentityTemplate::Identity::Finance;
namespace card = vlt::dao::IdentityTemplate::CreditCard;
namespace bank = vlt::dao::IdentityTemplate::BankAccount;

using field_format::Email;
using field_format::FilePath;
using field_format::IntegerPair;
using field_format::None;
using field_format::RestrictedText;
using field_format::Url;

FieldPoliciesTable::value_type Field(const std::string& name, std::uint32_t minLength, std::uint32_t maxLength,
                                     field_format::Type format, std::uint32_t uniqueness) {
    return {name, boost::make_shared<SingleFieldPoliciesProvider>(FieldPolicy{minLength, maxLength, format, uniqueness})};
}

// A record value: any length from 0 to maxLength, never unique.
std::map<std::string, FieldPolicy>::value_type Record(const std::string& type, std::uint32_t maxLength,
                                                      field_format::Type format) {
    return {type, FieldPolicy{0, maxLength, format, 0}};
}

}  // namespace

const FieldPoliciesTable WebAccountFieldPolicies = {
    Field(names::Name, 1, 256, None, 1),
    Field(names::Comment, 0, 2048, None, 0),
    Field(names::Icon, 0, 8192, None, 0),
    Field(names::Url, 1, 2048, Url, 3),
};

const FieldPoliciesTable AppAccountFieldPolicies = {
    Field(names::Name, 1, 256, None, 3),
    Field(names::Comment, 0, 2048, None, 0),
    Field(names::Icon, 0, 8192, None, 0),
    Field(names::Path, 1, 256, FilePath, 3),
    Field(names::WindowsId, 0, 256, None, 0),
    Field(names::HardwareId, 1, 256, None, 0),
    Field(names::DeviceName, 1, 256, None, 0),
};

const FieldPoliciesTable LoginFieldPolicies = {
    Field(names::UserName, 1, 256, None, 2),
    Field(names::Password, 1, 256, None, 0),
    Field(names::Comment, 0, 256, None, 0),
};

const FieldPoliciesTable AccountIconFieldPolicies = {};

const FieldPoliciesTable AccountGroupFieldPolicies = {
    Field(names::Name, 1, 256, None, 1),
};

const FieldPoliciesTable BookmarkFieldPolicies = {
    Field(names::Name, 1, 256, None, 1),
    Field(names::Url, 1, 2048, Url, 0),
};

const FieldPoliciesTable BookmarkGroupFieldPolicies = {
    Field(names::Name, 1, 256, None, 0),
};

const FieldPoliciesTable SecureMemoFieldPolicies = {
    Field(names::Name, 1, 256, None, 1),
    Field(names::Content, 0, 4096, None, 0),
};

const FieldPoliciesTable SecureMemoGroupFieldPolicies = {
    Field(names::Name, 1, 256, None, 1),
};

const FieldPoliciesTable IdentityFieldPolicies = {
    Field(names::Name, 1, 256, None, 3),
};

const FieldPoliciesTable PersonalIdentitySectionFieldPolicies = {
    Field(names::Type, 1, 256, None, 2),
    Field(names::Name, 0, 256, None, 0),
};

const FieldPoliciesTable IdentitySectionFieldPolicies = {
    Field(names::Type, 1, 256, None, 0),
    Field(names::Name, 1, 256, None, 1),
};

const std::map<std::string, FieldPolicy> IdentityRecordTypePolicies = {
    Record(person::Title, 256, None),
    Record(person::FirstName, 256, None),
    Record(person::LastName, 256, None),
    Record(person::MiddleName, 256, None),
    Record(person::Gender, 8, None),
    Record(person::Language, 8, None),
    Record(person::MaritalStatus, 8, None),
    Record(person::BirthDate, 32, IntegerPair),
    Record(person::BirthPlace, 512, None),
    Record(contact::MobilePhone, 32, RestrictedText),
    Record(contact::HomePhone, 32, RestrictedText),
    Record(contact::FaxNumber, 32, RestrictedText),
    Record(contact::EMail, 512, Email),
    Record(contact::HideEMail, 1, None),
    Record(contact::ReceiveNews, 1, None),
    Record(contact::Country, 8, None),
    Record(contact::State, 256, None),
    Record(contact::City, 256, None),
    Record(contact::Zip, 16, None),
    Record(contact::Address1, 512, None),
    Record(contact::Address2, 512, None),
    Record(contact::Website, 512, Url),
    Record(contact::Timezone, 8, None),
    Record(internet::FavoriteLogin, 256, None),
    Record(internet::YahooId, 64, None),
    Record(internet::MsnId, 256, None),
    Record(internet::AolName, 64, None),
    Record(internet::SkypeName, 64, None),
    Record(internet::IcqName, 64, None),
    Record(internet::SecurityQuestion, 256, None),
    Record(internet::SecurityAnswer, 256, None),
    Record(business::CompanyName, 256, None),
    Record(business::Department, 256, None),
    Record(business::JobTitle, 256, None),
    Record(business::WorkPhone, 32, None),
    Record(business::CompanyWeb, 512, Url),
    Record(business::VatNumber, 32, None),
    Record(business::CompanyId, 256, None),
    Record(business::BankAccount, 64, None),
    Record(finance::PaymentMethod, 8, None),
    Record(finance::Currency, 8, None),
    Record(card::CardType, 128, None),
    Record(card::CardNumber, 32, None),
    Record(card::ExpDate, 32, IntegerPair),
    Record(card::ValidationCode, 8, None),
    Record(card::Pin, 16, None),
    Record(card::CardHolderName, 256, None),
    Record(card::IssuingBank, 256, None),
    Record(card::ValidFrom, 32, IntegerPair),
    Record(card::CustomerServicePhone, 32, None),
    Record(card::InternationalServicePhone, 32, None),
    Record(card::Colour, 8, None),
    Record(bank::BankName, 256, None),
    Record(bank::AccountNumber, 64, None),
    Record(bank::AccountType, 8, None),
    Record(bank::Swift, 16, None),
    Record(bank::RoutingNumber, 16, None),
    Record(bank::AccountOwner, 256, None),
    Record(bank::PinCode, 16, None),
    Record(bank::BankPhone, 32, None),
    Record(bank::BankAdress, 256, None),
    Record(bank::BankBranch, 256, None),
};

const FieldPoliciesTable IdentityRecordFieldPolicies = {
    Field(names::Type, 1, 256, None, 2),
    {names::Value, boost::make_shared<IdentityRecordFieldPoliciesProvider>(IdentityRecordTypePolicies)},
};

}  // namespace vlt::validator
