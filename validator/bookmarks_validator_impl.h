#pragma once

#include "validator/base_entries_validator_impl.h"
#include "validator/ibookmarks_validator.h"

namespace vlt::validator {

// Bookmarks against BookmarkFieldPolicies, bookmark groups against
// BookmarkGroupFieldPolicies (validator/field_policies.h); a group's name need not be unique,
// so validating a group never reaches the vault.
class BookmarksValidatorImpl : public BaseEntriesValidatorImpl<IBookmarksValidator> {
public:
    using BaseEntriesValidatorImpl::BaseEntriesValidatorImpl;

    std::vector<FieldValidationResult> Validate(const boost::shared_ptr<vlt::dao::IBookmark>& bookmark) override;
    std::vector<FieldValidationResult> Validate(const boost::shared_ptr<vlt::dao::IGroup>& group) override;
    validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IBookmark>& bookmark,
                                          const KeyPath& keyPath, const std::string& value) override;
    validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IGroup>& group, const KeyPath& keyPath,
                                          const std::string& value) override;
    FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IBookmark>& bookmark,
                               const KeyPath& keyPath) override;
    FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IGroup>& group, const KeyPath& keyPath) override;
};

}  // namespace vlt::validator
