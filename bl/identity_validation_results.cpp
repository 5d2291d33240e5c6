// How the identities validator's findings reach the per-field result structures of the
// identity context.
#include <iterator>

#include <boost/any.hpp>
#include <boost/uuid/uuid.hpp>

#include "bl/entity/field_type_keys.h"
#include "bl/identity_base_operations_impl.h"
#include "bl/identity_context_impl.h"
#include "bl/validation_helper.h"

namespace vlt::bl {

namespace {

namespace keys = vlt::dao::IdentityTemplate;
namespace validation = entity::validation;
namespace validation_helpers = entity::validation::helpers;

// One field of a result structure and the field-type key of its records.
template <class Result>
struct KeyedField {
    const std::string* key;
    validation::FieldValidationResult& (*field)(Result&);
};

#define VLT_BL_KEYED_FIELD(Result, key, member) \
    KeyedField<Result> { &(key), [](Result& r) -> validation::FieldValidationResult& { return r.member; } }

using Data = validation::DataSectionValidationResult;
const KeyedField<Data> kDataFields[] = {
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Person::Title, person.title),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Person::FirstName, person.firstName),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Person::LastName, person.lastName),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Person::MiddleName, person.middleName),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Person::Gender, person.gender),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Person::Language, person.language),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Person::MaritalStatus, person.maritalStatus),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Person::BirthDate, person.birthDate),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Person::BirthPlace, person.birthPlace),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Contact::MobilePhone, contact.mobilePhone),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Contact::HomePhone, contact.homePhone),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Contact::FaxNumber, contact.faxNumber),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Contact::EMail, contact.eMail),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Contact::HideEMail, contact.hideEMail),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Contact::ReceiveNews, contact.receiveNews),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Contact::Country, contact.country),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Contact::State, contact.state),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Contact::City, contact.city),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Contact::Zip, contact.zip),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Contact::Address1, contact.address1),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Contact::Address2, contact.address2),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Contact::Website, contact.website),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Contact::Timezone, contact.timezone),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Internet::FavoriteLogin, internet.favoriteLogin),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Internet::YahooId, internet.yahooId),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Internet::MsnId, internet.msnId),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Internet::AolName, internet.aolName),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Internet::SkypeName, internet.skypeName),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Internet::IcqName, internet.icqName),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Internet::SecurityQuestion, internet.securityQuestion),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Internet::SecurityAnswer, internet.securityAnswer),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Business::CompanyName, business.companyName),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Business::Department, business.department),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Business::JobTitle, business.jobTitle),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Business::WorkPhone, business.workPhone),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Business::CompanyWeb, business.companyWeb),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Business::VatNumber, business.vatNumber),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Business::CompanyId, business.companyId),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Business::BankAccount, business.bankAccount),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Finance::PaymentMethod, finance.paymentMethod),
    VLT_BL_KEYED_FIELD(Data, keys::Identity::Finance::Currency, finance.currency),
};

using BankAccount = validation::BankAccountSectionValidationResult;
const KeyedField<BankAccount> kBankAccountFields[] = {
    VLT_BL_KEYED_FIELD(BankAccount, keys::BankAccount::BankName, bankName),
    VLT_BL_KEYED_FIELD(BankAccount, keys::BankAccount::AccountNumber, accountNumber),
    VLT_BL_KEYED_FIELD(BankAccount, keys::BankAccount::AccountType, accountType),
    VLT_BL_KEYED_FIELD(BankAccount, keys::BankAccount::Swift, swift),
    VLT_BL_KEYED_FIELD(BankAccount, keys::BankAccount::RoutingNumber, routingNumber),
    VLT_BL_KEYED_FIELD(BankAccount, keys::BankAccount::AccountOwner, accountOwner),
    VLT_BL_KEYED_FIELD(BankAccount, keys::BankAccount::PinCode, pinCode),
    VLT_BL_KEYED_FIELD(BankAccount, keys::BankAccount::BankPhone, bankPhone),
    VLT_BL_KEYED_FIELD(BankAccount, keys::BankAccount::BankAdress, bankAdress),
    VLT_BL_KEYED_FIELD(BankAccount, keys::BankAccount::BankBranch, bankBranch),
};

using CreditCard = validation::CreditCardSectionValidationResult;
const KeyedField<CreditCard> kCreditCardFields[] = {
    VLT_BL_KEYED_FIELD(CreditCard, keys::CreditCard::CardType, cardType),
    VLT_BL_KEYED_FIELD(CreditCard, keys::CreditCard::CardNumber, cardNumber),
    VLT_BL_KEYED_FIELD(CreditCard, keys::CreditCard::ExpDate, expDate),
    VLT_BL_KEYED_FIELD(CreditCard, keys::CreditCard::ValidationCode, validationCode),
    VLT_BL_KEYED_FIELD(CreditCard, keys::CreditCard::Pin, pin),
    VLT_BL_KEYED_FIELD(CreditCard, keys::CreditCard::CardHolderName, cardHolderName),
    VLT_BL_KEYED_FIELD(CreditCard, keys::CreditCard::IssuingBank, issuingBank),
    VLT_BL_KEYED_FIELD(CreditCard, keys::CreditCard::ValidFrom, validFrom),
    VLT_BL_KEYED_FIELD(CreditCard, keys::CreditCard::CustomerServicePhone, customerServicePhone),
    VLT_BL_KEYED_FIELD(CreditCard, keys::CreditCard::InternationalServicePhone, internationalServicePhone),
    VLT_BL_KEYED_FIELD(CreditCard, keys::CreditCard::Colour, colour),
};

#undef VLT_BL_KEYED_FIELD

// The keyed fields of a result kind.
const auto& FieldsOf(const Data&) { return kDataFields; }
const auto& FieldsOf(const BankAccount&) { return kBankAccountFields; }
const auto& FieldsOf(const CreditCard&) { return kCreditCardFields; }

// The result of the entry's name; the data section has none.
validation::FieldValidationResult* NameOf(Data&) { return nullptr; }
validation::FieldValidationResult* NameOf(BankAccount& result) { return &result.name; }
validation::FieldValidationResult* NameOf(CreditCard& result) { return &result.name; }

void SetField(validation::FieldValidationResult& field, vlt::validator::validation_result::Type outcome,
              const vlt::validator::FieldPolicy& policy) {
    field.validationResult = validation_helpers::ConvertValidationResult(outcome);
    field.policy = validation_helpers::ConvertFieldPolicy(policy);
}

template <class Result>
bool SetKeyedField(const std::string& key, vlt::validator::validation_result::Type outcome,
                   const vlt::validator::FieldPolicy& policy, Result& result) {
    for (const KeyedField<Result>& keyed : FieldsOf(result)) {
        if (*keyed.key == key) {
            SetField(keyed.field(result), outcome, policy);
            return true;
        }
    }
    return false;
}

template <class Result>
bool FillSection(const boost::shared_ptr<vlt::dao::IIdentitiesDatabase>& database,
                 const boost::shared_ptr<vlt::validator::IIdentitiesValidator>& validator,
                 const boost::shared_ptr<vlt::dao::IIdentitySection>& section,
                 const IdentityContextImpl::Findings& findings, Result& result) {
    validation::FieldValidationResult* name = NameOf(result);
    if (name) name->validationResult = validation::entity_validation_result::Valid;
    for (const KeyedField<Result>& keyed : FieldsOf(result)) {
        keyed.field(result).validationResult = validation::entity_validation_result::Valid;
    }
    helpers::RecordsByGuid records;
    helpers::GetSectionRecordsByGuid(database, section, records);
    for (const vlt::validator::FieldValidationResult& finding : findings) {
        if (validation_helpers::IsResultForNameField(finding)) {
            const vlt::validator::FieldPolicy policy = validator->GetFieldPolicy(section, finding.keyPath);
            if (name) SetField(*name, finding.validationResult, policy);
            continue;
        }
        for (const vlt::validator::KeyPathComponent& component : finding.keyPath.components) {
            for (const auto& [attribute, value] : component.attributes) {
                const auto record = records.find(boost::any_cast<boost::uuids::uuid>(value));
                if (record == records.end()) return false;
                const vlt::validator::FieldPolicy policy = validator->GetFieldPolicy(section, finding.keyPath);
                if (!SetKeyedField(record->second->GetType(), finding.validationResult, policy, result)) return false;
            }
        }
    }
    return true;
}

}  // namespace

void IdentityContextImpl::FillIdentityValidationResult(
    const boost::shared_ptr<vlt::validator::IIdentitiesValidator>& validator,
    const boost::shared_ptr<vlt::dao::IIdentity>& identity, const Findings& findings,
    entity::validation::IdentityValidationResult& result) {
    result.name.validationResult = validation::entity_validation_result::Valid;
    for (const vlt::validator::FieldValidationResult& finding : findings) {
        if (!validation_helpers::IsResultForNameField(finding)) continue;
        SetField(result.name, finding.validationResult, validator->GetFieldPolicy(identity, finding.keyPath));
    }
}

bool IdentityContextImpl::FillSectionValidationResult(
    const boost::shared_ptr<vlt::dao::IIdentitiesDatabase>& database,
    const boost::shared_ptr<vlt::validator::IIdentitiesValidator>& validator,
    const boost::shared_ptr<vlt::dao::IIdentitySection>& section, const Findings& findings,
    entity::validation::DataSectionValidationResult& result) {
    return FillSection(database, validator, section, findings, result);
}

bool IdentityContextImpl::FillSectionValidationResult(
    const boost::shared_ptr<vlt::dao::IIdentitiesDatabase>& database,
    const boost::shared_ptr<vlt::validator::IIdentitiesValidator>& validator,
    const boost::shared_ptr<vlt::dao::IIdentitySection>& section, const Findings& findings,
    entity::validation::BankAccountSectionValidationResult& result) {
    return FillSection(database, validator, section, findings, result);
}

bool IdentityContextImpl::FillSectionValidationResult(
    const boost::shared_ptr<vlt::dao::IIdentitiesDatabase>& database,
    const boost::shared_ptr<vlt::validator::IIdentitiesValidator>& validator,
    const boost::shared_ptr<vlt::dao::IIdentitySection>& section, const Findings& findings,
    entity::validation::CreditCardSectionValidationResult& result) {
    return FillSection(database, validator, section, findings, result);
}

bool IdentityContextImpl::SetSectionFieldResult(const std::string& key, vlt::validator::validation_result::Type outcome,
                                                const vlt::validator::FieldPolicy& policy,
                                                entity::validation::DataSectionValidationResult& result) {
    return SetKeyedField(key, outcome, policy, result);
}

bool IdentityContextImpl::SetSectionFieldResult(const std::string& key, vlt::validator::validation_result::Type outcome,
                                                const vlt::validator::FieldPolicy& policy,
                                                entity::validation::BankAccountSectionValidationResult& result) {
    return SetKeyedField(key, outcome, policy, result);
}

bool IdentityContextImpl::SetSectionFieldResult(const std::string& key, vlt::validator::validation_result::Type outcome,
                                                const vlt::validator::FieldPolicy& policy,
                                                entity::validation::CreditCardSectionValidationResult& result) {
    return SetKeyedField(key, outcome, policy, result);
}

}  // namespace vlt::bl
