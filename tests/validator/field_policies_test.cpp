// The field tables and the policy of identity record values by record type.

#include <set>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "bl/entity/field_type_keys.h"
#include "dao/iidentities_database.h"
#include "dao/iidentity.h"
#include "dao/iidentity_record.h"
#include "dao/isecure_memos_database.h"
#include "validator/field_policies.h"
#include "validator_test_support.h"

namespace {

using namespace vlt::validator;
namespace format = field_format;
namespace keys = vlt::dao::IdentityTemplate;

void ExpectPolicy(const FieldPolicy& actual, const FieldPolicy& expected, const std::string& what) {
    EXPECT_EQ(actual.minLength, expected.minLength) << what;
    EXPECT_EQ(actual.maxLength, expected.maxLength) << what;
    EXPECT_EQ(actual.fieldFormat, expected.fieldFormat) << what;
    EXPECT_EQ(actual.fieldUniqueness, expected.fieldUniqueness) << what;
}

TEST(FieldPoliciesTest, TablesHoldTheirFieldsInNameOrder) {
    struct Case {
        const char* table;
        const FieldPoliciesTable& fields;
        std::vector<std::pair<std::string, FieldPolicy>> expected;
    };
    const std::vector<Case> cases = {
        {"web account", WebAccountFieldPolicies,
         {{"comment", {0, 2048, format::None, 0}}, {"icon", {0, 8192, format::None, 0}},
          {"name", {1, 256, format::None, 1}}, {"url", {1, 2048, format::Url, 3}}}},
        {"application account", AppAccountFieldPolicies,
         {{"comment", {0, 2048, format::None, 0}}, {"device_name", {1, 256, format::None, 0}},
          {"hardware_id", {1, 256, format::None, 0}}, {"icon", {0, 8192, format::None, 0}},
          {"name", {1, 256, format::None, 3}}, {"path", {1, 256, format::FilePath, 3}},
          {"windows_id", {0, 256, format::None, 0}}}},
        {"login", LoginFieldPolicies,
         {{"comment", {0, 256, format::None, 0}}, {"password", {1, 256, format::None, 0}},
          {"user_name", {1, 256, format::None, 2}}}},
        {"account icon", AccountIconFieldPolicies, {}},
        {"account group", AccountGroupFieldPolicies, {{"name", {1, 256, format::None, 1}}}},
        {"bookmark", BookmarkFieldPolicies,
         {{"name", {1, 256, format::None, 1}}, {"url", {1, 2048, format::Url, 0}}}},
        {"bookmark group", BookmarkGroupFieldPolicies, {{"name", {1, 256, format::None, 0}}}},
        {"secure memo", SecureMemoFieldPolicies,
         {{"content", {0, 4096, format::None, 0}}, {"name", {1, 256, format::None, 1}}}},
        {"secure memo group", SecureMemoGroupFieldPolicies, {{"name", {1, 256, format::None, 1}}}},
        {"identity", IdentityFieldPolicies, {{"name", {1, 256, format::None, 3}}}},
        {"personal section", PersonalIdentitySectionFieldPolicies,
         {{"name", {0, 256, format::None, 0}}, {"type", {1, 256, format::None, 2}}}},
        {"other section", IdentitySectionFieldPolicies,
         {{"name", {1, 256, format::None, 1}}, {"type", {1, 256, format::None, 0}}}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.fields.size(), c.expected.size()) << c.table;
        auto field = c.fields.begin();
        for (const auto& [name, policy] : c.expected) {
            EXPECT_EQ(field->first, name) << c.table;
            ExpectPolicy(field->second->GetPolicy({}), policy, std::string(c.table) + " " + name);
            ++field;
        }
    }
}

TEST(FieldPoliciesTest, EveryIdentityRecordKeyHasAPolicyAndNoOtherKeyHasOne) {
    std::set<std::string> expected;
    for (const auto* list : {&keys::Identity::Person::Keys, &keys::Identity::Contact::Keys,
                             &keys::Identity::Internet::Keys, &keys::Identity::Business::Keys,
                             &keys::Identity::Finance::Keys, &keys::CreditCard::Keys, &keys::BankAccount::Keys})
        expected.insert(list->begin(), list->end());
    ASSERT_EQ(expected.size(), 62u);
    std::set<std::string> actual;
    for (const auto& [type, policy] : IdentityRecordTypePolicies) {
        actual.insert(type);
        EXPECT_EQ(policy.minLength, 0u) << type;
        EXPECT_EQ(policy.fieldUniqueness, 0u) << type;
    }
    EXPECT_EQ(actual, expected);
}

class IdentityRecordPolicyTest : public validator_test::VaultFixture {
protected:
    boost::shared_ptr<vlt::dao::IIdentityRecord> Record(const std::string& type) {
        const auto identities = m_dao->GetIdentitiesDatabase();
        const auto identity = identities->CreateIdentity("id", {});
        const auto section = identity->GetSectionGuidByType(keys::Identity::Type, true);
        return identities->CreateIdentityRecord(type, "", section, {});
    }
    const IFieldPoliciesProvider& Value() const { return *IdentityRecordFieldPolicies.at("value"); }
};

TEST_F(IdentityRecordPolicyTest, ValuePolicyFollowsTheRecordType) {
    struct Case {
        std::string type;
        FieldPolicy expected;
    };
    const std::vector<Case> cases = {
        {keys::Identity::Contact::EMail, {0, 512, format::Email, 0}},
        {keys::Identity::Person::BirthDate, {0, 32, format::IntegerPair, 0}},
        {keys::Identity::Contact::MobilePhone, {0, 32, format::RestrictedText, 0}},
        {keys::Identity::Business::CompanyWeb, {0, 512, format::Url, 0}},
        {keys::BankAccount::BankAdress, {0, 256, format::None, 0}},
    };
    for (const Case& c : cases) ExpectPolicy(Value().GetPolicy(Record(c.type)), c.expected, c.type);
    ExpectPolicy(IdentityRecordFieldPolicies.at("type")->GetPolicy(Record(keys::Identity::Contact::City)),
                 {1, 256, format::None, 2}, "type");
}

TEST_F(IdentityRecordPolicyTest, ValuePolicyOfAnythingButAnIdentityRecordFails) {
    EXPECT_THROW(Value().GetPolicy({}), std::bad_cast);
    EXPECT_THROW(Value().GetPolicy(m_dao->GetSecureMemosDatabase()->CreateSecureMemo("memo", {}, {})), std::bad_cast);
    try {
        Value().GetPolicy(Record(vlt::dao::AddressTemplate::City));
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "map::at:  key not found");
    }
}

}  // namespace
