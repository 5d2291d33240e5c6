// The validator's root over a vault: the four per-family validators, their identity and
// their lifetime.

#include <gtest/gtest.h>

#include "dao/isecure_memos_database.h"
#include "validator/create_validator.h"
#include "validator/isecure_memos_validator.h"
#include "validator_test_support.h"

namespace {

using validator_test::Path;

class CreateValidatorTest : public validator_test::VaultFixture {};

TEST_F(CreateValidatorTest, HandsOutTheSameFourValidatorsEveryTime) {
    const auto root = vlt::validator::CreateValidator(m_dao);
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->GetAccountsValidator());
    EXPECT_TRUE(root->GetBookmarksValidator());
    EXPECT_TRUE(root->GetSecureMemosValidator());
    EXPECT_TRUE(root->GetIdentitiesValidator());
    EXPECT_EQ(root->GetAccountsValidator(), root->GetAccountsValidator());
    EXPECT_EQ(root->GetIdentitiesValidator(), root->GetIdentitiesValidator());
    // Each root makes its own.
    EXPECT_NE(vlt::validator::CreateValidator(m_dao)->GetAccountsValidator(), root->GetAccountsValidator());
}

TEST_F(CreateValidatorTest, AValidatorOutlivesItsRootAndKeepsTheVaultAlive) {
    boost::shared_ptr<vlt::validator::ISecureMemosValidator> memos =
        vlt::validator::CreateValidator(m_dao)->GetSecureMemosValidator();
    const auto memo = m_dao->GetSecureMemosDatabase()->CreateSecureMemo("memo", {}, {});
    const long before = m_dao.use_count();
    m_dao.reset();
    EXPECT_GE(before, 2);
    EXPECT_EQ(memos->ValidateField(memo, Path("name"), "memo"), vlt::validator::validation_result::Valid);
}

}  // namespace
