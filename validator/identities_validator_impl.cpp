#include "validator/identities_validator_impl.h"

#include <memory>

#include <boost/make_shared.hpp>

#include "bl/entity/field_type_keys.h"
#include "bl/entity/key_path_names.h"
#include "dao/iidentities_database.h"
#include "dao/iidentity.h"
#include "dao/iidentity_record.h"
#include "dao/iidentity_section.h"
#include "validator/identity_validation_strategies.h"
#include "validator/key_path_walk.h"
#include "validator/validator_exceptions.h"
#include "validator/virtual_identity_record.h"

namespace vlt::validator {

namespace {

namespace names = KeyPathNames;

// The strategy of a section by its stored type.
std::unique_ptr<BaseIdentitySectionValidationStrategy> SectionStrategy(
    const boost::shared_ptr<vlt::dao::IDao>& dao, const vlt::dao::IIdentitySection& section) {
    if (section.GetType() == vlt::dao::IdentityTemplate::Identity::Type)
        return std::make_unique<PersonalIdentitySectionValidationStrategy>(dao);
    return std::make_unique<IdentitySectionValidationStrategy>(dao);
}

std::vector<FieldValidationResult> ValidateRecord(const IdentityRecordValidationStrategy& strategy,
                                                  const boost::shared_ptr<vlt::dao::IIdentityRecord>& record) {
    return ValidateStoredValues(IdentityRecordFieldPolicies, record, IdentityRecordFieldValue,
                                [&](const KeyPathComponent& component, const FieldPolicy& policy,
                                    const std::string& value) {
                                    return strategy.ValidateValue(record, component, policy, value);
                                });
}

std::vector<FieldValidationResult> ValidateSection(const boost::shared_ptr<vlt::dao::IDao>& dao,
                                                   const boost::shared_ptr<vlt::dao::IIdentitySection>& section) {
    const auto strategy = SectionStrategy(dao, *section);
    std::vector<FieldValidationResult> results =
        ValidateStoredValues(strategy->GetFieldPolicyProviders(), section, IdentitySectionFieldValue,
                             [&](const KeyPathComponent& component, const FieldPolicy& policy,
                                 const std::string& value) {
                                 return strategy->ValidateValue(section, component, policy, value);
                             });
    const auto database = dao->GetIdentitiesDatabase();
    const IdentityRecordValidationStrategy recordStrategy(dao);
    for (const vlt::dao::Guid& guid : section->GetRecordGuids(true)) {
        const auto record = database->GetIdentityRecord(guid);
        if (!record) continue;
        AppendNested(results, EntryComponent(names::IdentityRecord, guid), ValidateRecord(recordStrategy, record));
    }
    return results;
}

// What a key path resolves to: the entry at its last level, the component naming the field
// and the field's provider. Exactly one of the three entries is set.
struct Leaf {
    boost::shared_ptr<vlt::dao::IIdentity> identity;
    boost::shared_ptr<vlt::dao::IIdentitySection> section;
    const BaseIdentitySectionValidationStrategy* sectionStrategy = nullptr;
    boost::shared_ptr<vlt::dao::IIdentityRecord> record;
    bool atRecord = false;
    const KeyPathComponent* component = nullptr;
    const IFieldPoliciesProvider* provider = nullptr;
};

// The field component of the last level: exactly one component left, named in table.
const KeyPathComponent& FieldComponent(const KeyPath& path, const FieldPoliciesTable& table,
                                       const IFieldPoliciesProvider*& provider) {
    if (path.components.empty()) throw InvalidPathException();
    const KeyPathComponent& component = path.components.front();
    provider = &FindField(table, component.name);
    return component;
}

// The record that a component names: by "guid" (an empty pointer when none is stored), else
// by "type" (a record of that type with an empty value), else none.
boost::shared_ptr<vlt::dao::IIdentityRecord> ResolveRecord(const boost::shared_ptr<vlt::dao::IDao>& dao,
                                                           const KeyPathComponent& component) {
    const auto guid = component.attributes.find(names::GuidAttribute);
    if (guid != component.attributes.end())
        return dao->GetIdentitiesDatabase()->GetIdentityRecord(boost::any_cast<vlt::dao::Guid>(guid->second));
    const auto type = component.attributes.find(names::TypeAttribute);
    if (type != component.attributes.end())
        return boost::make_shared<VirtualIdentityRecord>(boost::any_cast<std::string>(type->second));
    return {};
}

// Walks path from a section with strategy into leaf; the rest of the path is kept alive in
// rest while the leaf's component points into it.
void WalkSection(const boost::shared_ptr<vlt::dao::IDao>& dao, const boost::shared_ptr<vlt::dao::IIdentitySection>& section,
                 const BaseIdentitySectionValidationStrategy& strategy, const KeyPath& path, KeyPath& rest, Leaf& leaf) {
    if (path.components.size() <= 1) {
        leaf.section = section;
        leaf.sectionStrategy = &strategy;
        leaf.component = &FieldComponent(path, strategy.GetFieldPolicyProviders(), leaf.provider);
        return;
    }
    const KeyPathComponent& head = path.components.front();
    if (head.name != names::IdentityRecord) throw InvalidPathException();
    leaf.record = ResolveRecord(dao, head);
    leaf.atRecord = true;
    rest = RestOf(path);
    if (rest.components.size() > 1) throw UnsupportedOperationException();
    leaf.component = &FieldComponent(rest, IdentityRecordFieldPolicies, leaf.provider);
}

// A path resolved from an identity or a section, with everything the leaf points into.
struct Walk {
    Leaf leaf;
    KeyPath sectionRest;
    KeyPath recordRest;
    boost::shared_ptr<vlt::dao::IIdentitySection> section;
    std::unique_ptr<BaseIdentitySectionValidationStrategy> strategy;
};

void WalkIdentity(const boost::shared_ptr<vlt::dao::IDao>& dao, const boost::shared_ptr<vlt::dao::IIdentity>& identity,
                  const KeyPath& path, Walk& walk) {
    if (path.components.size() <= 1) {
        walk.leaf.identity = identity;
        walk.leaf.component = &FieldComponent(path, IdentityFieldPolicies, walk.leaf.provider);
        return;
    }
    const KeyPathComponent& head = path.components.front();
    if (head.name != names::IdentitySection) throw InvalidPathException();
    walk.section = dao->GetIdentitiesDatabase()->GetIdentitySection(GuidAttribute(head));
    if (!walk.section) throw InvalidPathException();
    walk.strategy = SectionStrategy(dao, *walk.section);
    walk.sectionRest = RestOf(path);
    WalkSection(dao, walk.section, *walk.strategy, walk.sectionRest, walk.recordRest, walk.leaf);
}

void WalkFromSection(const boost::shared_ptr<vlt::dao::IDao>& dao,
                     const boost::shared_ptr<vlt::dao::IIdentitySection>& section, const KeyPath& path, Walk& walk) {
    // Operations on a section itself apply the card and bank-account rules.
    walk.strategy = std::make_unique<IdentitySectionValidationStrategy>(dao);
    WalkSection(dao, section, *walk.strategy, path, walk.recordRest, walk.leaf);
}

FieldPolicy LeafPolicy(const Leaf& leaf) {
    if (leaf.atRecord) return leaf.provider->GetPolicy(leaf.record);
    if (leaf.section) return leaf.provider->GetPolicy(leaf.section);
    return leaf.provider->GetPolicy(leaf.identity);
}

validation_result::Type ValidateLeaf(const boost::shared_ptr<vlt::dao::IDao>& dao, const Leaf& leaf,
                                     const std::string& value) {
    const FieldPolicy policy = LeafPolicy(leaf);
    if (leaf.atRecord)
        return IdentityRecordValidationStrategy(dao).ValidateValue(leaf.record, *leaf.component, policy, value);
    if (leaf.section) return leaf.sectionStrategy->ValidateValue(leaf.section, *leaf.component, policy, value);
    return IdentityValidationStrategy(dao).ValidateValue(leaf.identity, *leaf.component, policy, value);
}

}  // namespace

std::vector<FieldValidationResult> IdentitiesValidatorImpl::Validate(
    const boost::shared_ptr<vlt::dao::IIdentity>& identity) {
    const IdentityValidationStrategy strategy(m_dao);
    std::vector<FieldValidationResult> results =
        ValidateStoredValues(IdentityFieldPolicies, identity, IdentityFieldValue,
                             [&](const KeyPathComponent& component, const FieldPolicy& policy,
                                 const std::string& value) {
                                 return strategy.ValidateValue(identity, component, policy, value);
                             });
    const auto database = m_dao->GetIdentitiesDatabase();
    for (const vlt::dao::Guid& guid : identity->GetSectionGuids(true)) {
        const auto section = database->GetIdentitySection(guid);
        if (!section) continue;
        AppendNested(results, EntryComponent(names::IdentitySection, guid), ValidateSection(m_dao, section));
    }
    return results;
}

std::vector<FieldValidationResult> IdentitiesValidatorImpl::Validate(
    const boost::shared_ptr<vlt::dao::IIdentitySection>& section) {
    return ValidateSection(m_dao, section);
}

validation_result::Type IdentitiesValidatorImpl::ValidateField(const boost::shared_ptr<vlt::dao::IIdentity>& identity,
                                                               const KeyPath& keyPath, const std::string& value) {
    Walk walk;
    WalkIdentity(m_dao, identity, keyPath, walk);
    return ValidateLeaf(m_dao, walk.leaf, value);
}

validation_result::Type IdentitiesValidatorImpl::ValidateField(
    const boost::shared_ptr<vlt::dao::IIdentitySection>& section, const KeyPath& keyPath, const std::string& value) {
    Walk walk;
    WalkFromSection(m_dao, section, keyPath, walk);
    return ValidateLeaf(m_dao, walk.leaf, value);
}

FieldPolicy IdentitiesValidatorImpl::GetFieldPolicy(const boost::shared_ptr<vlt::dao::IIdentity>& identity,
                                                    const KeyPath& keyPath) {
    Walk walk;
    WalkIdentity(m_dao, identity, keyPath, walk);
    return LeafPolicy(walk.leaf);
}

FieldPolicy IdentitiesValidatorImpl::GetFieldPolicy(const boost::shared_ptr<vlt::dao::IIdentitySection>& section,
                                                    const KeyPath& keyPath) {
    Walk walk;
    WalkFromSection(m_dao, section, keyPath, walk);
    return LeafPolicy(walk.leaf);
}

}  // namespace vlt::validator
