// The identity record types kept encrypted.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "dao/encrypted_identity_record_types.h"

namespace {

// Read during static initialisation: the set must already be built from its keys.
const std::size_t kSizeAtLoad = vlt::dao::EncryptedIdentityRecordTypes.size();

const char* const kEncrypted[] = {
    "Identity_Internet_SecurityQuestion",
    "Identity_Internet_SecurityAnswer",
    "Identity_CreditCard_CardType",
    "Identity_CreditCard_CardNumber",
    "Identity_CreditCard_ExpDate",
    "Identity_CreditCard_ValidationCode",
    "Identity_CreditCard_Pin",
    "Identity_CreditCard_CardHolderName",
    "Identity_CreditCard_IssuingBank",
    "Identity_CreditCard_ValidFrom",
    "Identity_CreditCard_CustomerServicePhone",
    "Identity_CreditCard_InternationalServicePhone",
    "Identity_CreditCard_Colour",
    "Identity_BankAccount_BankName",
    "Identity_BankAccount_AccountNumber",
    "Identity_BankAccount_AccountType",
    "Identity_BankAccount_Swift",
    "Identity_BankAccount_RoutingNumber",
    "Identity_BankAccount_AccountOwner",
    "Identity_BankAccount_PinCode",
    "Identity_BankAccount_BankPhone",
    "Identity_BankAccount_BankAdress",
    "Identity_BankAccount_BankBranch",
};

TEST(EncryptedIdentityRecordTypes, ExactlyTheSecurityAndSectionFieldKeys) {
    const auto& types = vlt::dao::EncryptedIdentityRecordTypes;
    EXPECT_EQ(kSizeAtLoad, 23u);
    EXPECT_EQ(types.size(), std::size(kEncrypted));

    // Every field-type key: a member exactly when it is one of the listed texts, so section
    // keys, the other internet keys and the person, contact, business, finance, address and
    // bank-card keys are not.
    for (const std::string& key : vlt::bl::entity::FieldTypeKeys) {
        const bool expected = std::find(std::begin(kEncrypted), std::end(kEncrypted), key) != std::end(kEncrypted);
        EXPECT_EQ(types.count(key), expected ? 1u : 0u) << key;
    }
}

TEST(EncryptedIdentityRecordTypes, MembershipIsExactAndCaseSensitive) {
    const auto& types = vlt::dao::EncryptedIdentityRecordTypes;
    for (const char* text : {"identity_creditcard_cardnumber", "IDENTITY_BANKACCOUNT_PINCODE", "Identity_CreditCard_Pin ",
                             "Identity_CreditCard_Pi", "", "BankCard_#_Pin"})
        EXPECT_EQ(types.count(text), 0u) << text;
}

}  // namespace
