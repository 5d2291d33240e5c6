// The validator of the accounts family: web and application accounts (with their logins
// and icons, reached through key paths that start at the account) and account groups.
//
// Key paths: one field of the account's own table ("name", "comment", "icon", "url" of a
// web account; "name", "comment", "icon", "path", "windows_id", "hardware_id",
// "device_name" of an application account); "login" {guid} then "user_name", "password"
// or "comment" of that stored login; "name" of a group. "account_icon" {guid} is walked but
// names no field.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dao/entity_interfaces_fwd.h"
#include "validator/validation_model.h"

namespace vlt::validator {

class IAccountsValidator {
public:
    // The account's own failed fields (table order), then those of the logins of its links
    // that are not marked deleted (link order, each path prefixed with "login" {guid});
    // empty when the entry is valid.
    virtual std::vector<FieldValidationResult> Validate(const boost::shared_ptr<vlt::dao::IWebAccount>& account) = 0;
    virtual std::vector<FieldValidationResult> Validate(const boost::shared_ptr<vlt::dao::IAppAccount>& account) = 0;
    virtual std::vector<FieldValidationResult> Validate(const boost::shared_ptr<vlt::dao::IWebAccountGroup>& group) = 0;
    virtual std::vector<FieldValidationResult> Validate(const boost::shared_ptr<vlt::dao::IAppAccountGroup>& group) = 0;

    // Whether value (UTF-8) would be acceptable for the field that keyPath names.
    virtual validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IWebAccount>& account,
                                                  const KeyPath& keyPath, const std::string& value) = 0;
    virtual validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IAppAccount>& account,
                                                  const KeyPath& keyPath, const std::string& value) = 0;
    virtual validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IWebAccountGroup>& group,
                                                  const KeyPath& keyPath, const std::string& value) = 0;
    virtual validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IAppAccountGroup>& group,
                                                  const KeyPath& keyPath, const std::string& value) = 0;

    // The policy of the field that keyPath names; a path that does not fit the entry throws
    // (InvalidPathException, UnsupportedOperationException, validator/validator_exceptions.h).
    virtual FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IWebAccount>& account,
                                       const KeyPath& keyPath) = 0;
    virtual FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IAppAccount>& account,
                                       const KeyPath& keyPath) = 0;
    virtual FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IWebAccountGroup>& group,
                                       const KeyPath& keyPath) = 0;
    virtual FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IAppAccountGroup>& group,
                                       const KeyPath& keyPath) = 0;

protected:
    // Destroyed through the shared pointer that made it.
    ~IAccountsValidator() = default;
};

}  // namespace vlt::validator
