#pragma once

#include "validator/base_entries_validator_impl.h"
#include "validator/iidentities_validator.h"

namespace vlt::validator {

// Identities against IdentityFieldPolicies, their sections by type against
// PersonalIdentitySectionFieldPolicies or IdentitySectionFieldPolicies, and the sections'
// records against IdentityRecordFieldPolicies (validator/field_policies.h). An
// "identity_section" component whose GUID names no stored section is an invalid path.
class IdentitiesValidatorImpl : public BaseEntriesValidatorImpl<IIdentitiesValidator> {
public:
    using BaseEntriesValidatorImpl::BaseEntriesValidatorImpl;

    std::vector<FieldValidationResult> Validate(const boost::shared_ptr<vlt::dao::IIdentity>& identity) override;
    std::vector<FieldValidationResult> Validate(const boost::shared_ptr<vlt::dao::IIdentitySection>& section) override;
    validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IIdentity>& identity,
                                          const KeyPath& keyPath, const std::string& value) override;
    validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IIdentitySection>& section,
                                          const KeyPath& keyPath, const std::string& value) override;
    FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IIdentity>& identity,
                               const KeyPath& keyPath) override;
    FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IIdentitySection>& section,
                               const KeyPath& keyPath) override;
};

}  // namespace vlt::validator
