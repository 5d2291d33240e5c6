// Between the entity validator's findings and the contexts' validation results: which entry
// and which field a finding is about, the conversion of the validator's result codes,
// formats and policies into the entity values (bl/entity/validation_entities.h), and the
// policy of one field of one record (the key paths that name a field: bl/validation_key_paths.h).
#pragma once

#include <string>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "bl/entity/validation_entities.h"
#include "code_contracts/pointer_contracts.h"
#include "oxa/rtl/guid.h"
#include "validator/validation_model.h"

namespace vlt::bl::entity::validation::helpers {

// Whether a component of the finding's key path carries the attribute "guid" with this
// GUID. An empty key path is a require violation; a "guid" that holds no
// boost::uuids::uuid throws boost::bad_any_cast.
bool IsResultForEntity(const vlt::validator::FieldValidationResult& result, const oxa::guid_t& guid);

// Whether a component of the finding's key path is named key exactly. An empty key path is
// a require violation.
bool IsSpecifiedField(const vlt::validator::FieldValidationResult& result, const std::string& key);

// IsSpecifiedField with the key-path name of one field.
bool IsResultForNameField(const vlt::validator::FieldValidationResult& result);
bool IsResultForContentField(const vlt::validator::FieldValidationResult& result);
bool IsResultForCommentField(const vlt::validator::FieldValidationResult& result);
bool IsResultForIconField(const vlt::validator::FieldValidationResult& result);
bool IsResultForUrlField(const vlt::validator::FieldValidationResult& result);
bool IsResultForUserNameField(const vlt::validator::FieldValidationResult& result);
bool IsResultForPasswordField(const vlt::validator::FieldValidationResult& result);
bool IsResultForPathField(const vlt::validator::FieldValidationResult& result);
bool IsResultForWindowsIdField(const vlt::validator::FieldValidationResult& result);
bool IsResultForHardwareIdField(const vlt::validator::FieldValidationResult& result);
bool IsResultForDeviceNameField(const vlt::validator::FieldValidationResult& result);

// The same values 0 to 5; any other is a require violation.
entity_validation_result::Type ConvertValidationResult(vlt::validator::validation_result::Type validationResult);
field_format::Type ConvertPolicyFieldFormat(vlt::validator::field_format::Type fieldFormat);
// Lengths as they are, the format converted, any uniqueness requirement as 1.
FieldPolicy ConvertFieldPolicy(const vlt::validator::FieldPolicy& policy);

// The policy that validator gives the field of the record entity that keyPath builds (called
// once, after the checks). A null validator or record is a require violation; an empty
// keyPath function throws boost::bad_function_call; the validator's exceptions go on.
template <class TValidator, class TEntity>
FieldPolicy GetFieldPolicy(boost::shared_ptr<TValidator> validator, boost::shared_ptr<TEntity> entity,
                           boost::function<vlt::validator::KeyPath()> keyPath) {
    CODE_CONTRACTS_NOT_NULL(validator, code_contracts::RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(entity, code_contracts::RequireViolationException);
    vlt::validator::FieldPolicy policy;
    {
        const vlt::validator::KeyPath path = keyPath();
        policy = validator->GetFieldPolicy(entity, path);
    }
    return ConvertFieldPolicy(policy);
}

}  // namespace vlt::bl::entity::validation::helpers
