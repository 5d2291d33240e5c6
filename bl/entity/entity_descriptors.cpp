// The field tables of the entity and validation values. Texts are UTF-16 strings (64),
// GUIDs fixed arrays of 16 bytes (15 with 0x4000), icons byte vectors (15 with 0x2000),
// flags bools (38), date-times 39; enumerations and the 32-bit numbers of a field policy
// travel as int32 (18), also inside optionals. A derived value lists its base part first.
#include "bl/entity/entity_descriptors.h"

using oxa::sertype::kDateTime;
using oxa::sertype::kInt32;

// A GUID member: its 16 bytes as a fixed array under the member's name.
#define VLT_SER_GUID(member) OXA_SER_FIELD_AS(member.data, #member)

namespace entity = vlt::bl::entity;
namespace validation = vlt::bl::entity::validation;

// ---- accounts ----

OXA_SER_DEFINE(entity::AccountEntity, "AccountEntity", VLT_SER_GUID(guid), OXA_SER_FIELD(name),
               OXA_SER_FIELD(comment), VLT_SER_GUID(defaultLogin), OXA_SER_FIELD(icon),
               OXA_SER_FIELD(isAutoactivation), OXA_SER_FIELD(isFavorite), OXA_SER_FIELD(isActive),
               VLT_SER_GUID(parentGroupGuid));

OXA_SER_DEFINE(entity::WebAccountEntity, "WebAccountEntity", OXA_SER_BASE(entity::AccountEntity),
               OXA_SER_FIELD(url), OXA_SER_FIELD_CODE(urlApplyType, kInt32));

OXA_SER_DEFINE(entity::AppAccountEntity, "AppAccountEntity", OXA_SER_BASE(entity::AccountEntity),
               OXA_SER_FIELD(path), OXA_SER_FIELD_CODE(pathApplyType, kInt32), OXA_SER_FIELD(windowId),
               OXA_SER_FIELD(hardwareId), OXA_SER_FIELD(deviceName), OXA_SER_FIELD_CODE(osType, kInt32));

OXA_SER_DEFINE(entity::LoginEntity, "LoginEntity", VLT_SER_GUID(guid), OXA_SER_FIELD(login), OXA_SER_FIELD(password),
               OXA_SER_FIELD(comment), OXA_SER_FIELD_CODE(exprationDate, kDateTime));

OXA_SER_DEFINE(entity::WebAccountGroupEntity, "WebAccountGroupEntity", VLT_SER_GUID(guid), OXA_SER_FIELD(name));

OXA_SER_DEFINE(entity::AppAccountGroupEntity, "AppAccountGroupEntity", VLT_SER_GUID(guid), OXA_SER_FIELD(name));

// ---- secure memos ----

OXA_SER_DEFINE(entity::SecureMemoEntity, "SecureMemoEntity", VLT_SER_GUID(guid), OXA_SER_FIELD(name),
               OXA_SER_FIELD(content), VLT_SER_GUID(parentGroupGuid));

OXA_SER_DEFINE(entity::SecureMemoGroupEntity, "SecureMemoGroupEntity", VLT_SER_GUID(guid), OXA_SER_FIELD(name));

// ---- identities ----

OXA_SER_DEFINE(entity::Person, "Person", OXA_SER_FIELD(title), OXA_SER_FIELD(firstName), OXA_SER_FIELD(lastName),
               OXA_SER_FIELD(middleName), OXA_SER_OPTIONAL_CODE(gender, kInt32),
               OXA_SER_OPTIONAL_CODE(language, kInt32), OXA_SER_OPTIONAL_CODE(maritalStatus, kInt32),
               OXA_SER_OPTIONAL_CODE(birthDate, kDateTime), OXA_SER_FIELD(birthPlace));

OXA_SER_DEFINE(entity::Contact, "Contact", OXA_SER_FIELD(mobilePhone), OXA_SER_FIELD(homePhone),
               OXA_SER_FIELD(faxNumber), OXA_SER_FIELD(eMail), OXA_SER_FIELD(hideEMail), OXA_SER_FIELD(receiveNews),
               OXA_SER_OPTIONAL_CODE(country, kInt32), OXA_SER_FIELD(state), OXA_SER_FIELD(city), OXA_SER_FIELD(zip),
               OXA_SER_FIELD(address1), OXA_SER_FIELD(address2), OXA_SER_FIELD(website),
               OXA_SER_OPTIONAL_CODE(timezone, kInt32));

OXA_SER_DEFINE(entity::Internet, "Internet", OXA_SER_FIELD(favoriteLogin), OXA_SER_FIELD(yahooId),
               OXA_SER_FIELD(msnId), OXA_SER_FIELD(aolName), OXA_SER_FIELD(skypeName), OXA_SER_FIELD(icqName),
               OXA_SER_FIELD(securityQuestion), OXA_SER_FIELD(securityAnswer));

OXA_SER_DEFINE(entity::Business, "Business", OXA_SER_FIELD(companyName), OXA_SER_FIELD(department),
               OXA_SER_FIELD(jobTitle), OXA_SER_FIELD(workPhone), OXA_SER_FIELD(companyWeb), OXA_SER_FIELD(vatNumber),
               OXA_SER_FIELD(companyId), OXA_SER_FIELD(bankAccount));

OXA_SER_DEFINE(entity::Finance, "Finance", OXA_SER_OPTIONAL_CODE(paymentMethod, kInt32),
               OXA_SER_OPTIONAL_CODE(currency, kInt32));

OXA_SER_DEFINE(entity::DataSectionEntity, "DataSectionEntity", VLT_SER_GUID(guid), VLT_SER_GUID(identityGuid),
               OXA_SER_FIELD(person), OXA_SER_FIELD(contact), OXA_SER_FIELD(internet), OXA_SER_FIELD(business),
               OXA_SER_FIELD(finance));

OXA_SER_DEFINE(entity::CreditCardSectionEntity, "CreditCardSectionEntity", VLT_SER_GUID(guid),
               VLT_SER_GUID(identityGuid), OXA_SER_FIELD(name), OXA_SER_OPTIONAL_CODE(cardType, kInt32),
               OXA_SER_FIELD(cardNumber), OXA_SER_OPTIONAL_CODE(expDate, kDateTime), OXA_SER_FIELD(validationCode),
               OXA_SER_FIELD(pin), OXA_SER_FIELD(cardHolderName), OXA_SER_FIELD(issuingBank),
               OXA_SER_OPTIONAL_CODE(validFrom, kDateTime), OXA_SER_FIELD(customerServicePhone),
               OXA_SER_FIELD(internationalServicePhone), OXA_SER_OPTIONAL_CODE(colour, kInt32));

OXA_SER_DEFINE(entity::BankAccountSectionEntity, "BankAccountSectionEntity", VLT_SER_GUID(guid),
               VLT_SER_GUID(identityGuid), OXA_SER_FIELD(name), OXA_SER_FIELD(bankName),
               OXA_SER_FIELD(accountNumber), OXA_SER_OPTIONAL_CODE(accountType, kInt32), OXA_SER_FIELD(swift),
               OXA_SER_FIELD(routingNumber), OXA_SER_FIELD(accountOwner), OXA_SER_FIELD(pinCode),
               OXA_SER_FIELD(bankPhone), OXA_SER_FIELD(bankAdress), OXA_SER_FIELD(bankBranch));

OXA_SER_DEFINE(entity::IdentityEntity, "IdentityEntity", VLT_SER_GUID(guid), OXA_SER_FIELD(name),
               OXA_SER_FIELD(isActive));

OXA_SER_DEFINE(entity::Identity, "Identity", OXA_SER_BASE(entity::IdentityEntity), OXA_SER_FIELD(data),
               OXA_SER_FIELD(bankAccounts), OXA_SER_FIELD(creditCards));

// ---- search ----

OXA_SER_DEFINE(entity::Selection, "Selection", OXA_SER_FIELD(memos), OXA_SER_FIELD(memoGroups),
               OXA_SER_FIELD(webAccounts), OXA_SER_FIELD(appAccounts), OXA_SER_FIELD(webAccountGroups),
               OXA_SER_FIELD(appAccountGroups), OXA_SER_FIELD(logins), OXA_SER_FIELD(identities));

// ---- validation ----

OXA_SER_DEFINE(validation::FieldPolicy, "FieldPolicy", OXA_SER_FIELD_CODE(minLength, kInt32),
               OXA_SER_FIELD_CODE(maxLength, kInt32), OXA_SER_FIELD_CODE(fieldFormat, kInt32),
               OXA_SER_FIELD_CODE(fieldUniqueness, kInt32));

OXA_SER_DEFINE(validation::FieldValidationResult, "FieldValidationResult",
               OXA_SER_FIELD_CODE(validationResult, kInt32), OXA_SER_FIELD(policy));

OXA_SER_DEFINE(validation::AccountValidationResult, "AccountValidationResult", OXA_SER_FIELD(name),
               OXA_SER_FIELD(comment), OXA_SER_FIELD(icon));

OXA_SER_DEFINE(validation::WebAccountValidationResult, "WebAccountValidationResult",
               OXA_SER_BASE(validation::AccountValidationResult), OXA_SER_FIELD(url));

OXA_SER_DEFINE(validation::AppAccountValidationResult, "AppAccountValidationResult",
               OXA_SER_BASE(validation::AccountValidationResult), OXA_SER_FIELD(path), OXA_SER_FIELD(windowId),
               OXA_SER_FIELD(hardwareId), OXA_SER_FIELD(deviceName));

OXA_SER_DEFINE(validation::LoginValidationResult, "LoginValidationResult", OXA_SER_FIELD(userName),
               OXA_SER_FIELD(password), OXA_SER_FIELD(comment));

OXA_SER_DEFINE(validation::GroupValidationResult, "GroupValidationResult", OXA_SER_FIELD(name));

OXA_SER_DEFINE(validation::SecureMemoValidationResult, "SecureMemoValidationResult", OXA_SER_FIELD(name),
               OXA_SER_FIELD(content));

OXA_SER_DEFINE(validation::IdentityValidationResult, "IdentityValidationResult", OXA_SER_FIELD(name));

OXA_SER_DEFINE(validation::PersonValidationResult, "PersonValidationResult", OXA_SER_FIELD(title),
               OXA_SER_FIELD(firstName), OXA_SER_FIELD(lastName), OXA_SER_FIELD(middleName), OXA_SER_FIELD(gender),
               OXA_SER_FIELD(language), OXA_SER_FIELD(maritalStatus), OXA_SER_FIELD(birthDate),
               OXA_SER_FIELD(birthPlace));

OXA_SER_DEFINE(validation::ContactValidationResult, "ContactValidationResult", OXA_SER_FIELD(mobilePhone),
               OXA_SER_FIELD(homePhone), OXA_SER_FIELD(faxNumber), OXA_SER_FIELD(eMail), OXA_SER_FIELD(hideEMail),
               OXA_SER_FIELD(receiveNews), OXA_SER_FIELD(country), OXA_SER_FIELD(state), OXA_SER_FIELD(city),
               OXA_SER_FIELD(zip), OXA_SER_FIELD(address1), OXA_SER_FIELD(address2), OXA_SER_FIELD(website),
               OXA_SER_FIELD(timezone));

OXA_SER_DEFINE(validation::InternetValidationResult, "InternetValidationResult", OXA_SER_FIELD(favoriteLogin),
               OXA_SER_FIELD(yahooId), OXA_SER_FIELD(msnId), OXA_SER_FIELD(aolName), OXA_SER_FIELD(skypeName),
               OXA_SER_FIELD(icqName), OXA_SER_FIELD(securityQuestion), OXA_SER_FIELD(securityAnswer));

OXA_SER_DEFINE(validation::BusinessValidationResult, "BusinessValidationResult", OXA_SER_FIELD(companyName),
               OXA_SER_FIELD(department), OXA_SER_FIELD(jobTitle), OXA_SER_FIELD(workPhone),
               OXA_SER_FIELD(companyWeb), OXA_SER_FIELD(vatNumber), OXA_SER_FIELD(companyId),
               OXA_SER_FIELD(bankAccount));

OXA_SER_DEFINE(validation::FinanceValidationResult, "FinanceValidationResult", OXA_SER_FIELD(paymentMethod),
               OXA_SER_FIELD(currency));

OXA_SER_DEFINE(validation::DataSectionValidationResult, "DataSectionValidationResult", OXA_SER_FIELD(person),
               OXA_SER_FIELD(contact), OXA_SER_FIELD(internet), OXA_SER_FIELD(business), OXA_SER_FIELD(finance));

OXA_SER_DEFINE(validation::CreditCardSectionValidationResult, "CreditCardSectionValidationResult",
               OXA_SER_FIELD(name), OXA_SER_FIELD(cardType), OXA_SER_FIELD(cardNumber), OXA_SER_FIELD(expDate),
               OXA_SER_FIELD(validationCode), OXA_SER_FIELD(pin), OXA_SER_FIELD(cardHolderName),
               OXA_SER_FIELD(issuingBank), OXA_SER_FIELD(validFrom), OXA_SER_FIELD(customerServicePhone),
               OXA_SER_FIELD(internationalServicePhone), OXA_SER_FIELD(colour));

OXA_SER_DEFINE(validation::BankAccountSectionValidationResult, "BankAccountSectionValidationResult",
               OXA_SER_FIELD(name), OXA_SER_FIELD(bankName), OXA_SER_FIELD(accountNumber),
               OXA_SER_FIELD(accountType), OXA_SER_FIELD(swift), OXA_SER_FIELD(routingNumber),
               OXA_SER_FIELD(accountOwner), OXA_SER_FIELD(pinCode), OXA_SER_FIELD(bankPhone),
               OXA_SER_FIELD(bankAdress), OXA_SER_FIELD(bankBranch));

namespace vlt::bl::entity {

const oxa::SerObjDescriptor* const* EntityDescriptors() noexcept {
    using oxa::GetSerDescriptor;
    static const oxa::SerObjDescriptor* const descriptors[] = {
        GetSerDescriptor<validation::FieldValidationResult>(),
        GetSerDescriptor<validation::GroupValidationResult>(),
        GetSerDescriptor<validation::SecureMemoValidationResult>(),
        GetSerDescriptor<validation::AccountValidationResult>(),
        GetSerDescriptor<validation::WebAccountValidationResult>(),
        GetSerDescriptor<validation::AppAccountValidationResult>(),
        GetSerDescriptor<validation::LoginValidationResult>(),
        GetSerDescriptor<validation::IdentityValidationResult>(),
        GetSerDescriptor<validation::PersonValidationResult>(),
        GetSerDescriptor<validation::ContactValidationResult>(),
        GetSerDescriptor<validation::InternetValidationResult>(),
        GetSerDescriptor<validation::BusinessValidationResult>(),
        GetSerDescriptor<validation::FinanceValidationResult>(),
        GetSerDescriptor<validation::DataSectionValidationResult>(),
        GetSerDescriptor<validation::BankAccountSectionValidationResult>(),
        GetSerDescriptor<validation::CreditCardSectionValidationResult>(),
        GetSerDescriptor<SecureMemoEntity>(),
        GetSerDescriptor<SecureMemoGroupEntity>(),
        GetSerDescriptor<AccountEntity>(),
        GetSerDescriptor<WebAccountEntity>(),
        GetSerDescriptor<AppAccountEntity>(),
        GetSerDescriptor<WebAccountGroupEntity>(),
        GetSerDescriptor<AppAccountGroupEntity>(),
        GetSerDescriptor<LoginEntity>(),
        GetSerDescriptor<Person>(),
        GetSerDescriptor<Contact>(),
        GetSerDescriptor<Internet>(),
        GetSerDescriptor<Business>(),
        GetSerDescriptor<Finance>(),
        GetSerDescriptor<IdentityEntity>(),
        GetSerDescriptor<Identity>(),
        GetSerDescriptor<DataSectionEntity>(),
        GetSerDescriptor<BankAccountSectionEntity>(),
        GetSerDescriptor<CreditCardSectionEntity>(),
        GetSerDescriptor<Selection>(),
        GetSerDescriptor<validation::FieldPolicy>(),
        nullptr,
    };
    return descriptors;
}

}  // namespace vlt::bl::entity
