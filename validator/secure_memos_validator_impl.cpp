#include "validator/secure_memos_validator_impl.h"

#include "bl/entity/key_path_names.h"
#include "dao/igroup.h"
#include "dao/isecure_memo.h"
#include "validator/field_policies.h"
#include "validator/key_path_walk.h"
#include "validator/secure_memo_validation_strategies.h"
#include "validator/validator_exceptions.h"

namespace vlt::validator {

namespace {

// The stored text of a memo field; the content decrypted.
std::string MemoValue(const vlt::dao::ISecureMemo& memo, const std::string& field) {
    if (field == KeyPathNames::Name) return memo.GetName();
    if (field == KeyPathNames::Content) return memo.GetContent();
    throw InvalidPathException();
}

std::string GroupValue(const vlt::dao::IGroup& group, const std::string& field) {
    if (field == KeyPathNames::Name) return group.GetName();
    throw InvalidPathException();
}

}  // namespace

std::vector<FieldValidationResult> SecureMemosValidatorImpl::Validate(
    const boost::shared_ptr<vlt::dao::ISecureMemo>& memo) {
    const SecureMemoValidationStrategy strategy(m_dao);
    return ValidateStoredValues(SecureMemoFieldPolicies, memo, MemoValue,
                                [&](const KeyPathComponent& component, const FieldPolicy& policy,
                                    const std::string& value) {
                                    return strategy.ValidateValue(memo, component, policy, value);
                                });
}

std::vector<FieldValidationResult> SecureMemosValidatorImpl::Validate(const boost::shared_ptr<vlt::dao::IGroup>& group) {
    const SecureMemoGroupValidationStrategy strategy(m_dao);
    return ValidateStoredValues(SecureMemoGroupFieldPolicies, group, GroupValue,
                                [&](const KeyPathComponent& component, const FieldPolicy& policy,
                                    const std::string& value) {
                                    return strategy.ValidateValue(group, component, policy, value);
                                });
}

validation_result::Type SecureMemosValidatorImpl::ValidateField(const boost::shared_ptr<vlt::dao::ISecureMemo>& memo,
                                                                const KeyPath& keyPath, const std::string& value) {
    const SecureMemoValidationStrategy strategy(m_dao);
    return ValidateSingleField(SecureMemoFieldPolicies, memo, keyPath, value,
                               [&](const KeyPathComponent& component, const FieldPolicy& policy,
                                   const std::string& candidate) {
                                   return strategy.ValidateValue(memo, component, policy, candidate);
                               });
}

validation_result::Type SecureMemosValidatorImpl::ValidateField(const boost::shared_ptr<vlt::dao::IGroup>& group,
                                                                const KeyPath& keyPath, const std::string& value) {
    const SecureMemoGroupValidationStrategy strategy(m_dao);
    return ValidateSingleField(SecureMemoGroupFieldPolicies, group, keyPath, value,
                               [&](const KeyPathComponent& component, const FieldPolicy& policy,
                                   const std::string& candidate) {
                                   return strategy.ValidateValue(group, component, policy, candidate);
                               });
}

FieldPolicy SecureMemosValidatorImpl::GetFieldPolicy(const boost::shared_ptr<vlt::dao::ISecureMemo>& memo,
                                                     const KeyPath& keyPath) {
    return SingleFieldPolicy(SecureMemoFieldPolicies, memo, keyPath);
}

FieldPolicy SecureMemosValidatorImpl::GetFieldPolicy(const boost::shared_ptr<vlt::dao::IGroup>& group,
                                                     const KeyPath& keyPath) {
    return SingleFieldPolicy(SecureMemoGroupFieldPolicies, group, keyPath);
}

}  // namespace vlt::validator
