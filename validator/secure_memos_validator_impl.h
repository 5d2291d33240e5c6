#pragma once

#include "validator/base_entries_validator_impl.h"
#include "validator/isecure_memos_validator.h"

namespace vlt::validator {

// Secure memos against SecureMemoFieldPolicies, memo groups against
// SecureMemoGroupFieldPolicies (validator/field_policies.h).
class SecureMemosValidatorImpl : public BaseEntriesValidatorImpl<ISecureMemosValidator> {
public:
    using BaseEntriesValidatorImpl::BaseEntriesValidatorImpl;

    std::vector<FieldValidationResult> Validate(const boost::shared_ptr<vlt::dao::ISecureMemo>& memo) override;
    std::vector<FieldValidationResult> Validate(const boost::shared_ptr<vlt::dao::IGroup>& group) override;
    validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::ISecureMemo>& memo,
                                          const KeyPath& keyPath, const std::string& value) override;
    validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IGroup>& group, const KeyPath& keyPath,
                                          const std::string& value) override;
    FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::ISecureMemo>& memo, const KeyPath& keyPath) override;
    FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IGroup>& group, const KeyPath& keyPath) override;
};

}  // namespace vlt::validator
