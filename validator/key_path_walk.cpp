#include "validator/key_path_walk.h"

#include <boost/any.hpp>

#include "bl/entity/key_path_names.h"
#include "validator/validator_exceptions.h"

namespace vlt::validator {

const IFieldPoliciesProvider& FindField(const FieldPoliciesTable& table, const std::string& name) {
    const auto found = table.find(name);
    if (found == table.end()) throw InvalidPathException();
    return *found->second;
}

const KeyPathComponent& SingleComponent(const KeyPath& path) {
    if (path.components.empty()) throw InvalidPathException();
    if (path.components.size() > 1) throw UnsupportedOperationException();
    return path.components.front();
}

FieldPolicy SingleFieldPolicy(const FieldPoliciesTable& table, const boost::shared_ptr<vlt::dao::IDatabaseEntry>& entry,
                              const KeyPath& path) {
    return FindField(table, SingleComponent(path).name).GetPolicy(entry);
}

void RequireName(const KeyPathComponent& component, const std::string& name) {
    if (component.name != name) throw InvalidPathException();
}

vlt::dao::Guid GuidAttribute(const KeyPathComponent& component) {
    return boost::any_cast<vlt::dao::Guid>(MapAt(component.attributes, KeyPathNames::GuidAttribute));
}

KeyPath RestOf(const KeyPath& path) {
    KeyPath rest;
    if (path.components.size() > 1) rest.components.assign(path.components.begin() + 1, path.components.end());
    return rest;
}

KeyPathComponent EntryComponent(const std::string& name, const vlt::dao::Guid& guid) {
    return KeyPathComponent{name, {{KeyPathNames::GuidAttribute, boost::any(guid)}}};
}

void AppendNested(std::vector<FieldValidationResult>& results, const KeyPathComponent& head,
                  const std::vector<FieldValidationResult>& nested) {
    for (const FieldValidationResult& result : nested) {
        FieldValidationResult prefixed{result.validationResult, KeyPath{{head}}};
        prefixed.keyPath.components.insert(prefixed.keyPath.components.end(), result.keyPath.components.begin(),
                                           result.keyPath.components.end());
        results.push_back(std::move(prefixed));
    }
}

}  // namespace vlt::validator
