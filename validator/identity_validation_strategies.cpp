#include "validator/identity_validation_strategies.h"

#include "bl/entity/key_path_names.h"
#include "dao/iidentities_database.h"
#include "dao/iidentity.h"
#include "dao/iidentity_record.h"
#include "dao/iidentity_section.h"
#include "validator/key_path_walk.h"
#include "validator/validator_exceptions.h"

namespace vlt::validator {

namespace {

namespace names = KeyPathNames;

const UniquenessCheck kNone;

}  // namespace

std::string IdentityFieldValue(const vlt::dao::IIdentity& identity, const std::string& field) {
    if (field == names::Name) return identity.GetName();
    throw InvalidPathException();
}

std::string IdentitySectionFieldValue(const vlt::dao::IIdentitySection& section, const std::string& field) {
    if (field == names::Name) return section.GetName();
    if (field == names::Type) return section.GetType();
    throw InvalidPathException();
}

std::string IdentityRecordFieldValue(const vlt::dao::IIdentityRecord& record, const std::string& field) {
    if (field == names::Type) return record.GetType();
    if (field == names::Value) return record.GetValue();
    throw InvalidPathException();
}

validation_result::Type IdentityValidationStrategy::ValidateValue(
    const boost::shared_ptr<vlt::dao::IIdentity>& identity, const KeyPathComponent& component,
    const FieldPolicy& policy, const std::string& value) const {
    const UniquenessCheck name = [this, identity, component](const std::string& candidate) {
        return IsNameUnique(identity, component, candidate);
    };
    return Validate(policy, value, kNone, kNone, name);
}

bool IdentityValidationStrategy::IsNameUnique(const boost::shared_ptr<vlt::dao::IIdentity>& identity,
                                              const KeyPathComponent& component, const std::string& value) const {
    RequireName(component, names::Name);
    return IsSoleHolder(m_dao->GetIdentitiesDatabase()->FindIdentityGuidsByName(value, true), identity->GetGuid());
}

const FieldPoliciesTable& IdentitySectionValidationStrategy::GetFieldPolicyProviders() const {
    return IdentitySectionFieldPolicies;
}

validation_result::Type IdentitySectionValidationStrategy::ValidateValue(
    const boost::shared_ptr<vlt::dao::IIdentitySection>& section, const KeyPathComponent& component,
    const FieldPolicy& policy, const std::string& value) const {
    const UniquenessCheck name = [this, section, component](const std::string& candidate) {
        return IsNameUnique(section, component, candidate);
    };
    return Validate(policy, value, name, kNone, kNone);
}

bool IdentitySectionValidationStrategy::IsNameUnique(const boost::shared_ptr<vlt::dao::IIdentitySection>& section,
                                                     const KeyPathComponent& component,
                                                     const std::string& value) const {
    RequireName(component, names::Name);
    const auto database = m_dao->GetIdentitiesDatabase();
    const auto identity = database->GetIdentity(section->GetIdentity());
    if (!identity) return true;
    const vlt::dao::Guid own = section->GetGuid();
    const std::string type = section->GetType();
    for (const vlt::dao::Guid& guid : identity->GetSectionGuids(false)) {
        if (guid == own) continue;
        const auto other = database->GetIdentitySection(guid);
        if (!other || other->GetType() != type) continue;
        if (other->GetName() == value && !other->IsDeleted()) return false;
    }
    return true;
}

const FieldPoliciesTable& PersonalIdentitySectionValidationStrategy::GetFieldPolicyProviders() const {
    return PersonalIdentitySectionFieldPolicies;
}

validation_result::Type PersonalIdentitySectionValidationStrategy::ValidateValue(
    const boost::shared_ptr<vlt::dao::IIdentitySection>& section, const KeyPathComponent& component,
    const FieldPolicy& policy, const std::string& value) const {
    const UniquenessCheck type = [this, section, component](const std::string& candidate) {
        return IsUnique(section, component, candidate);
    };
    return Validate(policy, value, kNone, type, kNone);
}

bool PersonalIdentitySectionValidationStrategy::IsUnique(const boost::shared_ptr<vlt::dao::IIdentitySection>& section,
                                                         const KeyPathComponent& component,
                                                         const std::string&) const {
    RequireName(component, names::Type);
    const auto identity = m_dao->GetIdentitiesDatabase()->GetIdentity(section->GetIdentity());
    if (!identity) return true;
    return IsSoleHolder(identity->GetSectionGuidsByType(section->GetType(), false), section->GetGuid());
}

validation_result::Type IdentityRecordValidationStrategy::ValidateValue(
    const boost::shared_ptr<vlt::dao::IIdentityRecord>&, const KeyPathComponent& component,
    const FieldPolicy& policy, const std::string& value) const {
    const UniquenessCheck type = [component](const std::string&) { return IsUnique(component); };
    return Validate(policy, value, kNone, type, kNone);
}

bool IdentityRecordValidationStrategy::IsUnique(const KeyPathComponent& component) {
    RequireName(component, names::Type);
    return true;
}

}  // namespace vlt::validator
