#pragma once

#include "validator/base_entries_validator_impl.h"
#include "validator/field_policies.h"
#include "validator/iaccounts_validator.h"

namespace vlt::validator {

// Web and application accounts against WebAccountFieldPolicies and AppAccountFieldPolicies,
// their logins against LoginFieldPolicies, account groups against AccountGroupFieldPolicies
// (validator/field_policies.h). A "login" or "account_icon" component whose GUID names no
// stored entry is an invalid path.
class AccountsValidatorImpl : public BaseEntriesValidatorImpl<IAccountsValidator> {
public:
    using BaseEntriesValidatorImpl::BaseEntriesValidatorImpl;

    std::vector<FieldValidationResult> Validate(const boost::shared_ptr<vlt::dao::IWebAccount>& account) override;
    std::vector<FieldValidationResult> Validate(const boost::shared_ptr<vlt::dao::IAppAccount>& account) override;
    std::vector<FieldValidationResult> Validate(const boost::shared_ptr<vlt::dao::IWebAccountGroup>& group) override;
    std::vector<FieldValidationResult> Validate(const boost::shared_ptr<vlt::dao::IAppAccountGroup>& group) override;

    validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IWebAccount>& account,
                                          const KeyPath& keyPath, const std::string& value) override;
    validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IAppAccount>& account,
                                          const KeyPath& keyPath, const std::string& value) override;
    validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IWebAccountGroup>& group,
                                          const KeyPath& keyPath, const std::string& value) override;
    validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IAppAccountGroup>& group,
                                          const KeyPath& keyPath, const std::string& value) override;

    FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IWebAccount>& account,
                               const KeyPath& keyPath) override;
    FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IAppAccount>& account,
                               const KeyPath& keyPath) override;
    FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IWebAccountGroup>& group,
                               const KeyPath& keyPath) override;
    FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IAppAccountGroup>& group,
                               const KeyPath& keyPath) override;

private:
    template <class Account>
    std::vector<FieldValidationResult> ValidateAccount(const FieldPoliciesTable& table,
                                                       const boost::shared_ptr<Account>& account);
    template <class Account>
    validation_result::Type ValidateAccountField(const FieldPoliciesTable& table,
                                                 const boost::shared_ptr<Account>& account, const KeyPath& keyPath,
                                                 const std::string& value);
    template <class Account>
    FieldPolicy AccountFieldPolicy(const FieldPoliciesTable& table, const boost::shared_ptr<Account>& account,
                                   const KeyPath& keyPath);
};

}  // namespace vlt::validator
