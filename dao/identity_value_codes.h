#pragma once

#include <cstdint>
#include <string>

namespace vlt::dao {

// The enumerated fields of identity records and their stored text. An entity holds each
// value as an unsigned 32-bit number; CreditCardColor's "no colour" is 0xFFFFFFFF (-1).
//
// Numeric codes store the value as a decimal number; list codes store the list's entry at
// the value's position (a language or country number, a UTC offset in minutes, a currency
// code). These texts are the stored form in the vault and in its cloud copy.
enum class IdentityEnum {
    Gender,           // "Identity_Person_Gender", 0 to 2
    MartialStatus,    // "Identity_Person_MaritalStatus", 0 to 4
    PaymentMethod,    // "Identity_Finance_PaymentMethod", 0 to 5
    BankAccountType,  // "Identity_BankAccount_AccountType", 0 to 3
    CardType,         // "Identity_CreditCard_CardType", 0 to 14
    CreditCardColor,  // "Identity_CreditCard_Colour", -1 to 5
    Language,         // "Identity_Person_Language", 0 to 121 (language numbers)
    Country,          // "Identity_Contact_Country", 0 to 269 (country numbers, value 0 is -1)
    TimeZone,         // "Identity_Contact_Timezone", 0 to 33 (UTC offsets in minutes)
    Currency,         // "Identity_Finance_Currency", 0 to 167 (value 0 is the empty text)
};

// The field-type key under which the enumeration is stored.
const char* FieldTypeKeyOf(IdentityEnum kind);

// The stored text of value; std::bad_cast when the value is outside the enumeration.
std::string EnumToString(IdentityEnum kind, std::uint32_t value);

// Reads a stored text; value changes only on success. Numeric and number-list codes read a
// signed 32-bit decimal (optional sign; otherwise boost::bad_lexical_cast) and fail with
// std::bad_cast outside the range or list; CreditCardColor reads the empty text as -1.
// Currency compares the text exactly with its list (std::bad_cast when none matches).
void StringToEnum(IdentityEnum kind, const std::string& text, std::uint32_t& value);

// Plain signed 32-bit integers: signed decimal text, read without a range check.
std::string EnumToString(std::int32_t value);
void StringToEnum(const std::string& text, std::int32_t& value);

}  // namespace vlt::dao
