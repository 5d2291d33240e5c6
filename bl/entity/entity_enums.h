// The enumerations that entity values carry. Each is a scope E with the enumerators E::Enum
// and the stored form E::Type: an unsigned 32-bit value whose default is 0. A holder passes
// any number through unchanged; the ranges below are those the entity operations write and
// accept when they read stored records.
#pragma once

#include "oxa/rtl/enum_value.h"

namespace vlt::bl::entity {

// How a web account's address is matched against pages: one to one the stored apply type of
// a web site (0 to 7, the most specific match first).
struct UrlApplyType {
    enum Enum : unsigned int {
        Page = 0,
        Folder = 1,
        DomainLevel7 = 2,
        DomainLevel6 = 3,
        DomainLevel5 = 4,
        DomainLevel4 = 5,
        DomainLevel3 = 6,
        DomainLevel2 = 7,
    };
    using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
};

// How an application account's path is matched: one to one the stored apply type (0, 1).
struct PathApplyType {
    enum Enum : unsigned int {
        Path = 0,
        Folder = 1,
    };
    using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
};

// The operating system of an application account: the stored types 1 to 5; None for a
// stored type outside them.
struct OSType {
    enum Enum : unsigned int {
        None = 0,
        First = 1,
        Last = 5,
    };
    using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
};

// Identity fields stored as decimal numbers (0 to Last).
struct Gender {
    enum Enum : unsigned int { First = 0, Last = 2 };
    using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
};

// The spelling of the type name is the one the stored and remote forms use.
struct MartialStatus {
    enum Enum : unsigned int { First = 0, Last = 4 };
    using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
};

struct PaymentMethod {
    enum Enum : unsigned int { First = 0, Last = 5 };
    using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
};

struct CardType {
    enum Enum : unsigned int { First = 0, Last = 14 };
    using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
};

struct BankAccountType {
    enum Enum : unsigned int { First = 0, Last = 3 };
    using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
};

// 0 to 5, or None (0xFFFFFFFF, stored as -1): the card has no colour.
struct CreditCardColor {
    enum Enum : unsigned int { First = 0, Last = 5, None = 0xFFFFFFFFu };
    using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
};

// Identity fields stored through a table of the record layer (dao/identity_value_codes.h):
// value i stands for the i-th entry of the table.

// A primary language identifier (122 entries).
struct Language {
    enum Enum : unsigned int { First = 0, Last = 121 };
    using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
};

// A geographical location identifier (270 entries); None stands for no country.
struct Country {
    enum Enum : unsigned int { None = 0, Last = 269 };
    using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
};

// An offset from UTC in minutes, increasing (34 entries, -720 to 780); Utc is offset 0.
struct TimeZone {
    enum Enum : unsigned int { First = 0, Utc = 14, Last = 33 };
    using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
};

// An ISO 4217 alphabetic code, "AED" (1) to "ZWL" (167) alphabetically; None: no currency.
struct Currency {
    enum Enum : unsigned int { None = 0, Last = 167 };
    using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
};

}  // namespace vlt::bl::entity
