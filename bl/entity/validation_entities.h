// The outcome of validating an entity, field by field, as the contexts answer it: for each
// field the result and the policy that the validator applies to it. Each result structure
// holds one FieldValidationResult per validated field, named after the field.
#pragma once

#include <cstdint>

#include "oxa/rtl/enum_value.h"
#include "oxa/rtl/ser_descriptor_macros.h"

namespace vlt::bl::entity::validation {

// The result for one field; the validator's results have the same values.
struct entity_validation_result {
    enum Enum : unsigned int {
        Valid = 0,
        InvalidFormat = 1,
        Required = 2,
        TooShort = 3,
        TooLong = 4,
        NotUnique = 5,
    };
    using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
};

// The format a field must have; the validator's formats have the same values and checks.
struct field_format {
    enum Enum : unsigned int {
        None = 0,
        // Two decimal integers joined by a vertical bar.
        IntegerPair = 1,
        // 1 to 255 bytes containing an at sign.
        Email = 2,
        // Word characters, the blank and a fixed set of punctuation marks only.
        AllowedCharacters = 3,
        Url = 4,
        // Accepted without a check.
        Unchecked = 5,
    };
    using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
};

struct FieldPolicy {
    std::uint32_t minLength = 0;
    std::uint32_t maxLength = 0;
    field_format::Type fieldFormat;
    // 1: the value must be unique; 0: no such rule.
    std::uint32_t fieldUniqueness = 0;
};

struct FieldValidationResult {
    entity_validation_result::Type validationResult;
    FieldPolicy policy;
};

struct AccountValidationResult {
    FieldValidationResult name;
    FieldValidationResult comment;
    FieldValidationResult icon;
};

struct WebAccountValidationResult : AccountValidationResult {
    FieldValidationResult url;
};

struct AppAccountValidationResult : AccountValidationResult {
    FieldValidationResult path;
    FieldValidationResult windowId;
    FieldValidationResult hardwareId;
    FieldValidationResult deviceName;
};

struct LoginValidationResult {
    // The result for the login entity's "login" field.
    FieldValidationResult userName;
    FieldValidationResult password;
    FieldValidationResult comment;
};

// Web account, application account and secure memo groups.
struct GroupValidationResult {
    FieldValidationResult name;
};

struct SecureMemoValidationResult {
    FieldValidationResult name;
    FieldValidationResult content;
};

struct IdentityValidationResult {
    FieldValidationResult name;
};

struct PersonValidationResult {
    FieldValidationResult title;
    FieldValidationResult firstName;
    FieldValidationResult lastName;
    FieldValidationResult middleName;
    FieldValidationResult gender;
    FieldValidationResult language;
    FieldValidationResult maritalStatus;
    FieldValidationResult birthDate;
    FieldValidationResult birthPlace;
};

struct ContactValidationResult {
    FieldValidationResult mobilePhone;
    FieldValidationResult homePhone;
    FieldValidationResult faxNumber;
    FieldValidationResult eMail;
    FieldValidationResult hideEMail;
    FieldValidationResult receiveNews;
    FieldValidationResult country;
    FieldValidationResult state;
    FieldValidationResult city;
    FieldValidationResult zip;
    FieldValidationResult address1;
    FieldValidationResult address2;
    FieldValidationResult website;
    FieldValidationResult timezone;
};

struct InternetValidationResult {
    FieldValidationResult favoriteLogin;
    FieldValidationResult yahooId;
    FieldValidationResult msnId;
    FieldValidationResult aolName;
    FieldValidationResult skypeName;
    FieldValidationResult icqName;
    FieldValidationResult securityQuestion;
    FieldValidationResult securityAnswer;
};

struct BusinessValidationResult {
    FieldValidationResult companyName;
    FieldValidationResult department;
    FieldValidationResult jobTitle;
    FieldValidationResult workPhone;
    FieldValidationResult companyWeb;
    FieldValidationResult vatNumber;
    FieldValidationResult companyId;
    FieldValidationResult bankAccount;
};

struct FinanceValidationResult {
    FieldValidationResult paymentMethod;
    FieldValidationResult currency;
};

struct DataSectionValidationResult {
    PersonValidationResult person;
    ContactValidationResult contact;
    InternetValidationResult internet;
    BusinessValidationResult business;
    FinanceValidationResult finance;
};

struct CreditCardSectionValidationResult {
    FieldValidationResult name;
    FieldValidationResult cardType;
    FieldValidationResult cardNumber;
    FieldValidationResult expDate;
    FieldValidationResult validationCode;
    FieldValidationResult pin;
    FieldValidationResult cardHolderName;
    FieldValidationResult issuingBank;
    FieldValidationResult validFrom;
    FieldValidationResult customerServicePhone;
    FieldValidationResult internationalServicePhone;
    FieldValidationResult colour;
};

struct BankAccountSectionValidationResult {
    FieldValidationResult name;
    FieldValidationResult bankName;
    FieldValidationResult accountNumber;
    FieldValidationResult accountType;
    FieldValidationResult swift;
    FieldValidationResult routingNumber;
    FieldValidationResult accountOwner;
    FieldValidationResult pinCode;
    FieldValidationResult bankPhone;
    FieldValidationResult bankAdress;
    FieldValidationResult bankBranch;
};

}  // namespace vlt::bl::entity::validation

OXA_SER_DECLARE(vlt::bl::entity::validation::FieldPolicy, 0xe6fd1d65u);
OXA_SER_DECLARE(vlt::bl::entity::validation::FieldValidationResult, 0x2bbedf76u);
OXA_SER_DECLARE(vlt::bl::entity::validation::AccountValidationResult, 0x5cce999au);
OXA_SER_DECLARE(vlt::bl::entity::validation::WebAccountValidationResult, 0xe9d95e27u);
OXA_SER_DECLARE(vlt::bl::entity::validation::AppAccountValidationResult, 0xdc249647u);
OXA_SER_DECLARE(vlt::bl::entity::validation::LoginValidationResult, 0xccc9f2e7u);
OXA_SER_DECLARE(vlt::bl::entity::validation::GroupValidationResult, 0xa93c8d86u);
OXA_SER_DECLARE(vlt::bl::entity::validation::SecureMemoValidationResult, 0x826ce056u);
OXA_SER_DECLARE(vlt::bl::entity::validation::IdentityValidationResult, 0x2f124a70u);
OXA_SER_DECLARE(vlt::bl::entity::validation::PersonValidationResult, 0x97597240u);
OXA_SER_DECLARE(vlt::bl::entity::validation::ContactValidationResult, 0x275eb87eu);
OXA_SER_DECLARE(vlt::bl::entity::validation::InternetValidationResult, 0x3f5c20deu);
OXA_SER_DECLARE(vlt::bl::entity::validation::BusinessValidationResult, 0x09f9eba6u);
OXA_SER_DECLARE(vlt::bl::entity::validation::FinanceValidationResult, 0xd6a41673u);
OXA_SER_DECLARE(vlt::bl::entity::validation::DataSectionValidationResult, 0x7b5c5dabu);
OXA_SER_DECLARE(vlt::bl::entity::validation::CreditCardSectionValidationResult, 0xe79c1374u);
OXA_SER_DECLARE(vlt::bl::entity::validation::BankAccountSectionValidationResult, 0x3e711704u);
