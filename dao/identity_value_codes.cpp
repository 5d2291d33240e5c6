#include "dao/identity_value_codes.h"

#include <array>
#include <typeinfo>

#include <boost/lexical_cast.hpp>

namespace vlt::dao {

namespace {

// Primary language identifiers, 0 meaning neutral.
constexpr std::array<std::int32_t, 122> kLanguages = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,  13,  14,  15,  16,  17,  18,  19,  20,  21,  22,  23,  24,
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  50,  52,
    53, 54, 55, 56, 57, 58, 59, 60, 62, 63, 64, 65, 66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,
    79, 80, 81, 82, 83, 84, 86, 87, 89, 90, 91, 92, 93,  94,  95,  97,  98,  99,  100, 101, 103, 104, 106, 107, 108,
    109, 110, 111, 112, 115, 117, 120, 122, 124, 126, 128, 129, 130, 131, 132, 133, 134, 135, 136, 140, 145, 146};

// Geographical location identifiers, -1 meaning none.
constexpr std::array<std::int32_t, 270> kCountries = {
    -1,  2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  14,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,
    27,  28,  29,  30,  32,  34,  35,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  49,  50,  51,  54,  55,  56,
    57,  59,  61,  62,  63,  65,  66,  67,  68,  69,  70,  71,  72,  73,  75,  77,  78,  80,  81,  84,  86,  87,  88,
    89,  90,  91,  93,  94,  98,  99,  100, 101, 103, 104, 106, 108, 109, 110, 111, 113, 114, 116, 117, 118, 119, 121,
    122, 124, 125, 126, 127, 129, 130, 131, 133, 134, 136, 137, 138, 139, 140, 141, 142, 143, 145, 146, 147, 148, 149,
    151, 152, 154, 156, 157, 158, 159, 160, 162, 163, 164, 165, 166, 167, 168, 173, 174, 175, 176, 177, 178, 180, 181,
    182, 183, 184, 185, 187, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207,
    208, 209, 210, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 227, 228, 231, 232, 233, 234,
    235, 236, 237, 238, 239, 240, 241, 242, 244, 245, 246, 247, 248, 249, 251, 252, 253, 254, 257, 258, 259, 260, 261,
    263, 264, 269, 270, 271, 273, 276, 300, 301, 302, 303, 304, 305, 306, 307, 309, 310, 311, 312, 313, 314, 315, 317,
    318, 319, 321, 322, 323, 324, 325, 326, 327, 328, 329, 330, 331, 332, 334, 335, 336, 337, 338, 339, 340, 341, 342,
    343, 346, 347, 348, 349, 351, 352, 15126, 19618, 21242, 30967, 31706, 7299303, 10028789, 161832015, 161832256,
    161832258};

// UTC offsets in minutes; value 14 is UTC.
constexpr std::array<std::int32_t, 34> kTimeZones = {-720, -660, -600, -540, -480, -420, -360, -300, -270,
                                                     -240, -210, -180, -120, -60,  0,    60,   120,  180,
                                                     210,  240,  270,  300,  330,  345,  360,  390,  420,
                                                     480,  540,  570,  600,  660,  720,  780};

// ISO 4217 alphabetic codes after the empty text (no currency).
constexpr std::array<const char*, 168> kCurrencies = {
    "",    "AED", "AFN", "ALL", "AMD", "ANG", "AOA", "ARS", "AUD", "AWG", "AZN", "BAM", "BBD", "BDT", "BGN", "BHD",
    "BIF", "BMD", "BND", "BOB", "BOV", "BRL", "BSD", "BTN", "BWP", "BYR", "BZD", "CAD", "CDF", "CHE", "CHF", "CHW",
    "CLF", "CLP", "CNY", "COP", "COU", "CRC", "CUC", "CUP", "CVE", "CZK", "DJF", "DKK", "DOP", "DZD", "EGP", "ERN",
    "ETB", "EUR", "FJD", "FKP", "GBP", "GEL", "GHS", "GIP", "GMD", "GNF", "GTQ", "GYD", "HKD", "HNL", "HRK", "HTG",
    "HUF", "IDR", "ILS", "INR", "IQD", "IRR", "ISK", "JMD", "JOD", "JPY", "KES", "KGS", "KHR", "KMF", "KPW", "KRW",
    "KWD", "KYD", "KZT", "LAK", "LBP", "LKR", "LRD", "LSL", "LTL", "LVL", "LYD", "MAD", "MDL", "MGA", "MKD", "MMK",
    "MNT", "MOP", "MRO", "MUR", "MVR", "MWK", "MXN", "MXV", "MYR", "MZN", "NAD", "NGN", "NIO", "NOK", "NPR", "NZD",
    "OMR", "PAB", "PEN", "PGK", "PHP", "PKR", "PLN", "PYG", "QAR", "RON", "RSD", "RUB", "RWF", "SAR", "SBD", "SCR",
    "SDG", "SEK", "SGD", "SHP", "SLL", "SOS", "SRD", "SSP", "STD", "SYP", "SZL", "THB", "TJS", "TMT", "TND", "TOP",
    "TRY", "TTD", "TWD", "TZS", "UAH", "UGX", "USD", "UYI", "UYU", "UZS", "VEF", "VND", "VUV", "WST", "XAF", "XCD",
    "XFU", "XOF", "XPF", "XSU", "YER", "ZAR", "ZMW", "ZWL"};

struct NumericRange {
    std::int32_t low;
    std::int32_t high;
};

bool NumericRangeOf(IdentityEnum kind, NumericRange& range) {
    switch (kind) {
    case IdentityEnum::Gender: range = {0, 2}; return true;
    case IdentityEnum::MartialStatus: range = {0, 4}; return true;
    case IdentityEnum::PaymentMethod: range = {0, 5}; return true;
    case IdentityEnum::BankAccountType: range = {0, 3}; return true;
    case IdentityEnum::CardType: range = {0, 14}; return true;
    case IdentityEnum::CreditCardColor: range = {-1, 5}; return true;
    default: return false;
    }
}

template <std::size_t N>
std::string ListEntry(const std::array<std::int32_t, N>& list, std::uint32_t value) {
    if (value >= N) throw std::bad_cast();
    return std::to_string(list[value]);
}

template <std::size_t N>
std::uint32_t ListPosition(const std::array<std::int32_t, N>& list, std::int32_t number) {
    for (std::size_t i = 0; i < N; ++i) {
        if (list[i] == number) return static_cast<std::uint32_t>(i);
    }
    throw std::bad_cast();
}

}  // namespace

const char* FieldTypeKeyOf(IdentityEnum kind) {
    switch (kind) {
    case IdentityEnum::Gender: return "Identity_Person_Gender";
    case IdentityEnum::MartialStatus: return "Identity_Person_MaritalStatus";
    case IdentityEnum::PaymentMethod: return "Identity_Finance_PaymentMethod";
    case IdentityEnum::BankAccountType: return "Identity_BankAccount_AccountType";
    case IdentityEnum::CardType: return "Identity_CreditCard_CardType";
    case IdentityEnum::CreditCardColor: return "Identity_CreditCard_Colour";
    case IdentityEnum::Language: return "Identity_Person_Language";
    case IdentityEnum::Country: return "Identity_Contact_Country";
    case IdentityEnum::TimeZone: return "Identity_Contact_Timezone";
    case IdentityEnum::Currency: return "Identity_Finance_Currency";
    }
    return "";
}

std::string EnumToString(IdentityEnum kind, std::uint32_t value) {
    NumericRange range{};
    if (NumericRangeOf(kind, range)) {
        const std::int32_t number = static_cast<std::int32_t>(value);
        if (number < range.low || number > range.high) throw std::bad_cast();
        return std::to_string(number);
    }
    switch (kind) {
    case IdentityEnum::Language: return ListEntry(kLanguages, value);
    case IdentityEnum::Country: return ListEntry(kCountries, value);
    case IdentityEnum::TimeZone: return ListEntry(kTimeZones, value);
    case IdentityEnum::Currency:
        if (value >= kCurrencies.size()) throw std::bad_cast();
        return kCurrencies[value];
    default: throw std::bad_cast();
    }
}

void StringToEnum(IdentityEnum kind, const std::string& text, std::uint32_t& value) {
    if (kind == IdentityEnum::Currency) {
        for (std::size_t i = 0; i < kCurrencies.size(); ++i) {
            if (text == kCurrencies[i]) {
                value = static_cast<std::uint32_t>(i);
                return;
            }
        }
        throw std::bad_cast();
    }
    if (kind == IdentityEnum::CreditCardColor && text.empty()) {
        value = static_cast<std::uint32_t>(-1);
        return;
    }
    const std::int32_t number = boost::lexical_cast<std::int32_t>(text);
    NumericRange range{};
    if (NumericRangeOf(kind, range)) {
        if (number < range.low || number > range.high) throw std::bad_cast();
        value = static_cast<std::uint32_t>(number);
        return;
    }
    switch (kind) {
    case IdentityEnum::Language: value = ListPosition(kLanguages, number); return;
    case IdentityEnum::Country: value = ListPosition(kCountries, number); return;
    case IdentityEnum::TimeZone: value = ListPosition(kTimeZones, number); return;
    default: throw std::bad_cast();
    }
}

std::string EnumToString(std::int32_t value) { return std::to_string(value); }

void StringToEnum(const std::string& text, std::int32_t& value) { value = boost::lexical_cast<std::int32_t>(text); }

}  // namespace vlt::dao
