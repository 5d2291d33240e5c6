// How the web and application account contexts fill a validation result from the accounts
// validator's findings on an account record: every field first valid with the validator's
// policy of it, then, finding by finding in the validator's order, the first field whose
// test holds takes the finding's result (a later finding for a field overwrites an earlier
// one; a finding that no field claims is ignored). For a login, only the findings that carry
// the login's GUID count. The validator's and the helpers' exceptions go on.
#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "bl/account_field_policy.h"
#include "bl/entity/validation_entities.h"
#include "bl/validation_helper.h"
#include "bl/validation_key_paths.h"
#include "validator/iaccounts_validator.h"

namespace vlt::bl::helpers {

// One field of an account's validation result: the member, the test that claims a finding
// for it, and the key path of its policy.
template <class Result>
struct AccountValidationField {
    entity::validation::FieldValidationResult Result::*field;
    bool (*claims)(const vlt::validator::FieldValidationResult& finding);
    entity::validation::helpers::AccountFieldPath path;
};

// Validates the account record into result through the fields, in their order.
template <class Result, class AccountRecord, std::size_t N>
void ValidateAccountRecord(const boost::shared_ptr<vlt::validator::IAccountsValidator>& validator,
                           const boost::shared_ptr<AccountRecord>& account, const AccountValidationField<Result> (&fields)[N],
                           Result& result) {
    namespace helpers = entity::validation::helpers;
    const std::vector<vlt::validator::FieldValidationResult> findings = validator->Validate(account);
    for (const AccountValidationField<Result>& f : fields) {
        (result.*f.field).validationResult = entity::validation::entity_validation_result::Valid;
        (result.*f.field).policy = helpers::GetAccountFieldPolicy(validator, account, f.path);
    }
    for (const vlt::validator::FieldValidationResult& finding : findings) {
        for (const AccountValidationField<Result>& f : fields) {
            if (!f.claims(finding)) continue;
            (result.*f.field).validationResult = helpers::ConvertValidationResult(finding.validationResult);
            break;
        }
    }
}

// Validates the account record and keeps, in result, what concerns the login loginGuid.
// Whether the login belongs to the account is not checked.
template <class AccountRecord>
void ValidateLoginOfAccountRecord(const boost::shared_ptr<vlt::validator::IAccountsValidator>& validator,
                                  const boost::shared_ptr<AccountRecord>& account, const oxa::guid_t& loginGuid,
                                  entity::validation::LoginValidationResult& result) {
    namespace helpers = entity::validation::helpers;
    using Result = entity::validation::LoginValidationResult;
    static constexpr struct {
        entity::validation::FieldValidationResult Result::*field;
        bool (*claims)(const vlt::validator::FieldValidationResult& finding);
        helpers::LoginFieldPath path;
    } kFields[] = {
        {&Result::userName, &helpers::IsResultForUserNameField, &helpers::LoginUserNameKeyPath},
        {&Result::password, &helpers::IsResultForPasswordField, &helpers::LoginPasswordKeyPath},
        {&Result::comment, &helpers::IsResultForCommentField, &helpers::LoginCommentKeyPath},
    };
    const std::vector<vlt::validator::FieldValidationResult> findings = validator->Validate(account);
    for (const auto& f : kFields) {
        (result.*f.field).validationResult = entity::validation::entity_validation_result::Valid;
        (result.*f.field).policy = helpers::GetLoginFieldPolicy(validator, account, loginGuid, f.path);
    }
    for (const vlt::validator::FieldValidationResult& finding : findings) {
        if (!helpers::IsResultForEntity(finding, loginGuid)) continue;
        for (const auto& f : kFields) {
            if (!f.claims(finding)) continue;
            (result.*f.field).validationResult = helpers::ConvertValidationResult(finding.validationResult);
            break;
        }
    }
}

}  // namespace vlt::bl::helpers
