#include "bl/validation_helper.h"

#include <cstring>
#include <iterator>

#include <boost/any.hpp>
#include <boost/uuid/uuid.hpp>

#include "bl/entity/key_path_names.h"
#include "code_contracts/boolean_contracts.h"

namespace vlt::bl::entity::validation::helpers {

namespace {

using vlt::validator::KeyPathNames::GuidAttribute;

}  // namespace

bool IsResultForEntity(const vlt::validator::FieldValidationResult& result, const oxa::guid_t& guid) {
    const vlt::validator::KeyPath& keyPath = result.keyPath;
    CODE_CONTRACTS_IS_FALSE(keyPath.components.empty(), code_contracts::RequireViolationException);
    for (const vlt::validator::KeyPathComponent& component : keyPath.components) {
        const auto attribute = component.attributes.find(GuidAttribute);
        if (attribute == component.attributes.end()) continue;
        const auto& entry = boost::any_cast<const boost::uuids::uuid&>(attribute->second);
        if (std::memcmp(entry.data, guid.data, sizeof(guid.data)) == 0) return true;
    }
    return false;
}

bool IsSpecifiedField(const vlt::validator::FieldValidationResult& result, const std::string& key) {
    const vlt::validator::KeyPath& keyPath = result.keyPath;
    CODE_CONTRACTS_IS_FALSE(keyPath.components.empty(), code_contracts::RequireViolationException);
    for (const vlt::validator::KeyPathComponent& component : keyPath.components) {
        if (component.name == key) return true;
    }
    return false;
}

bool IsResultForNameField(const vlt::validator::FieldValidationResult& result) {
    return IsSpecifiedField(result, vlt::validator::KeyPathNames::Name);
}
bool IsResultForContentField(const vlt::validator::FieldValidationResult& result) {
    return IsSpecifiedField(result, vlt::validator::KeyPathNames::Content);
}
bool IsResultForCommentField(const vlt::validator::FieldValidationResult& result) {
    return IsSpecifiedField(result, vlt::validator::KeyPathNames::Comment);
}
bool IsResultForIconField(const vlt::validator::FieldValidationResult& result) {
    return IsSpecifiedField(result, vlt::validator::KeyPathNames::Icon);
}
bool IsResultForUrlField(const vlt::validator::FieldValidationResult& result) {
    return IsSpecifiedField(result, vlt::validator::KeyPathNames::Url);
}
bool IsResultForUserNameField(const vlt::validator::FieldValidationResult& result) {
    return IsSpecifiedField(result, vlt::validator::KeyPathNames::UserName);
}
bool IsResultForPasswordField(const vlt::validator::FieldValidationResult& result) {
    return IsSpecifiedField(result, vlt::validator::KeyPathNames::Password);
}
bool IsResultForPathField(const vlt::validator::FieldValidationResult& result) {
    return IsSpecifiedField(result, vlt::validator::KeyPathNames::Path);
}
bool IsResultForWindowsIdField(const vlt::validator::FieldValidationResult& result) {
    return IsSpecifiedField(result, vlt::validator::KeyPathNames::WindowsId);
}
bool IsResultForHardwareIdField(const vlt::validator::FieldValidationResult& result) {
    return IsSpecifiedField(result, vlt::validator::KeyPathNames::HardwareId);
}
bool IsResultForDeviceNameField(const vlt::validator::FieldValidationResult& result) {
    return IsSpecifiedField(result, vlt::validator::KeyPathNames::DeviceName);
}

entity_validation_result::Type ConvertValidationResult(vlt::validator::validation_result::Type validationResult) {
    namespace validator = vlt::validator;
    static constexpr entity_validation_result::Enum kResults[] = {
        entity_validation_result::Valid, entity_validation_result::InvalidFormat, entity_validation_result::Required,
        entity_validation_result::TooShort, entity_validation_result::TooLong};
    if (validationResult >= 0 && validationResult < static_cast<int>(std::size(kResults)))
        return kResults[validationResult];
    CODE_CONTRACTS_IS_TRUE(validationResult == validator::validation_result::NotUnique,
                           code_contracts::RequireViolationException);
    return entity_validation_result::NotUnique;
}

field_format::Type ConvertPolicyFieldFormat(vlt::validator::field_format::Type fieldFormat) {
    namespace validator = vlt::validator;
    static constexpr field_format::Enum kFormats[] = {field_format::IntegerPair, field_format::Email,
                                                      field_format::AllowedCharacters, field_format::Url,
                                                      field_format::Unchecked};
    if (fieldFormat >= 1 && fieldFormat <= static_cast<int>(std::size(kFormats))) return kFormats[fieldFormat - 1];
    CODE_CONTRACTS_IS_TRUE(fieldFormat == validator::field_format::None, code_contracts::RequireViolationException);
    return field_format::None;
}

FieldPolicy ConvertFieldPolicy(const vlt::validator::FieldPolicy& policy) {
    FieldPolicy result;
    result.minLength = policy.minLength;
    result.maxLength = policy.maxLength;
    result.fieldFormat = ConvertPolicyFieldFormat(policy.fieldFormat);
    result.fieldUniqueness = policy.fieldUniqueness != 0 ? 1u : 0u;
    return result;
}

}  // namespace vlt::bl::entity::validation::helpers
