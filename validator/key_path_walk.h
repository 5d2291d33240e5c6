// The steps that every per-kind validator takes along a key path and over a field table:
// finding a field's provider, reading a component's attributes, prefixing the results of a
// nested entry, and validating every field of a stored entry.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <openssl/crypto.h>

#include "dao/guid.h"
#include "dao/idatabase_entry.h"
#include "validator/field_policies.h"
#include "validator/key_path.h"
#include "validator/validation_model.h"

namespace vlt::validator {

// map.at(key), with the text "map::at:  key not found" for a missing key whatever the
// standard library writes.
template <class Map>
const typename Map::mapped_type& MapAt(const Map& map, const typename Map::key_type& key) {
    const auto found = map.find(key);
    if (found == map.end()) throw std::out_of_range("map::at:  key not found");
    return found->second;
}

// The provider of the field name in table; InvalidPathException when the table has none.
const IFieldPoliciesProvider& FindField(const FieldPoliciesTable& table, const std::string& name);

// The one component of path: InvalidPathException for an empty path,
// UnsupportedOperationException for two or more components.
const KeyPathComponent& SingleComponent(const KeyPath& path);

// InvalidPathException unless component is named name.
void RequireName(const KeyPathComponent& component, const std::string& name);

// The GUID in the component's "guid" attribute: std::out_of_range "map::at:  key not found"
// without one, boost::bad_any_cast when it holds no boost::uuids::uuid.
vlt::dao::Guid GuidAttribute(const KeyPathComponent& component);

// Components 2 to n of path.
KeyPath RestOf(const KeyPath& path);

// A component that names the nested entry guid: {name, "guid" = guid}.
KeyPathComponent EntryComponent(const std::string& name, const vlt::dao::Guid& guid);

// Appends the results of a nested entry to results, each path prefixed with head.
void AppendNested(std::vector<FieldValidationResult>& results, const KeyPathComponent& head,
                  const std::vector<FieldValidationResult>& nested);

// The result of check (value) -> validation_result::Type on value, which is wiped afterwards:
// the stored values read for a check may be passwords, memo contents or card numbers.
template <class Check>
validation_result::Type CheckAndWipe(std::string value, Check check) {
    struct Wipe {
        std::string& text;
        ~Wipe() { OPENSSL_cleanse(text.data(), text.size()); }
    } const wipe{value};
    return check(static_cast<const std::string&>(value));
}

// Every field of table on entry, in table order: the field's policy for entry, then
// check (component, policy) -> validation_result::Type; each failed field as a result whose
// path is the field's one component (no attributes).
template <class Check>
std::vector<FieldValidationResult> ValidateFields(const FieldPoliciesTable& table,
                                                  const boost::shared_ptr<vlt::dao::IDatabaseEntry>& entry,
                                                  Check check) {
    std::vector<FieldValidationResult> results;
    for (const auto& [name, provider] : table) {
        const FieldPolicy policy = provider->GetPolicy(entry);
        KeyPathComponent component{name, {}};
        const validation_result::Type result = check(static_cast<const KeyPathComponent&>(component), policy);
        if (result != validation_result::Valid) results.push_back({result, KeyPath{{std::move(component)}}});
    }
    return results;
}

// Every field of table on entity with its stored value: valueOf (entity, field name) reads
// the value, validateValue (component, policy, value) checks it; the value is wiped after.
template <class Entity, class ValueOf, class ValidateValue>
std::vector<FieldValidationResult> ValidateStoredValues(const FieldPoliciesTable& table,
                                                        const boost::shared_ptr<Entity>& entity, ValueOf valueOf,
                                                        ValidateValue validateValue) {
    return ValidateFields(table, entity, [&](const KeyPathComponent& component, const FieldPolicy& policy) {
        return CheckAndWipe(valueOf(*entity, component.name),
                            [&](const std::string& value) { return validateValue(component, policy, value); });
    });
}

// The policy of the one field that path names in table (SingleComponent, FindField).
FieldPolicy SingleFieldPolicy(const FieldPoliciesTable& table, const boost::shared_ptr<vlt::dao::IDatabaseEntry>& entry,
                              const KeyPath& path);

// validateValue (component, policy, value) for the one field that path names in table.
template <class ValidateValue>
validation_result::Type ValidateSingleField(const FieldPoliciesTable& table,
                                            const boost::shared_ptr<vlt::dao::IDatabaseEntry>& entry,
                                            const KeyPath& path, const std::string& value,
                                            ValidateValue validateValue) {
    const KeyPathComponent& component = SingleComponent(path);
    return validateValue(component, FindField(table, component.name).GetPolicy(entry), value);
}

}  // namespace vlt::validator
