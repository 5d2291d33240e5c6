// Field-type keys: the type texts that label the stored records of identity, address and
// bank-card fields, and the section kinds of an identity. They are the stored form in the
// vault and in its cloud copy and are compared byte for byte.
//
// Each key is a constant named after the last part of its text; each group's Keys lists its
// field keys in order (a section key is in no list). The constants are inline variables of
// this header: one copy per module, built at load in declaration order before any later
// static object of a translation unit that includes this header (such as a set built from
// the lists), and destroyed at unload in reverse order.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vlt::dao {

// A key outside every group and every key list.
inline const std::string IgnoreableKey = "Ignoreable#";

namespace IdentityTemplate {
namespace Identity {

namespace Person {
inline const std::string Title = "Identity_Person_Title";
inline const std::string FirstName = "Identity_Person_FirstName";
inline const std::string LastName = "Identity_Person_LastName";
inline const std::string MiddleName = "Identity_Person_MiddleName";
inline const std::string Gender = "Identity_Person_Gender";
inline const std::string Language = "Identity_Person_Language";
inline const std::string MaritalStatus = "Identity_Person_MaritalStatus";
inline const std::string BirthDate = "Identity_Person_BirthDate";
inline const std::string BirthPlace = "Identity_Person_BirthPlace";
inline const std::vector<std::string> Keys = {
    Title, FirstName, LastName, MiddleName, Gender, Language, MaritalStatus, BirthDate, BirthPlace
};
}  // namespace Person

namespace Contact {
inline const std::string MobilePhone = "Identity_Contact_MobilePhone";
inline const std::string HomePhone = "Identity_Contact_HomePhone";
inline const std::string FaxNumber = "Identity_Contact_FaxNumber";
inline const std::string EMail = "Identity_Contact_EMail";
inline const std::string HideEMail = "Identity_Contact_HideEMail";
inline const std::string ReceiveNews = "Identity_Contact_ReceiveNews";
inline const std::string Country = "Identity_Contact_Country";
inline const std::string State = "Identity_Contact_State";
inline const std::string City = "Identity_Contact_City";
inline const std::string Zip = "Identity_Contact_Zip";
inline const std::string Address1 = "Identity_Contact_Address1";
inline const std::string Address2 = "Identity_Contact_Address2";
inline const std::string Website = "Identity_Contact_Website";
inline const std::string Timezone = "Identity_Contact_Timezone";
inline const std::vector<std::string> Keys = {
    MobilePhone, HomePhone, FaxNumber, EMail, HideEMail, ReceiveNews, Country, State, City, Zip, Address1,
    Address2, Website, Timezone
};
}  // namespace Contact

namespace Internet {
inline const std::string FavoriteLogin = "Identity_Internet_FavoriteLogin";
inline const std::string YahooId = "Identity_Internet_YahooId";
inline const std::string MsnId = "Identity_Internet_MsnId";
inline const std::string AolName = "Identity_Internet_AolName";
inline const std::string SkypeName = "Identity_Internet_SkypeName";
inline const std::string IcqName = "Identity_Internet_IcqName";
inline const std::string SecurityQuestion = "Identity_Internet_SecurityQuestion";
inline const std::string SecurityAnswer = "Identity_Internet_SecurityAnswer";
inline const std::vector<std::string> Keys = {
    FavoriteLogin, YahooId, MsnId, AolName, SkypeName, IcqName, SecurityQuestion, SecurityAnswer
};
}  // namespace Internet

namespace Business {
inline const std::string CompanyName = "Identity_Business_CompanyName";
inline const std::string Department = "Identity_Business_Department";
inline const std::string JobTitle = "Identity_Business_JobTitle";
inline const std::string WorkPhone = "Identity_Business_WorkPhone";
inline const std::string CompanyWeb = "Identity_Business_CompanyWeb";
inline const std::string VatNumber = "Identity_Business_VatNumber";
inline const std::string CompanyId = "Identity_Business_CompanyId";
inline const std::string BankAccount = "Identity_Business_BankAccount";
inline const std::vector<std::string> Keys = {
    CompanyName, Department, JobTitle, WorkPhone, CompanyWeb, VatNumber, CompanyId, BankAccount
};
}  // namespace Business

namespace Finance {
inline const std::string PaymentMethod = "Identity_Finance_PaymentMethod";
inline const std::string Currency = "Identity_Finance_Currency";
inline const std::vector<std::string> Keys = {
    PaymentMethod, Currency
};
}  // namespace Finance

// Section key of an identity's data section (person, contact, internet, business and
// finance fields).
inline const std::string Type = "Identity_Identity";

}  // namespace Identity

namespace CreditCard {
inline const std::string CardType = "Identity_CreditCard_CardType";
inline const std::string CardNumber = "Identity_CreditCard_CardNumber";
inline const std::string ExpDate = "Identity_CreditCard_ExpDate";
inline const std::string ValidationCode = "Identity_CreditCard_ValidationCode";
inline const std::string Pin = "Identity_CreditCard_Pin";
inline const std::string CardHolderName = "Identity_CreditCard_CardHolderName";
inline const std::string IssuingBank = "Identity_CreditCard_IssuingBank";
inline const std::string ValidFrom = "Identity_CreditCard_ValidFrom";
inline const std::string CustomerServicePhone = "Identity_CreditCard_CustomerServicePhone";
inline const std::string InternationalServicePhone = "Identity_CreditCard_InternationalServicePhone";
inline const std::string Colour = "Identity_CreditCard_Colour";
// Section key of a credit-card section.
inline const std::string Type = "Identity_CreditCard";
inline const std::vector<std::string> Keys = {
    CardType, CardNumber, ExpDate, ValidationCode, Pin, CardHolderName, IssuingBank, ValidFrom,
    CustomerServicePhone, InternationalServicePhone, Colour
};
}  // namespace CreditCard

namespace BankAccount {
inline const std::string BankName = "Identity_BankAccount_BankName";
inline const std::string AccountNumber = "Identity_BankAccount_AccountNumber";
inline const std::string AccountType = "Identity_BankAccount_AccountType";
inline const std::string Swift = "Identity_BankAccount_Swift";
inline const std::string RoutingNumber = "Identity_BankAccount_RoutingNumber";
inline const std::string AccountOwner = "Identity_BankAccount_AccountOwner";
inline const std::string PinCode = "Identity_BankAccount_PinCode";
inline const std::string BankPhone = "Identity_BankAccount_BankPhone";
inline const std::string BankAdress = "Identity_BankAccount_BankAdress";
inline const std::string BankBranch = "Identity_BankAccount_BankBranch";
// Section key of a bank-account section.
inline const std::string Type = "Identity_BankAccount";
inline const std::vector<std::string> Keys = {
    BankName, AccountNumber, AccountType, Swift, RoutingNumber, AccountOwner, PinCode, BankPhone, BankAdress,
    BankBranch
};
}  // namespace BankAccount
}  // namespace IdentityTemplate

namespace AddressTemplate {
inline const std::string FirstName = "Address_#_FirstName";
inline const std::string LastName = "Address_#_LastName";
inline const std::string MiddleName = "Address_#_MiddleName";
inline const std::string MobilePhone = "Address_#_MobilePhone";
inline const std::string HomePhone = "Address_#_HomePhone";
inline const std::string City = "Address_#_City";
inline const std::string State = "Address_#_State";
inline const std::string Country = "Address_#_Country";
inline const std::string Zip = "Address_#_Zip";
inline const std::string Address1 = "Address_#_Address1";
inline const std::string Address2 = "Address_#_Address2";
inline const std::string EMail = "Address_#_EMail";
inline const std::vector<std::string> Keys = {
    FirstName, LastName, MiddleName, MobilePhone, HomePhone, City, State, Country, Zip, Address1, Address2,
    EMail
};
}  // namespace AddressTemplate

namespace BankCardTemplate {
inline const std::string CardNumber = "BankCard_#_CardNumber";
inline const std::string CardType = "BankCard_#_CardType";
inline const std::string CardHolderName = "BankCard_#_CardHolderName";
inline const std::string ValidationCode = "BankCard_#_ValidationCode";
inline const std::string ExpDate = "BankCard_#_ExpDate";
inline const std::string BillingAddress = "BankCard_#_BillingAddress";
inline const std::string Pin = "BankCard_#_Pin";
inline const std::string Comment = "BankCard_#_Comment";
inline const std::string IssuingBank = "BankCard_#_IssuingBank";
inline const std::string ValidFrom = "BankCard_#_ValidFrom";
inline const std::string CustomerServicePhone = "BankCard_#_CustomerServicePhone";
inline const std::string InternationalServicePhone = "BankCard_#_InternationalServicePhone";
inline const std::string Colour = "BankCard_#_Colour";
inline const std::vector<std::string> Keys = {
    CardNumber, CardType, CardHolderName, ValidationCode, ExpDate, BillingAddress, Pin, Comment, IssuingBank,
    ValidFrom, CustomerServicePhone, InternationalServicePhone, Colour
};
}  // namespace BankCardTemplate

}  // namespace vlt::dao

namespace vlt::bl::entity {

inline constexpr std::size_t kFieldTypeKeyCount = 91;

// Every field-type key in declaration order: "Ignoreable#", the person, contact, internet,
// business and finance keys, "Identity_Identity", the credit-card keys and
// "Identity_CreditCard", the bank-account keys and "Identity_BankAccount", then the address
// and bank-card keys.
inline constexpr std::array<std::reference_wrapper<const std::string>, kFieldTypeKeyCount> FieldTypeKeys = {
    std::cref(vlt::dao::IgnoreableKey),
    std::cref(vlt::dao::IdentityTemplate::Identity::Person::Title),
    std::cref(vlt::dao::IdentityTemplate::Identity::Person::FirstName),
    std::cref(vlt::dao::IdentityTemplate::Identity::Person::LastName),
    std::cref(vlt::dao::IdentityTemplate::Identity::Person::MiddleName),
    std::cref(vlt::dao::IdentityTemplate::Identity::Person::Gender),
    std::cref(vlt::dao::IdentityTemplate::Identity::Person::Language),
    std::cref(vlt::dao::IdentityTemplate::Identity::Person::MaritalStatus),
    std::cref(vlt::dao::IdentityTemplate::Identity::Person::BirthDate),
    std::cref(vlt::dao::IdentityTemplate::Identity::Person::BirthPlace),
    std::cref(vlt::dao::IdentityTemplate::Identity::Contact::MobilePhone),
    std::cref(vlt::dao::IdentityTemplate::Identity::Contact::HomePhone),
    std::cref(vlt::dao::IdentityTemplate::Identity::Contact::FaxNumber),
    std::cref(vlt::dao::IdentityTemplate::Identity::Contact::EMail),
    std::cref(vlt::dao::IdentityTemplate::Identity::Contact::HideEMail),
    std::cref(vlt::dao::IdentityTemplate::Identity::Contact::ReceiveNews),
    std::cref(vlt::dao::IdentityTemplate::Identity::Contact::Country),
    std::cref(vlt::dao::IdentityTemplate::Identity::Contact::State),
    std::cref(vlt::dao::IdentityTemplate::Identity::Contact::City),
    std::cref(vlt::dao::IdentityTemplate::Identity::Contact::Zip),
    std::cref(vlt::dao::IdentityTemplate::Identity::Contact::Address1),
    std::cref(vlt::dao::IdentityTemplate::Identity::Contact::Address2),
    std::cref(vlt::dao::IdentityTemplate::Identity::Contact::Website),
    std::cref(vlt::dao::IdentityTemplate::Identity::Contact::Timezone),
    std::cref(vlt::dao::IdentityTemplate::Identity::Internet::FavoriteLogin),
    std::cref(vlt::dao::IdentityTemplate::Identity::Internet::YahooId),
    std::cref(vlt::dao::IdentityTemplate::Identity::Internet::MsnId),
    std::cref(vlt::dao::IdentityTemplate::Identity::Internet::AolName),
    std::cref(vlt::dao::IdentityTemplate::Identity::Internet::SkypeName),
    std::cref(vlt::dao::IdentityTemplate::Identity::Internet::IcqName),
    std::cref(vlt::dao::IdentityTemplate::Identity::Internet::SecurityQuestion),
    std::cref(vlt::dao::IdentityTemplate::Identity::Internet::SecurityAnswer),
    std::cref(vlt::dao::IdentityTemplate::Identity::Business::CompanyName),
    std::cref(vlt::dao::IdentityTemplate::Identity::Business::Department),
    std::cref(vlt::dao::IdentityTemplate::Identity::Business::JobTitle),
    std::cref(vlt::dao::IdentityTemplate::Identity::Business::WorkPhone),
    std::cref(vlt::dao::IdentityTemplate::Identity::Business::CompanyWeb),
    std::cref(vlt::dao::IdentityTemplate::Identity::Business::VatNumber),
    std::cref(vlt::dao::IdentityTemplate::Identity::Business::CompanyId),
    std::cref(vlt::dao::IdentityTemplate::Identity::Business::BankAccount),
    std::cref(vlt::dao::IdentityTemplate::Identity::Finance::PaymentMethod),
    std::cref(vlt::dao::IdentityTemplate::Identity::Finance::Currency),
    std::cref(vlt::dao::IdentityTemplate::Identity::Type),
    std::cref(vlt::dao::IdentityTemplate::CreditCard::CardType),
    std::cref(vlt::dao::IdentityTemplate::CreditCard::CardNumber),
    std::cref(vlt::dao::IdentityTemplate::CreditCard::ExpDate),
    std::cref(vlt::dao::IdentityTemplate::CreditCard::ValidationCode),
    std::cref(vlt::dao::IdentityTemplate::CreditCard::Pin),
    std::cref(vlt::dao::IdentityTemplate::CreditCard::CardHolderName),
    std::cref(vlt::dao::IdentityTemplate::CreditCard::IssuingBank),
    std::cref(vlt::dao::IdentityTemplate::CreditCard::ValidFrom),
    std::cref(vlt::dao::IdentityTemplate::CreditCard::CustomerServicePhone),
    std::cref(vlt::dao::IdentityTemplate::CreditCard::InternationalServicePhone),
    std::cref(vlt::dao::IdentityTemplate::CreditCard::Colour),
    std::cref(vlt::dao::IdentityTemplate::CreditCard::Type),
    std::cref(vlt::dao::IdentityTemplate::BankAccount::BankName),
    std::cref(vlt::dao::IdentityTemplate::BankAccount::AccountNumber),
    std::cref(vlt::dao::IdentityTemplate::BankAccount::AccountType),
    std::cref(vlt::dao::IdentityTemplate::BankAccount::Swift),
    std::cref(vlt::dao::IdentityTemplate::BankAccount::RoutingNumber),
    std::cref(vlt::dao::IdentityTemplate::BankAccount::AccountOwner),
    std::cref(vlt::dao::IdentityTemplate::BankAccount::PinCode),
    std::cref(vlt::dao::IdentityTemplate::BankAccount::BankPhone),
    std::cref(vlt::dao::IdentityTemplate::BankAccount::BankAdress),
    std::cref(vlt::dao::IdentityTemplate::BankAccount::BankBranch),
    std::cref(vlt::dao::IdentityTemplate::BankAccount::Type),
    std::cref(vlt::dao::AddressTemplate::FirstName),
    std::cref(vlt::dao::AddressTemplate::LastName),
    std::cref(vlt::dao::AddressTemplate::MiddleName),
    std::cref(vlt::dao::AddressTemplate::MobilePhone),
    std::cref(vlt::dao::AddressTemplate::HomePhone),
    std::cref(vlt::dao::AddressTemplate::City),
    std::cref(vlt::dao::AddressTemplate::State),
    std::cref(vlt::dao::AddressTemplate::Country),
    std::cref(vlt::dao::AddressTemplate::Zip),
    std::cref(vlt::dao::AddressTemplate::Address1),
    std::cref(vlt::dao::AddressTemplate::Address2),
    std::cref(vlt::dao::AddressTemplate::EMail),
    std::cref(vlt::dao::BankCardTemplate::CardNumber),
    std::cref(vlt::dao::BankCardTemplate::CardType),
    std::cref(vlt::dao::BankCardTemplate::CardHolderName),
    std::cref(vlt::dao::BankCardTemplate::ValidationCode),
    std::cref(vlt::dao::BankCardTemplate::ExpDate),
    std::cref(vlt::dao::BankCardTemplate::BillingAddress),
    std::cref(vlt::dao::BankCardTemplate::Pin),
    std::cref(vlt::dao::BankCardTemplate::Comment),
    std::cref(vlt::dao::BankCardTemplate::IssuingBank),
    std::cref(vlt::dao::BankCardTemplate::ValidFrom),
    std::cref(vlt::dao::BankCardTemplate::CustomerServicePhone),
    std::cref(vlt::dao::BankCardTemplate::InternationalServicePhone),
    std::cref(vlt::dao::BankCardTemplate::Colour)
};

}  // namespace vlt::bl::entity
