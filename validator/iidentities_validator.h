// The validator of identities, their sections and the sections' records.
//
// Key paths from an identity: [name], [identity_section {guid}, field of the section],
// [identity_section {guid}, identity_record {guid or type}, "type" or "value"]. From a
// section: [name or type], [identity_record {guid or type}, "type" or "value"]. A record
// named by "type" alone need not be stored: a record of that type with an empty value
// stands for it.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dao/entity_interfaces_fwd.h"
#include "validator/validation_model.h"

namespace vlt::validator {

class IIdentitiesValidator {
public:
    // The identity's failed name, then per section not marked deleted (GUID order) its
    // failed fields and those of its records not marked deleted, prefixed with
    // "identity_section" {guid} and "identity_record" {guid}.
    virtual std::vector<FieldValidationResult> Validate(const boost::shared_ptr<vlt::dao::IIdentity>& identity) = 0;
    // The section's failed fields, then those of its records; the section's type chooses the
    // data-section ("Identity_Identity") or the card and bank-account rules.
    virtual std::vector<FieldValidationResult> Validate(
        const boost::shared_ptr<vlt::dao::IIdentitySection>& section) = 0;
    // Whether value would be acceptable for the field that keyPath names. The section forms
    // apply the card and bank-account section rules whatever the section's type.
    virtual validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IIdentity>& identity,
                                                  const KeyPath& keyPath, const std::string& value) = 0;
    virtual validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IIdentitySection>& section,
                                                  const KeyPath& keyPath, const std::string& value) = 0;
    virtual FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IIdentity>& identity,
                                       const KeyPath& keyPath) = 0;
    virtual FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IIdentitySection>& section,
                                       const KeyPath& keyPath) = 0;

protected:
    // Destroyed through the shared pointer that made it.
    ~IIdentitiesValidator() = default;
};

}  // namespace vlt::validator
