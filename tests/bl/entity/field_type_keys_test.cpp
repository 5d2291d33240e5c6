// The field-type key table, its key lists and the validator's key-path names.

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bl/entity/field_type_keys.h"
#include "bl/entity/key_path_names.h"

namespace {

using vlt::bl::entity::FieldTypeKeys;
namespace tpl = vlt::dao;

TEST(FieldTypeKeys, TableHoldsEveryKeyOnceInDeclarationOrder) {
    static_assert(FieldTypeKeys.size() == 91);
    EXPECT_EQ(FieldTypeKeys.front().get(), "Ignoreable#");
    EXPECT_EQ(FieldTypeKeys.back().get(), "BankCard_#_Colour");

    struct Sample {
        std::size_t position;
        const char* text;
    };
    const Sample samples[] = {
        {0, "Ignoreable#"},
        {1, "Identity_Person_Title"},
        {7, "Identity_Person_MaritalStatus"},
        {9, "Identity_Person_BirthPlace"},
        {10, "Identity_Contact_MobilePhone"},
        {23, "Identity_Contact_Timezone"},
        {24, "Identity_Internet_FavoriteLogin"},
        {31, "Identity_Internet_SecurityAnswer"},
        {32, "Identity_Business_CompanyName"},
        {39, "Identity_Business_BankAccount"},
        {40, "Identity_Finance_PaymentMethod"},
        {41, "Identity_Finance_Currency"},
        {42, "Identity_Identity"},
        {43, "Identity_CreditCard_CardType"},
        {53, "Identity_CreditCard_Colour"},
        {54, "Identity_CreditCard"},
        {55, "Identity_BankAccount_BankName"},
        {63, "Identity_BankAccount_BankAdress"},
        {64, "Identity_BankAccount_BankBranch"},
        {65, "Identity_BankAccount"},
        {66, "Address_#_FirstName"},
        {77, "Address_#_EMail"},
        {78, "BankCard_#_CardNumber"},
        {83, "BankCard_#_BillingAddress"},
        {90, "BankCard_#_Colour"},
    };
    for (const Sample& s : samples) EXPECT_EQ(FieldTypeKeys[s.position].get(), s.text) << "position " << s.position;

    std::set<std::string> distinct;
    for (const std::string& key : FieldTypeKeys) distinct.insert(key);
    EXPECT_EQ(distinct.size(), FieldTypeKeys.size());
}

// Each group's Keys list is the run of its field keys in the table, in the same order;
// section keys and "Ignoreable#" are in no list.
TEST(FieldTypeKeys, KeyListsAreTheGroupsFieldKeysInOrder) {
    struct Group {
        const char* name;
        const std::vector<std::string>& keys;
        std::size_t first;  // position of the first key in the table
        std::size_t count;
    };
    const Group groups[] = {
        {"Person", tpl::IdentityTemplate::Identity::Person::Keys, 1, 9},
        {"Contact", tpl::IdentityTemplate::Identity::Contact::Keys, 10, 14},
        {"Internet", tpl::IdentityTemplate::Identity::Internet::Keys, 24, 8},
        {"Business", tpl::IdentityTemplate::Identity::Business::Keys, 32, 8},
        {"Finance", tpl::IdentityTemplate::Identity::Finance::Keys, 40, 2},
        {"CreditCard", tpl::IdentityTemplate::CreditCard::Keys, 43, 11},
        {"BankAccount", tpl::IdentityTemplate::BankAccount::Keys, 55, 10},
        {"Address", tpl::AddressTemplate::Keys, 66, 12},
        {"BankCard", tpl::BankCardTemplate::Keys, 78, 13},
    };
    const std::set<std::string> outsideLists = {"Ignoreable#", "Identity_Identity", "Identity_CreditCard",
                                                "Identity_BankAccount"};
    std::size_t listed = 0;
    for (const Group& g : groups) {
        SCOPED_TRACE(g.name);
        ASSERT_EQ(g.keys.size(), g.count);
        for (std::size_t i = 0; i < g.count; ++i) {
            EXPECT_EQ(g.keys[i], FieldTypeKeys[g.first + i].get());
            EXPECT_EQ(outsideLists.count(g.keys[i]), 0u);
        }
        listed += g.count;
    }
    EXPECT_EQ(listed + outsideLists.size(), FieldTypeKeys.size());

    EXPECT_EQ(tpl::IgnoreableKey, "Ignoreable#");
    EXPECT_EQ(tpl::IdentityTemplate::Identity::Type, "Identity_Identity");
    EXPECT_EQ(tpl::IdentityTemplate::CreditCard::Type, "Identity_CreditCard");
    EXPECT_EQ(tpl::IdentityTemplate::BankAccount::Type, "Identity_BankAccount");
    EXPECT_EQ(tpl::BankCardTemplate::Colour, "BankCard_#_Colour");
    EXPECT_EQ(tpl::IdentityTemplate::Identity::Person::Title, "Identity_Person_Title");
}

TEST(KeyPathNames, TextsInDeclarationOrder) {
    namespace names = vlt::validator::KeyPathNames;
    struct Name {
        const std::string& constant;
        const char* text;
    };
    const Name declared[] = {
        {names::Name, "name"},
        {names::Comment, "comment"},
        {names::Icon, "icon"},
        {names::Url, "url"},
        {names::Path, "path"},
        {names::WindowsId, "windows_id"},
        {names::HardwareId, "hardware_id"},
        {names::DeviceName, "device_name"},
        {names::UserName, "user_name"},
        {names::Password, "password"},
        {names::Data, "data"},
        {names::Content, "content"},
        {names::Type, "type"},
        {names::Value, "value"},
        {names::DefaultLogin, "default_login"},
        {names::Login, "login"},
        {names::AccountIcon, "account_icon"},
        {names::IdentitySection, "identity_section"},
        {names::IdentityRecord, "identity_record"},
        {names::GuidAttribute, "guid"},
        {names::TypeAttribute, "type"},
    };
    for (const Name& n : declared) EXPECT_EQ(n.constant, n.text);
}

}  // namespace
