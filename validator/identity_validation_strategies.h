// The rules of the three levels of an identity: the identity (name unique among the
// identities), its sections (the data section "Identity_Identity": one per identity, its
// name free; card and bank-account sections: name unique among the identity's sections of
// the same type) and the records of the sections (the value's policy by the record type).
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "dao/entity_interfaces_fwd.h"
#include "validator/base_entry_validation_strategy.h"
#include "validator/field_policies.h"
#include "validator/key_path.h"

namespace vlt::validator {

// The stored text of an identity, section or record field; InvalidPathException for a name
// the level does not have. A record value comes decrypted.
std::string IdentityFieldValue(const vlt::dao::IIdentity& identity, const std::string& field);
std::string IdentitySectionFieldValue(const vlt::dao::IIdentitySection& section, const std::string& field);
std::string IdentityRecordFieldValue(const vlt::dao::IIdentityRecord& record, const std::string& field);

class IdentityValidationStrategy : public BaseEntryValidationStrategy {
public:
    using BaseEntryValidationStrategy::BaseEntryValidationStrategy;

    // The name check in the third position.
    validation_result::Type ValidateValue(const boost::shared_ptr<vlt::dao::IIdentity>& identity,
                                          const KeyPathComponent& component, const FieldPolicy& policy,
                                          const std::string& value) const;
    // component "name" only.
    bool IsNameUnique(const boost::shared_ptr<vlt::dao::IIdentity>& identity, const KeyPathComponent& component,
                      const std::string& value) const;
};

// The two kinds of section; a section whose identity is not stored has nothing to conflict
// with.
class BaseIdentitySectionValidationStrategy : public BaseEntryValidationStrategy {
public:
    using BaseEntryValidationStrategy::BaseEntryValidationStrategy;
    virtual ~BaseIdentitySectionValidationStrategy() = default;

    virtual const FieldPoliciesTable& GetFieldPolicyProviders() const = 0;
    virtual validation_result::Type ValidateValue(const boost::shared_ptr<vlt::dao::IIdentitySection>& section,
                                                  const KeyPathComponent& component, const FieldPolicy& policy,
                                                  const std::string& value) const = 0;
};

// Card and bank-account sections: the name check in the first position.
class IdentitySectionValidationStrategy : public BaseIdentitySectionValidationStrategy {
public:
    using BaseIdentitySectionValidationStrategy::BaseIdentitySectionValidationStrategy;

    const FieldPoliciesTable& GetFieldPolicyProviders() const override;
    validation_result::Type ValidateValue(const boost::shared_ptr<vlt::dao::IIdentitySection>& section,
                                          const KeyPathComponent& component, const FieldPolicy& policy,
                                          const std::string& value) const override;
    // component "name" only: no other section of the identity with the same stored type,
    // not marked deleted, has the name value.
    bool IsNameUnique(const boost::shared_ptr<vlt::dao::IIdentitySection>& section,
                      const KeyPathComponent& component, const std::string& value) const;
};

// The data section: the type check in the second position.
class PersonalIdentitySectionValidationStrategy : public BaseIdentitySectionValidationStrategy {
public:
    using BaseIdentitySectionValidationStrategy::BaseIdentitySectionValidationStrategy;

    const FieldPoliciesTable& GetFieldPolicyProviders() const override;
    validation_result::Type ValidateValue(const boost::shared_ptr<vlt::dao::IIdentitySection>& section,
                                          const KeyPathComponent& component, const FieldPolicy& policy,
                                          const std::string& value) const override;
    // component "type" only: the identity holds no other section of this section's stored
    // type, those marked deleted included.
    bool IsUnique(const boost::shared_ptr<vlt::dao::IIdentitySection>& section, const KeyPathComponent& component,
                  const std::string& value) const;
};

// Records: the type check (always unique) in the second position.
class IdentityRecordValidationStrategy : public BaseEntryValidationStrategy {
public:
    using BaseEntryValidationStrategy::BaseEntryValidationStrategy;

    validation_result::Type ValidateValue(const boost::shared_ptr<vlt::dao::IIdentityRecord>& record,
                                          const KeyPathComponent& component, const FieldPolicy& policy,
                                          const std::string& value) const;
    // component "type" only.
    static bool IsUnique(const KeyPathComponent& component);
};

}  // namespace vlt::validator
