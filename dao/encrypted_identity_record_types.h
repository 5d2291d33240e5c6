// The identity record types whose values are kept encrypted in identity_records.value, on
// top of the page encryption of the whole file: the two internet security keys and every
// field key of the credit-card and bank-account sections. The identity record entity
// decrypts a member type's value on reading, encrypts it on writing, re-encodes a non-empty
// value when a change of type crosses the set, and re-encrypts only member types at a change
// of password. Membership is exact and case-sensitive; section keys are not members.
#pragma once

#include <set>
#include <string>

#include "bl/entity/field_type_keys.h"

namespace vlt::dao {

// Built at load from the key lists, which are initialised before it (inline variables of an
// earlier header), and never changed.
inline const std::set<std::string> EncryptedIdentityRecordTypes = [] {
    std::set<std::string> types;
    types.insert(IdentityTemplate::Identity::Internet::SecurityQuestion);
    types.insert(IdentityTemplate::Identity::Internet::SecurityAnswer);
    types.insert(IdentityTemplate::CreditCard::Keys.begin(), IdentityTemplate::CreditCard::Keys.end());
    types.insert(IdentityTemplate::BankAccount::Keys.begin(), IdentityTemplate::BankAccount::Keys.end());
    return types;
}();

}  // namespace vlt::dao
