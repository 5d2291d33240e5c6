// The entity values of identities: the summary in which identities are listed, the full
// identity with its personal data section and its bank-account and credit-card sections.
// Every field of a section part except the GUIDs and the section names is optional: absent
// means that the identity holds no value for it (present but empty is a value).
#pragma once

#include <cstdint>

#include "bl/entity/entity_enums.h"
#include "oxa/rtl/datetime.h"
#include "oxa/rtl/guid.h"
#include "oxa/rtl/optional.h"
#include "oxa/rtl/ser_descriptor_macros.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/vector.h"

namespace vlt::bl::entity {

using OptionalText = oxa::optional_t<oxa::string16_t>;
using OptionalDateTime = oxa::optional_t<oxa::datetime_t>;

struct Person {
    OptionalText title;
    OptionalText firstName;
    OptionalText lastName;
    OptionalText middleName;
    oxa::optional_t<Gender::Type> gender;
    oxa::optional_t<Language::Type> language;
    oxa::optional_t<MartialStatus::Type> maritalStatus;
    OptionalDateTime birthDate;
    OptionalText birthPlace;
};

struct Contact {
    OptionalText mobilePhone;
    OptionalText homePhone;
    OptionalText faxNumber;
    OptionalText eMail;
    oxa::optional_t<bool> hideEMail;
    oxa::optional_t<bool> receiveNews;
    oxa::optional_t<Country::Type> country;
    OptionalText state;
    OptionalText city;
    OptionalText zip;
    OptionalText address1;
    OptionalText address2;
    OptionalText website;
    oxa::optional_t<TimeZone::Type> timezone;
};

struct Internet {
    OptionalText favoriteLogin;
    OptionalText yahooId;
    OptionalText msnId;
    OptionalText aolName;
    OptionalText skypeName;
    OptionalText icqName;
    OptionalText securityQuestion;
    OptionalText securityAnswer;
};

struct Business {
    OptionalText companyName;
    OptionalText department;
    OptionalText jobTitle;
    OptionalText workPhone;
    OptionalText companyWeb;
    OptionalText vatNumber;
    OptionalText companyId;
    OptionalText bankAccount;
};

struct Finance {
    oxa::optional_t<PaymentMethod::Type> paymentMethod;
    oxa::optional_t<Currency::Type> currency;
};

// The personal data of an identity; its five parts are always present.
struct DataSectionEntity {
    oxa::guid_t guid;
    oxa::guid_t identityGuid;
    Person person;
    Contact contact;
    Internet internet;
    Business business;
    Finance finance;
};

struct CreditCardSectionEntity {
    oxa::guid_t guid;
    oxa::guid_t identityGuid;
    oxa::string16_t name;
    oxa::optional_t<CardType::Type> cardType;
    OptionalText cardNumber;
    OptionalDateTime expDate;
    OptionalText validationCode;
    OptionalText pin;
    OptionalText cardHolderName;
    OptionalText issuingBank;
    OptionalDateTime validFrom;
    OptionalText customerServicePhone;
    OptionalText internationalServicePhone;
    oxa::optional_t<CreditCardColor::Type> colour;
};

struct BankAccountSectionEntity {
    oxa::guid_t guid;
    oxa::guid_t identityGuid;
    oxa::string16_t name;
    OptionalText bankName;
    OptionalText accountNumber;
    oxa::optional_t<BankAccountType::Type> accountType;
    OptionalText swift;
    OptionalText routingNumber;
    OptionalText accountOwner;
    OptionalText pinCode;
    OptionalText bankPhone;
    // The spelling is the one the stored and remote forms use.
    OptionalText bankAdress;
    OptionalText bankBranch;
};

// An identity as it is listed.
struct IdentityEntity {
    oxa::guid_t guid;
    oxa::string16_t name;
    bool isActive = false;
};

// A whole identity: at most one data section, any number of the other two kinds.
struct Identity : IdentityEntity {
    oxa::optional_t<DataSectionEntity> data;
    oxa::types::vector_t<BankAccountSectionEntity> bankAccounts;
    oxa::types::vector_t<CreditCardSectionEntity> creditCards;
};

}  // namespace vlt::bl::entity

OXA_SER_DECLARE(vlt::bl::entity::Person, 0x1c890262u);
OXA_SER_DECLARE(vlt::bl::entity::Contact, 0x56906796u);
OXA_SER_DECLARE(vlt::bl::entity::Internet, 0x4d873c3fu);
OXA_SER_DECLARE(vlt::bl::entity::Business, 0x39a71256u);
OXA_SER_DECLARE(vlt::bl::entity::Finance, 0xd4da6b4eu);
OXA_SER_DECLARE(vlt::bl::entity::DataSectionEntity, 0xd36775f2u);
OXA_SER_DECLARE(vlt::bl::entity::CreditCardSectionEntity, 0xae5917ccu);
OXA_SER_DECLARE(vlt::bl::entity::BankAccountSectionEntity, 0x8873ed0eu);
OXA_SER_DECLARE(vlt::bl::entity::IdentityEntity, 0xa6cf3cbau);
OXA_SER_DECLARE(vlt::bl::entity::Identity, 0x5be195aau);
